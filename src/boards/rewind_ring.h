// Rewind: the running board recorded after every frame, kept within a fixed memory budget. The
// large memories live once, as the image of the newest frame; each frame keeps only its small
// values and the old contents of the blocks it changed, so ten seconds of a game cost little
// more than the memory it actually writes.
//
// The frames' data lives in one arena of fixed size, written round and round: recording never
// allocates once the arena has been used through once, and the oldest frames make room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "emu/state_io.h"

class arcade_machine;

class rewind_ring {
public:
    static constexpr size_t default_budget = size_t(96) << 20;

    explicit rewind_ring(size_t budget_bytes = default_budget) : budget_(budget_bytes) {}

    // Records the board's state after a frame; forgets the oldest frames when out of room.
    void record(arcade_machine& board);
    // Steps back one frame: the newest frame (the present) is forgotten and the board is put
    // back to the one before it. False, with the board unchanged, when there is none.
    bool step_back(arcade_machine& board);
    void clear();

    size_t frames() const { return frames_.size(); }
    // What the kept frames take in the arena: a measure of what a game writes per frame.
    size_t recorded_bytes() const;
    // Memory held: the arena, the image of the newest frame and the recording buffers.
    size_t bytes() const;
    size_t budget() const { return budget_; }

private:
    // A frame's data in the arena: its small values, then the numbers of the blocks it changed
    // (4 bytes each), then those blocks' old contents.
    struct frame {
        size_t offset = 0;
        size_t small_size = 0;
        size_t undo_blocks = 0;
        size_t image_bytes_before = 0;
        size_t size() const { return small_size + undo_blocks * (4 + state_block_bytes); }
    };
    // Where a frame of `size` bytes goes, forgetting the oldest frames until it fits.
    size_t place(size_t size);

    size_t budget_;
    std::unique_ptr<uint8_t[]> arena_;  // left uninitialised: pages are touched as it fills
    size_t arena_size_ = 0;
    size_t head_ = 0;  // where the next frame's data goes
    std::deque<frame> frames_;
    state_block_image image_;  // the blocks as the newest frame left them
    std::vector<uint8_t> small_;
    state_undo undo_;
};
