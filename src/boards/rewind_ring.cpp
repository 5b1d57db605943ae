#include "boards/rewind_ring.h"

#include <algorithm>
#include <cstring>

#include "boards/arcade_machine.h"

size_t rewind_ring::bytes() const {
    return arena_size_ + image_.bytes.capacity() + small_.capacity() + undo_.bytes.capacity() +
           undo_.blocks.capacity() * sizeof(uint32_t);
}

size_t rewind_ring::recorded_bytes() const {
    size_t total = 0;
    for (const frame& f : frames_) total += f.size();
    return total;
}

// Live data runs from the oldest frame to head_, possibly wrapping past the arena's end; head_
// never catches up with the oldest frame, so equal positions always mean an empty ring.
size_t rewind_ring::place(size_t size) {
    while (!frames_.empty()) {
        const size_t tail = frames_.front().offset;
        if (head_ >= tail) {
            if (arena_size_ - head_ >= size) return head_;
            if (tail > size) return 0;
        } else if (tail - head_ > size) {
            return head_;
        }
        frames_.pop_front();
        forgot_ = true;
    }
    head_ = 0;
    return 0;
}

void rewind_ring::record(arcade_machine& board) {
    if (++since_record_ < interval_ && !frames_.empty()) return;
    state_io io = state_io::recorder(small_, image_, undo_);
    board.visit_state(io);
    io.finish();

    if (!arena_) {
        // The first frame sizes everything: the image, a recording buffer able to hold every
        // block of it, and the small values; the arena is what the budget leaves beside them
        // (and room for a few frames at the least).
        image_.bytes.shrink_to_fit();
        undo_.bytes.reserve(image_.bytes.size());
        undo_.blocks.reserve(image_.bytes.size() / state_block_bytes);
        small_.reserve(2 * small_.size());
        const size_t fixed = bytes();
        arena_size_ = budget_ > 2 * fixed ? budget_ - fixed : fixed;
        arena_.reset(new uint8_t[arena_size_]);
    }
    frame f;
    f.frames_run = frames_.empty() ? 1 : since_record_;
    since_record_ = 0;
    f.small_size = small_.size();
    f.undo_blocks = undo_.blocks.size();
    f.image_bytes_before = undo_.image_bytes_before;
    if (f.size() >= arena_size_) {
        // A frame larger than the whole arena: nothing before it can be kept, and without its
        // way back it is only the present.
        frames_.clear();
        f.undo_blocks = 0;
    }
    f.offset = place(f.size());
    // Everything before it forgotten to make room: its way back leads nowhere.
    if (frames_.empty()) f.undo_blocks = 0;
    uint8_t* out = arena_.get() + f.offset;
    if (f.small_size) std::memcpy(out, small_.data(), f.small_size);
    if (f.undo_blocks) {
        std::memcpy(out + f.small_size, undo_.blocks.data(), f.undo_blocks * 4);
        std::memcpy(out + f.small_size + f.undo_blocks * 4, undo_.bytes.data(), f.undo_blocks * state_block_bytes);
    }
    head_ = f.offset + f.size();
    frames_.push_back(f);
    adapt_interval();
}

// Only a full arena tells: once it has had to forget records, the records it holds are all the
// history there is.
void rewind_ring::adapt_interval() {
    if (!forgot_ || interval_ >= max_interval) return;
    forgot_ = false;
    if (frames_.size() * interval_ < history_) ++interval_;
}

size_t rewind_ring::step_back(arcade_machine& board) {
    if (frames_.empty()) return 0;
    size_t stepped = since_record_;
    if (stepped == 0) {
        // The present is the newest record: it goes, and the image goes back to the one before.
        if (frames_.size() < 2) return 0;
        const frame newest = frames_.back();
        frames_.pop_back();
        const uint8_t* data = arena_.get() + newest.offset;
        const uint8_t* numbers = data + newest.small_size;
        const uint8_t* blocks = numbers + newest.undo_blocks * 4;
        image_.bytes.resize(newest.image_bytes_before, 0);
        for (size_t i = 0; i < newest.undo_blocks; ++i) {
            uint32_t block;
            std::memcpy(&block, numbers + 4 * i, 4);
            std::memcpy(image_.bytes.data() + size_t(block) * state_block_bytes, blocks + i * state_block_bytes,
                        state_block_bytes);
        }
        head_ = newest.offset;
        stepped = newest.frames_run;
    }
    // Otherwise frames have run since the newest record: back to it first.
    const frame& now = frames_.back();
    state_io io = state_io::restorer(arena_.get() + now.offset, now.small_size, image_);
    board.visit_state(io);
    io.finish();
    since_record_ = 0;
    return stepped;
}

// Everything goes, the arena too: a game left behind should not hold on to its memory.
void rewind_ring::clear() {
    frames_.clear();
    forgot_ = false;
    interval_ = 1;
    since_record_ = 0;
    head_ = 0;
    arena_.reset();
    arena_size_ = 0;
    image_.bytes = {};
    small_ = {};
    undo_ = state_undo{};
}
