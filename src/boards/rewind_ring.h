// Rewind: the running board recorded after every frame, kept within a fixed memory budget. The
// large memories live once, as the image of the newest frame; each frame keeps only its small
// values and the old contents of the blocks it changed, so ten seconds of a game cost little
// more than the memory it actually writes.
//
// The frames' data lives in one arena of fixed size, written round and round: recording never
// allocates once the arena has been used through once, and the oldest frames make room. A game
// that rewrites so much every frame that the arena would hold less than the wanted history is
// recorded every second frame (third, ...): a frame's changes are mostly the same blocks as the
// next one's (a redrawn screen), so this stretches the history nearly as many times.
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
    // Ten seconds at the boards' 54.7 frames per second.
    static constexpr size_t default_history = 547;
    static constexpr size_t max_interval = 8;

    explicit rewind_ring(size_t budget_bytes = default_budget, size_t history_frames = default_history)
        : budget_(budget_bytes), history_(history_frames) {}

    // Called after every frame: records the board's state (or only counts the frame, between
    // records); forgets the oldest records when out of room.
    void record(arcade_machine& board);
    // Steps back to the previous record: the newest (the present) is forgotten and the board
    // is put back as it was then. Returns the frames stepped back; 0, with the board
    // unchanged, when there is no earlier record.
    size_t step_back(arcade_machine& board);
    void clear();

    size_t frames() const { return frames_.size(); }
    // Frames between two records (1: every frame).
    size_t interval() const { return interval_; }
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
        size_t frames_run = 1;  // frames since the record before
        size_t small_size = 0;
        size_t undo_blocks = 0;
        size_t image_bytes_before = 0;
        size_t size() const { return small_size + undo_blocks * (4 + state_block_bytes); }
    };
    // Where a frame of `size` bytes goes, forgetting the oldest frames until it fits.
    size_t place(size_t size);

    // Lengthens the interval while the arena would hold less than the wanted history.
    void adapt_interval();

    size_t budget_;
    size_t history_;
    size_t interval_ = 1;
    size_t since_record_ = 0;
    bool forgot_ = false;  // records were forgotten to make room since the interval was looked at
    std::unique_ptr<uint8_t[]> arena_;  // left uninitialised: pages are touched as it fills
    size_t arena_size_ = 0;
    size_t head_ = 0;  // where the next frame's data goes
    std::deque<frame> frames_;
    state_block_image image_;  // the blocks as the newest frame left them
    std::vector<uint8_t> small_;
    state_undo undo_;
};
