// Machine state. Every device, core, sound source, timer and board describes its state once, in
// a member `visit_state(state_io&)`, and the same visit saves it, loads it, hashes it or takes a
// rewind snapshot of it: what is saved is by construction what is loaded and what is hashed.
//
// The saved form is little-endian and tagged: every part of the state opens a named section,
// whose name is stored, so a state read back into a machine built differently (another board, a
// device added) is refused at the first mismatch instead of being misread. Values that index
// tables are range-checked on load; a failed load throws `state_error` and the caller puts the
// machine back as it was (boards load into a machine whose previous state they saved first).
//
// Large memories (RAM, video RAM) are visited as blocks of `state_block_bytes` bytes. A memory
// that knows which of its blocks were written since the last look (`dirty_blocks`) lets a
// per-frame hash or rewind record touch only what changed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "emu/emu_time.h"

static_assert(std::endian::native == std::endian::little,
              "the state format and the bulk memory paths assume a little-endian host");

class state_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t state_block_bytes = 1024;

// Which blocks of one memory were written. A write marks its block with both bits; the hash
// clears bit 0 once it has re-hashed the block, the rewind record bit 1 once it has compared it.
class dirty_blocks {
public:
    static constexpr uint8_t hash_stale = 1;
    static constexpr uint8_t record_stale = 2;
    static constexpr uint8_t all_stale = hash_stale | record_stale;

    explicit dirty_blocks(size_t bytes = 0) { resize(bytes); }
    void resize(size_t bytes) {
        marks_.assign((bytes + state_block_bytes - 1) / state_block_bytes, all_stale);
        hashes_.assign(marks_.size(), 0);
    }

    void mark_byte(size_t offset) { marks_[offset / state_block_bytes] = all_stale; }
    void mark_word16(size_t index) { marks_[index / (state_block_bytes / 2)] = all_stale; }
    void mark_bytes(size_t offset, size_t count) {
        if (count == 0) return;
        const size_t first = offset / state_block_bytes;
        const size_t end = std::min((offset + count - 1) / state_block_bytes + 1, marks_.size());
        if (first < end) std::memset(marks_.data() + first, all_stale, end - first);
    }
    void mark_all() { std::fill(marks_.begin(), marks_.end(), all_stale); }

    // For a processor writing straight into the memory: one mark byte per block.
    uint8_t* marks() { return marks_.data(); }
    size_t block_count() const { return marks_.size(); }

private:
    friend class state_io;
    std::vector<uint8_t> marks_;
    std::vector<uint64_t> hashes_;  // valid where the hash bit is clear
};

// Rewind keeps the blocks of the newest recorded frame in one image, and for every frame the old
// contents of the blocks that changed in it: stepping back puts those back into the image.
struct state_block_image {
    std::vector<uint8_t> bytes;  // block after block, in visit order
};
struct state_undo {
    std::vector<uint32_t> blocks;  // block numbers in the image
    std::vector<uint8_t> bytes;    // their contents before the frame, state_block_bytes each
    size_t image_bytes_before = 0; // the image's size before the frame (a picture may change size)
};

class state_io {
public:
    enum class mode : uint8_t { save, load, hash, record, restore };

    state_io(state_io&& other) noexcept;
    state_io(const state_io&) = delete;
    state_io& operator=(const state_io&) = delete;
    state_io& operator=(state_io&&) = delete;
    // A saving visit's output ends where its writing ended.
    ~state_io() { trim_output(); }

    // Saves into `out` (appending); `out` holds the whole state once finish() has been called
    // or the visitor has gone.
    static state_io saver(std::vector<uint8_t>& out) { return state_io(mode::save, &out, nullptr, 0); }
    // Loads from `size` bytes at `data`.
    static state_io loader(const uint8_t* data, size_t size) { return state_io(mode::load, nullptr, data, size); }
    // With `use_block_cache` false every block is read again, whatever its dirty marks say.
    static state_io hasher(bool use_block_cache = true) {
        state_io io(mode::hash, nullptr, nullptr, 0);
        io.use_block_cache_ = use_block_cache;
        return io;
    }
    // Records a frame for rewinding: the small values into `small`, the blocks into `image`,
    // with the old contents of the blocks that changed into `undo`.
    static state_io recorder(std::vector<uint8_t>& small, state_block_image& image, state_undo& undo);
    // Loads a recorded frame: its small values and the image as it stood after that frame.
    static state_io restorer(const uint8_t* small, size_t small_size, const state_block_image& image);

    mode kind() const { return mode_; }
    bool loading() const { return mode_ == mode::load || mode_ == mode::restore; }
    bool hashing() const { return mode_ == mode::hash; }

    // Opens a named part of the state.
    void section(std::string_view name);

    // Plain values: integers, enums, bools, floats (by their bits) and times.
    template <typename T>
        requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
    void item(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t byte = value ? 1 : 0;
            scalar(byte);
            if (byte > 1) fail("a flag is neither 0 nor 1");
            value = byte != 0;
        } else if constexpr (std::is_enum_v<T>) {
            auto raw = static_cast<std::underlying_type_t<T>>(value);
            item(raw);
            value = static_cast<T>(raw);
        } else if constexpr (std::is_floating_point_v<T>) {
            using bits_t = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            bits_t bits = std::bit_cast<bits_t>(value);
            scalar(bits);
            value = std::bit_cast<T>(bits);
        } else {
            scalar(value);
        }
    }
    void item(emu_time& time);

    // A value that indexes something: on load it must lie in [low, high].
    template <typename T>
    void ranged(T& value, T low, T high) {
        item(value);
        if (loading() && (value < low || value > high)) fail("a value is out of range");
    }

    template <typename T, size_t N>
    void item(std::array<T, N>& values) {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
            memory(values.data(), N * sizeof(T), nullptr);
        else
            for (T& value : values) item(value);
    }
    template <typename T>
        requires std::is_integral_v<T>
    void items(T* values, size_t count) {
        memory(values, count * sizeof(T), nullptr);
    }

    // A vector whose length the machine fixes (RAM, a ROM-sized table): the length is part of
    // the state and must match on load.
    template <typename T>
        requires std::is_integral_v<T>
    void fixed(std::vector<T>& values, dirty_blocks* dirty = nullptr) {
        uint64_t count = values.size();
        item(count);
        if (loading() && count != values.size()) fail("a memory has another size");
        memory(values.data(), values.size() * sizeof(T), dirty);
    }

    // A vector whose length is state (a queue): at most `max_count` elements on load.
    template <typename T>
        requires std::is_arithmetic_v<T>
    void variable(std::vector<T>& values, size_t max_count) {
        uint64_t count = values.size();
        item(count);
        if (loading()) {
            if (count > max_count) fail("a queue is too long");
            values.resize(size_t(count));
        }
        if constexpr (std::is_integral_v<T>)
            memory(values.data(), values.size() * sizeof(T), nullptr);
        else
            for (T& value : values) item(value);
    }

    // Bytes of memory visited as blocks; `dirty` (may be null) tells which blocks changed.
    void memory(void* data, size_t bytes, dirty_blocks* dirty);

    // Ends the visit: a saved state is complete; a loaded one must have been read to its end.
    void finish();
    uint64_t hash() const;

    [[noreturn]] static void fail(const std::string& what);

private:
    state_io(mode m, std::vector<uint8_t>* out, const uint8_t* in, size_t in_size)
        : mode_(m), out_(out), out_pos_(out ? out->size() : 0), in_(in), in_size_(in_size) {}

    template <typename T>
    void scalar(T& value) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        if (mode_ == mode::hash) {
            mix(uint64_t(U(value)));
            return;
        }
        uint8_t bytes[sizeof(T)];
        if (loading()) {
            take(bytes, sizeof(T));
            U v = 0;
            for (size_t i = 0; i < sizeof(T); ++i) v = U(v | (U(bytes[i]) << (8 * i)));
            value = T(v);
        } else {
            U v = U(value);
            for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(v >> (8 * i));
            put(bytes, sizeof(T));
        }
    }

    // Output grows in steps and is written through a position, trimmed at the end: a visit
    // writes a few thousand small values, each too small to pay for a vector insert.
    void put(const void* data, size_t size) {
        if (size == 0) return;  // an empty vector's data may be null, which memcpy may not take
        if (out_->size() - out_pos_ < size) grow_output(size);
        std::memcpy(out_->data() + out_pos_, data, size);
        out_pos_ += size;
    }
    void grow_output(size_t size);
    void trim_output() {
        if (out_) out_->resize(out_pos_);
    }
    void take(void* data, size_t size);
    void mix(uint64_t word) { hash_ = (std::rotl(hash_ ^ word, 29) * 0x9E3779B97F4A7C15ull) ^ (hash_ >> 32); }

    mode mode_;
    std::vector<uint8_t>* out_;
    size_t out_pos_ = 0;
    const uint8_t* in_;
    size_t in_size_;
    size_t in_pos_ = 0;
    uint64_t hash_ = 0xCBF29CE484222325ull;
    // Rewind: the image of blocks, the undo record being made, and the next block's number.
    state_block_image* image_ = nullptr;
    const state_block_image* restore_image_ = nullptr;
    state_undo* undo_ = nullptr;
    size_t block_index_ = 0;
    bool use_block_cache_ = true;
};
