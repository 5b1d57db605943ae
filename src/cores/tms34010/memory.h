// Bit-addressed memory access of the TMS34010, inline because every instruction uses it.
// The bus holds 16-bit words at bit addresses that are multiples of 16; a field of 1-32 bits
// may start at any bit and straddle up to three words. Whole bytes and words are written
// with byte-lane masks; any other part of a word is read, merged and written back, as the
// processor's own read-modify-write cycle does.
#pragma once

#include "cores/tms34010/tms34010.h"

// The read path is a handful of instructions per access once inlined into the handler; left
// to itself the compiler outlines parts of it in the larger handlers.
#define TMS34010_ALWAYS_INLINE inline __attribute__((always_inline))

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
        return page[word] | (uint32_t(page[word + 1]) << 16);
    return read_word_pair_apart(bit_address);
}

inline void tms34010_device::write_word(uint32_t bit_address, uint16_t data, uint16_t mask) {
    ++effects_;
    const uint32_t page_index = bit_address >> direct_page_shift;
    if (uint16_t* page = write_pages_[page_index]) {
        const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
        uint16_t& word = page[offset];
        word = uint16_t((word & ~mask) | (data & mask));
        write_marks_[page_index][offset / (state_block_bytes / 2)] = dirty_blocks::all_stale;
        return;
    }
    write_word_to_bus(bit_address, data, mask);
}

// Two consecutive words, low word first, to a word-aligned address: one page look-up and one
// count of the effect when both words lie in the same direct page.
TMS34010_ALWAYS_INLINE void tms34010_device::write_word_pair(uint32_t bit_address, uint32_t value) {
    const uint32_t page_index = bit_address >> direct_page_shift;
    const uint32_t offset = (bit_address >> 4) & (direct_page_words - 1);
    uint16_t* page = write_pages_[page_index];
    if (page && offset != direct_page_words - 1) [[likely]] {
        ++effects_;
        page[offset] = uint16_t(value);
        page[offset + 1] = uint16_t(value >> 16);
        uint8_t* marks = write_marks_[page_index];
        marks[offset / (state_block_bytes / 2)] = dirty_blocks::all_stale;
        marks[(offset + 1) / (state_block_bytes / 2)] = dirty_blocks::all_stale;
        return;
    }
    write_word_pair_apart(bit_address, value);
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

inline int tms34010_device::field_size(int f) const {
    uint32_t fs = (regs_.st >> (f ? 6 : 0)) & 31;
    return fs ? int(fs) : 32;
}

inline bool tms34010_device::field_extend(int f) const { return (regs_.st >> (f ? 11 : 5)) & 1; }

TMS34010_ALWAYS_INLINE uint32_t tms34010_device::read_field_f(uint32_t bit_address, int f) {
    int size = field_size(f);
    uint32_t value = read_field(bit_address, size);
    if (size < 32 && field_extend(f)) {
        int unused = 32 - size;
        value = uint32_t(int32_t(value << unused) >> unused);
    }
    return value;
}
