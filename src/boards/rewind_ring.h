// Rewind: a snapshot of the running board after every frame, kept in a ring within a fixed
// memory budget. Snapshots share the memory blocks that did not change from one frame to the
// next, so ten seconds of a game cost little more than the memory it actually writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "emu/state_io.h"

class arcade_machine;

class rewind_ring {
public:
    static constexpr size_t default_budget = size_t(96) << 20;

    explicit rewind_ring(size_t budget_bytes = default_budget) : budget_(budget_bytes) {}

    // Records the board's state after a frame; drops the oldest snapshots beyond the budget.
    void record(arcade_machine& board);
    // Steps back one frame: the newest snapshot (the present) is dropped and the board is put
    // back to the one before it. False, with the board unchanged, when there is none.
    bool step_back(arcade_machine& board);
    void clear();

    size_t frames() const { return ring_.size(); }
    // Memory held by the snapshots: their small values, block references and the blocks they
    // own (a block belongs to the oldest snapshot still holding it).
    size_t bytes() const { return bytes_; }
    size_t budget() const { return budget_; }

private:
    struct entry {
        state_snapshot snapshot;
        size_t owned_bytes = 0;
    };
    static size_t cost(const entry& e);
    void drop_oldest();

    std::deque<entry> ring_;
    size_t budget_;
    size_t bytes_ = 0;
};
