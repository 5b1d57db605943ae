// The ways through a state visit: bytes out, bytes in, a hash, and rewind records.
#include "emu/state_io.h"

#include <algorithm>

namespace {
// A block's hash: four independent multiply-rotate lanes over 8-byte words, so the loop runs at
// memory speed rather than at one multiplication's latency per word.
uint64_t hash_block(const uint8_t* data, size_t size) {
    // Each full 32-byte stretch feeds one word into each lane. The last 0 to 31 bytes go byte by
    // byte into a separate tail seeded with the size, so blocks that differ only in length still
    // hash apart. For example, a 1000-byte block takes 31 lane rounds for 992 bytes and 8 tail
    // steps.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        uint64_t w[4];
        std::memcpy(w, data + i, 32);
        for (int l = 0; l < 4; ++l) lane[l] = std::rotl(lane[l] ^ w[l], 29) * k;
    }
    uint64_t tail = size;
    for (; i < size; ++i) tail = std::rotl(tail ^ data[i], 8) * k;
    return lane[0] ^ std::rotl(lane[1], 17) ^ std::rotl(lane[2], 31) ^ std::rotl(lane[3], 47) ^ tail;
}
}  // namespace

// Starts a rewind record by emptying the undo and noting the image's size before any block is
// visited, so stepping back can put the image back to that size.
state_io state_io::recorder(std::vector<uint8_t>& small, state_block_image& image, state_undo& undo) {
    undo.blocks.clear();
    undo.bytes.clear();
    undo.image_bytes_before = image.bytes.size();
    state_io io(mode::record, &small, nullptr, 0);
    io.out_pos_ = 0;  // the buffer keeps its size from the last frame: no zero-filling
    io.image_ = &image;
    io.undo_ = &undo;
    return io;
}

// A restoring visit reads small values from the given bytes and blocks from the image, and writes
// no output.
state_io state_io::restorer(const uint8_t* small, size_t small_size, const state_block_image& image) {
    state_io io(mode::restore, nullptr, small, small_size);
    io.restore_image_ = &image;
    return io;
}

void state_io::fail(const std::string& what) { throw state_error(what); }

state_io::state_io(state_io&& other) noexcept
    : mode_(other.mode_), out_(other.out_), out_pos_(other.out_pos_), in_(other.in_), in_size_(other.in_size_),
      in_pos_(other.in_pos_), hash_(other.hash_), image_(other.image_), restore_image_(other.restore_image_),
      undo_(other.undo_), block_index_(other.block_index_), use_block_cache_(other.use_block_cache_) {
    // The moved-from visitor keeps no output, so its destructor's trim cannot cut the vector the
    // new visitor writes into.
    other.out_ = nullptr;
}

void state_io::grow_output(size_t size) {
    // Grows to at least double, with 1024 bytes to spare past the write. For example, from an
    // empty vector a 4-byte put makes it 1028 bytes.
    out_->resize(std::max(out_->size() * 2, out_pos_ + size + 1024));
}

void state_io::take(void* data, size_t size) {
    // Compares the bytes left rather than adding to the position, so a huge size cannot wrap
    // around and in_pos_ never passes in_size_. An empty take returns after the check.
    if (in_size_ - in_pos_ < size) fail("the state ends too early");
    if (size == 0) return;
    std::memcpy(data, in_ + in_pos_, size);
    in_pos_ += size;
}

void state_io::section(std::string_view name) {
    if (mode_ == mode::hash) {
        for (char c : name) mix(uint8_t(c));
        return;
    }
    // A name longer than 255 bytes is stored cut to 255, and on load only that many bytes are
    // compared.
    uint8_t length = uint8_t(std::min<size_t>(name.size(), 255));
    if (!loading()) {
        put(&length, 1);
        put(name.data(), length);
        return;
    }
    uint8_t stored = 0;
    take(&stored, 1);
    std::string found(stored, '\0');
    take(found.data(), stored);
    if (found != name.substr(0, length))
        fail("expected part \"" + std::string(name) + "\" but found \"" + found + "\"");
}

void state_io::item(emu_time& time) {
    item(time.seconds);
    item(time.attoseconds);
    if (loading() && (time.attoseconds < 0 || time.attoseconds >= attoseconds_per_second || time.seconds < 0))
        fail("a time is malformed");
    if (loading() && time.seconds >= never_seconds) time = time_never;
}

void state_io::memory(void* data, size_t bytes, dirty_blocks* dirty) {
    auto* base = static_cast<uint8_t*>(data);
    // This rounds up, so 2500 bytes make 3 blocks and the last holds 452 bytes.
    const size_t blocks = (bytes + state_block_bytes - 1) / state_block_bytes;
    if (dirty && dirty->block_count() < blocks) dirty = nullptr;  // not this memory's tracker
    // Under a block, an untracked memory travels with the small values: a rewind block each for
    // a few registers would waste most of a kilobyte.
    if (!dirty && bytes < state_block_bytes) {
        if (mode_ == mode::record) return put(base, bytes);
        if (mode_ == mode::restore) return take(base, bytes);
    }

    switch (mode_) {
    case mode::save:
        put(base, bytes);
        return;
    case mode::load:
        take(base, bytes);
        if (dirty) dirty->mark_all();
        return;
    case mode::hash:
        // A stored hash is reused only where the hash bit is clear; otherwise the block is read
        // again and its hash cached with the bit cleared.
        if (!use_block_cache_) dirty = nullptr;
        for (size_t b = 0; b < blocks; ++b) {
            const size_t offset = b * state_block_bytes;
            const size_t size = std::min(state_block_bytes, bytes - offset);
            uint64_t h;
            if (dirty && !(dirty->marks_[b] & dirty_blocks::hash_stale)) {
                h = dirty->hashes_[b];
            } else {
                h = hash_block(base + offset, size);
                if (dirty) {
                    dirty->hashes_[b] = h;
                    dirty->marks_[b] = uint8_t(dirty->marks_[b] & ~dirty_blocks::hash_stale);
                }
            }
            mix(h);
        }
        return;
    case mode::record:
        // block_index_ runs on across every memory of the visit, so each block's place in the
        // image is fixed by visit order alone.
        for (size_t b = 0; b < blocks; ++b, ++block_index_) {
            const size_t offset = b * state_block_bytes;
            const size_t size = std::min(state_block_bytes, bytes - offset);
            const size_t at = block_index_ * state_block_bytes;
            // This is read before the bit is cleared, so the comparison below still knows whether
            // a write touched the block since the last record.
            const bool was_marked = dirty && (dirty->marks_[b] & dirty_blocks::record_stale);
            if (dirty) dirty->marks_[b] = uint8_t(dirty->marks_[b] & ~dirty_blocks::record_stale);
            if (at >= image_->bytes.size()) {
                // The first frame recorded: the image starts with it, with nothing to undo.
                image_->bytes.resize(at + state_block_bytes, 0);
                std::memcpy(image_->bytes.data() + at, base + offset, size);
                continue;
            }
            // A written block may still hold what it held (a rewound frame marks everything).
            const bool candidate = !dirty || was_marked;
            uint8_t* kept = image_->bytes.data() + at;
            if (!candidate || std::memcmp(kept, base + offset, size) == 0) continue;
            // The undo keeps the full old block, zero tail included, before the image takes the
            // new bytes.
            undo_->blocks.push_back(uint32_t(block_index_));
            undo_->bytes.insert(undo_->bytes.end(), kept, kept + state_block_bytes);
            std::memcpy(kept, base + offset, size);
        }
        return;
    case mode::restore:
        for (size_t b = 0; b < blocks; ++b, ++block_index_) {
            const size_t at = block_index_ * state_block_bytes;
            if (at >= restore_image_->bytes.size()) fail("the rewind image ends too early");
            const size_t offset = b * state_block_bytes;
            std::memcpy(base + offset, restore_image_->bytes.data() + at, std::min(state_block_bytes, bytes - offset));
        }
        // After a restore every block counts as written, so the next hash and record look at all
        // of it.
        if (dirty) dirty->mark_all();
        return;
    }
}

void state_io::finish() {
    trim_output();
    if (mode_ == mode::record) {
        // Fewer blocks than the frame before (a smaller picture): the rest goes into the undo.
        const size_t used = block_index_ * state_block_bytes;
        // For example, an image of 10 blocks visited with only 8 puts blocks 8 and 9 into the
        // undo, then the image is cut to 8.
        for (size_t at = used; at < image_->bytes.size(); at += state_block_bytes) {
            undo_->blocks.push_back(uint32_t(at / state_block_bytes));
            undo_->bytes.insert(undo_->bytes.end(), image_->bytes.begin() + long(at),
                                image_->bytes.begin() + long(at + state_block_bytes));
        }
        if (image_->bytes.size() > used) image_->bytes.resize(used);
    }
    // A load must use up exactly its input and a restore exactly the image; anything left over
    // throws state_error instead of being ignored.
    if (loading() && in_pos_ != in_size_) fail("the state has data left over");
    if (mode_ == mode::restore && block_index_ * state_block_bytes != restore_image_->bytes.size())
        fail("the rewind image has blocks left over");
}

uint64_t state_io::hash() const { return hash_; }
