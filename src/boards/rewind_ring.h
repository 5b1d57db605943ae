// Rewind: the running board recorded after every frame, kept within a fixed memory budget. The
// large memories live once, as the image of the newest frame; each frame keeps only its small
// values and the old contents of the blocks it changed, so ten seconds of a game cost little
// more than the memory it actually writes.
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

    // Records the board's state after a frame; forgets the oldest frames beyond the budget.
    void record(arcade_machine& board);
    // Steps back one frame: the newest frame (the present) is forgotten and the board is put
    // back to the one before it. False, with the board unchanged, when there is none.
    bool step_back(arcade_machine& board);
    void clear();

    size_t frames() const { return frames_.size(); }
    // Memory held: the image, and every frame's small values and undo blocks.
    size_t bytes() const { return bytes_ + image_.bytes.capacity(); }
    size_t budget() const { return budget_; }

private:
    struct frame {
        std::vector<uint8_t> small;
        state_undo undo;  // back to the frame before this one
    };
    static size_t cost(const frame& f);

    std::deque<frame> frames_;
    state_block_image image_;  // the blocks as the newest frame left them
    size_t budget_;
    size_t bytes_ = 0;
};
