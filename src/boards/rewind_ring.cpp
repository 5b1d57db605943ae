#include "boards/rewind_ring.h"

#include "boards/arcade_machine.h"

size_t rewind_ring::cost(const entry& e) {
    return e.snapshot.bytes.capacity() + e.snapshot.blocks.capacity() * sizeof(shared_state_block) + e.owned_bytes;
}

void rewind_ring::record(arcade_machine& board) {
    entry e;
    state_io io = state_io::snapshotter(e.snapshot, ring_.empty() ? nullptr : &ring_.back().snapshot);
    board.visit_state(io);
    e.owned_bytes = e.snapshot.new_block_bytes;
    bytes_ += cost(e);
    ring_.push_back(std::move(e));
    while (ring_.size() > 2 && bytes_ > budget_) drop_oldest();
}

// The blocks the oldest snapshot shares with the next one now belong to that one.
void rewind_ring::drop_oldest() {
    entry& oldest = ring_.front();
    bytes_ -= cost(oldest);
    if (ring_.size() > 1) {
        entry& next = ring_[1];
        bytes_ -= cost(next);
        const size_t shared = std::min(oldest.snapshot.blocks.size(), next.snapshot.blocks.size());
        for (size_t i = 0; i < shared; ++i)
            if (next.snapshot.blocks[i] == oldest.snapshot.blocks[i]) next.owned_bytes += sizeof(state_block);
        bytes_ += cost(next);
    }
    ring_.pop_front();
}

bool rewind_ring::step_back(arcade_machine& board) {
    if (ring_.size() < 2) return false;
    bytes_ -= cost(ring_.back());
    ring_.pop_back();
    state_io io = state_io::restorer(ring_.back().snapshot);
    board.visit_state(io);
    io.finish();
    return true;
}

void rewind_ring::clear() {
    ring_.clear();
    bytes_ = 0;
}
