#include "boards/rewind_ring.h"

#include "boards/arcade_machine.h"

size_t rewind_ring::cost(const frame& f) {
    return f.small.capacity() + f.undo.bytes.capacity() + f.undo.blocks.capacity() * sizeof(uint32_t);
}

void rewind_ring::record(arcade_machine& board) {
    frame f;
    state_io io = state_io::recorder(f.small, image_, f.undo);
    board.visit_state(io);
    io.finish();
    f.small.shrink_to_fit();
    f.undo.bytes.shrink_to_fit();
    f.undo.blocks.shrink_to_fit();
    bytes_ += cost(f);
    frames_.push_back(std::move(f));
    // The oldest frame goes; the next one's way back to it is of no more use.
    while (frames_.size() > 2 && bytes() > budget_) {
        bytes_ -= cost(frames_[0]) + cost(frames_[1]);
        frames_.pop_front();
        frames_.front().undo = state_undo{};
        bytes_ += cost(frames_.front());
    }
}

bool rewind_ring::step_back(arcade_machine& board) {
    if (frames_.size() < 2) return false;
    frames_.back().undo.apply(image_);
    bytes_ -= cost(frames_.back());
    frames_.pop_back();
    state_io io = state_io::restorer(frames_.back().small, image_);
    board.visit_state(io);
    io.finish();
    return true;
}

void rewind_ring::clear() {
    frames_.clear();
    image_.bytes.clear();
    image_.bytes.shrink_to_fit();
    bytes_ = 0;
}
