// Bit-addressed memory access of the TMS34010, inline because every instruction uses it.
// The bus holds 16-bit words at bit addresses that are multiples of 16; a field of 1-32 bits
// may start at any bit and straddle up to three words. Whole bytes and words are written
// with byte-lane masks; any other part of a word is read, merged and written back, as the
// processor's own read-modify-write cycle does.
#pragma once

#include <bit>
#include <cstring>

#include "cores/tms34010/tms34010.h"

// The read path is a handful of instructions per access once inlined into the handler; left
// to itself the compiler outlines parts of it in the larger handlers.
#define TMS34010_ALWAYS_INLINE inline __attribute__((always_inline))

namespace tms34010_detail {
// A long in memory as its two words, low word first: one host access, the host being
// little-endian.
static_assert(std::endian::native == std::endian::little);
inline uint32_t load_long(const uint16_t* words) {
    uint32_t value;
    std::memcpy(&value, words, sizeof value);
    return value;
}
inline void store_long(uint16_t* words, uint32_t value) { std::memcpy(words, &value, sizeof value); }
}  // namespace tms34010_detail

// The board's direct pages (program ROM, work RAM) answer without a call through the bus;
// everything else, and everything with side effects, is the board's to decode.
TMS34010_ALWAYS_INLINE uint16_t tms34010_device::read_word(uint32_t bit_address) {
    if (const uint16_t* page = read_pages_[bit_address >> direct_page_shift]) [[likely]]
        return page[(bit_address >> 4) & (direct_page_words - 1)];
    return read_word_from_bus(bit_address);
}

// Two consecutive words, low word first, from a word-aligned address.
TMS34010_ALWAYS_INLINE uint32_t tms34010_device::read_word_pair(uint32_t bit_address) {
    const uint32_t word = (bit_address >> 4) & (direct_page_words - 1);
    const uint16_t* page = read_pages_[bit_address >> direct_page_shift];
    if (page && word != direct_page_words - 1) [[likely]]
        return tms34010_detail::load_long(page + word);
    return read_word_pair_apart(bit_address);
}

// A write to `words` (1 or 2) words from a word-aligned address in a direct page: counted as
// an effect and marked in the page's dirty record.
TMS34010_ALWAYS_INLINE void tms34010_device::note_direct_write(uint32_t bit_address, int words) {
    ++effects_;
    constexpr uint32_t block_words = state_block_bytes / 2;
    uint8_t* marks = write_marks_[bit_address >> direct_page_shift];
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    marks[offset / block_words] = dirty_blocks::all_stale;
    if (words == 2) marks[(offset + 1) / block_words] = dirty_blocks::all_stale;
}

inline void tms34010_device::write_word(uint32_t bit_address, uint16_t data, uint16_t mask) {
    if (uint16_t* page = write_pages_[bit_address >> direct_page_shift]) {
        uint16_t& word = page[(bit_address >> 4) & (direct_page_words - 1)];
        word = uint16_t((word & ~mask) | (data & mask));
        return note_direct_write(bit_address, 1);
    }
    ++effects_;
    write_word_to_bus(bit_address, data, mask);
}

// Two consecutive words, low word first, to a word-aligned address: one page look-up and one
// count of the effect when both words lie in the same direct page.
TMS34010_ALWAYS_INLINE void tms34010_device::write_word_pair(uint32_t bit_address, uint32_t value) {
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    uint16_t* page = write_pages_[bit_address >> direct_page_shift];
    if (page && offset != direct_page_words - 1) [[likely]] {
        tms34010_detail::store_long(page + offset, value);
        return note_direct_write(bit_address, 2);
    }
    write_word_pair_apart(bit_address, value);
}

// The run loop's own moves: a 16- or 32-bit field (`size`; the loop leaves other sizes and
// the shift-register transfer mode to the handlers) at a word-aligned address that one direct
// page holds entirely. Null for any other field.
TMS34010_ALWAYS_INLINE const uint16_t* tms34010_device::direct_source(uint32_t bit_address, int size) const {
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    const uint16_t* page = read_pages_[bit_address >> direct_page_shift];
    if (!page || (bit_address & 15) != 0 || (size == 32 && offset == direct_page_words - 1)) return nullptr;
    return page + offset;
}
TMS34010_ALWAYS_INLINE uint16_t* tms34010_device::direct_target(uint32_t bit_address, int size) const {
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    uint16_t* page = write_pages_[bit_address >> direct_page_shift];
    if (!page || (bit_address & 15) != 0 || (size == 32 && offset == direct_page_words - 1)) return nullptr;
    return page + offset;
}
// The field at `words` (from direct_source), a 16-bit one sign-extended and then cut to the
// bits in `keep16` (0xFFFF for a zero-extended one), charging the second word of a 32-bit one
// as read_field does.
TMS34010_ALWAYS_INLINE uint32_t tms34010_device::read_direct(const uint16_t* words, int size, uint32_t keep16,
                                                             int32_t& icount) {
    if (size == 16) return uint32_t(int32_t(int16_t(words[0]))) & keep16;
    icount -= 2;
    return words[0] | (uint32_t(words[1]) << 16);
}
// Writes the field at `words` (from direct_target for `bit_address`), as write_field does.
TMS34010_ALWAYS_INLINE void tms34010_device::write_direct(uint16_t* words, uint32_t bit_address, int size,
                                                          uint32_t value, int32_t& icount) {
    words[0] = uint16_t(value);
    if (size == 32) {
        words[1] = uint16_t(value >> 16);
        icount -= 2;
    }
    note_direct_write(bit_address, size / 16);
}

namespace tms34010_detail {
// Whether `longs` 32-bit words from `bit_address` on are word-aligned and in one direct page.
inline bool block_in_page(uint32_t bit_address, int longs) {
    const uint32_t last = bit_address + 32u * uint32_t(longs) - 1;
    return (bit_address & 15) == 0 && (bit_address >> tms34010_device::direct_page_shift) ==
                                          (last >> tms34010_device::direct_page_shift);
}
}  // namespace tms34010_detail

inline const uint16_t* tms34010_device::direct_block_source(uint32_t bit_address, int longs) const {
    const uint16_t* page = read_pages_[bit_address >> direct_page_shift];
    if (!page || !tms34010_detail::block_in_page(bit_address, longs)) return nullptr;
    return page + ((bit_address >> 4) & (direct_page_words - 1));
}
inline uint16_t* tms34010_device::direct_block_target(uint32_t bit_address, int longs) {
    uint16_t* page = write_pages_[bit_address >> direct_page_shift];
    if (!page || !tms34010_detail::block_in_page(bit_address, longs)) return nullptr;
    // At most 32 words: the first and last words' blocks are all it can touch.
    ++effects_;
    constexpr uint32_t block_words = state_block_bytes / 2;
    static_assert(block_words >= 32, "a block of 16 longs must not span a whole state block");
    uint8_t* marks = write_marks_[bit_address >> direct_page_shift];
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    marks[offset / block_words] = dirty_blocks::all_stale;
    marks[(offset + 2 * uint32_t(longs) - 1) / block_words] = dirty_blocks::all_stale;
    return page + offset;
}

TMS34010_ALWAYS_INLINE uint16_t tms34010_device::fetch() {
    uint16_t word = read_word(regs_.pc);
    regs_.pc += 16;
    return word;
}

// Immediate longs and absolute addresses are stored low word first.
TMS34010_ALWAYS_INLINE uint32_t tms34010_device::fetch_long() {
    uint32_t value = read_word_pair(regs_.pc & ~15u);
    regs_.pc += 32;
    return value;
}

namespace tms34010_detail {
inline uint32_t field_mask(int size) { return size >= 32 ? 0xFFFFFFFFu : (1u << size) - 1; }
// The processor's own I/O registers are never turned into shift-register transfers, or
// the program could not switch the mode off again.
inline bool is_io_register(uint32_t bit_address) { return (bit_address - 0xC0000000u) < 0x200u; }
}  // namespace tms34010_detail

inline uint32_t tms34010_device::read_long(uint32_t bit_address) {
    uint32_t shift = bit_address & 15;
    uint32_t base = bit_address & ~15u;
    uint32_t low = read_word_pair(base);
    if (shift == 0) return low;
    uint64_t all = low | (uint64_t(read_word(base + 32)) << 32);
    return uint32_t(all >> shift);
}

inline void tms34010_device::write_long(uint32_t bit_address, uint32_t value) {
    if ((bit_address & 15) == 0) return write_word_pair(bit_address, value);
    int32_t saved = icount_;
    write_field(bit_address, 32, value);
    icount_ = saved;  // stack traffic is costed by the instruction, not per word
}

// Aligned 16- and 32-bit fields, the common case, stay inline; the rest is in memory.cpp.
TMS34010_ALWAYS_INLINE uint32_t tms34010_device::read_field(uint32_t bit_address, int size) {
    if ((bit_address & 15) == 0 && !shiftreg_mode_) [[likely]] {
        if (size == 16) return read_word(bit_address);
        if (size == 32) {
            icount_ -= 2;
            return read_word_pair(bit_address);
        }
    }
    return read_field_any(bit_address, size);
}

inline void tms34010_device::write_field(uint32_t bit_address, int size, uint32_t value) {
    if ((bit_address & 15) == 0 && !shiftreg_mode_) [[likely]] {
        if (size == 16) return write_word(bit_address, uint16_t(value), 0xFFFF);
        if (size == 32) {
            icount_ -= 2;
            return write_word_pair(bit_address, value);
        }
    }
    write_field_any(bit_address, size, value);
}

inline void tms34010_device::push(uint32_t value) {
    regs_.sp() -= 32;
    write_long(regs_.sp(), value);
}

inline uint32_t tms34010_device::pop() {
    uint32_t value = read_long(regs_.sp());
    regs_.sp() += 32;
    return value;
}

inline int tms34010_device::field_size(int f) const { return tms34010::field_size(regs_.st, f); }

TMS34010_ALWAYS_INLINE uint32_t tms34010_device::read_field_f(uint32_t bit_address, int f) {
    return tms34010::extend_field(regs_.st, f, read_field(bit_address, field_size(f)));
}
