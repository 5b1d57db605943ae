// Memory access and effective addresses of the MC6809E, inline because every instruction
// uses them. Direct pages (program ROM, RAM) answer from host memory; the rest goes to the
// board's bus. Anything that may act outside the registers (a write, a bus read) tells the
// idle-loop watch that the loop it is looking at is not pure.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "cores/mc6809/mc6809.h"

// Left to itself the compiler keeps the indexed decode out of line, a call and a full register
// save for what is a handful of instructions in the common form.
#define MC6809_ALWAYS_INLINE inline __attribute__((always_inline))

MC6809_ALWAYS_INLINE uint8_t mc6809e_device::read8(run& r, uint16_t address) {
    if (const uint8_t* page = read_pages_[unsigned(address) >> direct_page_shift]) [[likely]]
        return page[address & (direct_page_bytes - 1)];
    leave(r);
    const uint8_t data = read_bus(address);
    resume_after_bus(r);
    return data;
}

MC6809_ALWAYS_INLINE void mc6809e_device::write8(run& r, uint16_t address, uint8_t data) {
    loop_.pure = false;
    const unsigned index = address >> direct_page_shift;
    if (uint8_t* page = write_pages_[index]) [[likely]] {
        page[address & (direct_page_bytes - 1)] = data;
        *write_marks_[index] = dirty_blocks::all_stale;
        return;
    }
    leave(r);
    bus_->write(address, data, 0xFF);
    resume_after_bus(r);
}

// A big-endian word in host memory, loaded whole.
MC6809_ALWAYS_INLINE uint16_t mc6809_word_at(const uint8_t* bytes) {
    static_assert(std::endian::native == std::endian::little);
    uint16_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap16(word);
}

// Big-endian words: the high byte first, also on the bus.
MC6809_ALWAYS_INLINE uint16_t mc6809e_device::read16(run& r, uint16_t address) {
    const unsigned offset = address & (direct_page_bytes - 1);
    const uint8_t* page = read_pages_[address >> direct_page_shift];
    if (page && offset != direct_page_bytes - 1) [[likely]]
        return mc6809_word_at(page + offset);
    const uint8_t high = read8(r, address);
    return uint16_t(high << 8 | read8(r, uint16_t(address + 1)));
}

MC6809_ALWAYS_INLINE void mc6809e_device::write16(run& r, uint16_t address, uint16_t data) {
    write8(r, address, uint8_t(data >> 8));
    write8(r, uint16_t(address + 1), uint8_t(data));
}

// PC moved on past instruction bytes, its old value returned. In the code window it cannot
// pass the top of memory; a fetch over the bus may, and wraps round to 0.
template <bool direct>
MC6809_ALWAYS_INLINE uint32_t mc6809e_device::advance_pc(run& r, uint32_t bytes) {
    const uint32_t at = r.pc;
    if constexpr (direct) r.pc += bytes;
    else r.pc = uint16_t(at + bytes);
    return at;
}

// Instruction bytes: straight from the code window's host memory when the execution loop
// found the whole instruction in it (direct), else one by one like any read.
template <bool direct>
MC6809_ALWAYS_INLINE uint8_t mc6809e_device::fetch8(run& r) {
    if constexpr (direct) return *reinterpret_cast<const uint8_t*>(r.code_base + advance_pc<true>(r, 1));
    else return read8(r, advance_pc<false>(r, 1));
}

template <bool direct>
MC6809_ALWAYS_INLINE uint16_t mc6809e_device::fetch16(run& r) {
    if constexpr (direct) {
        return mc6809_word_at(reinterpret_cast<const uint8_t*>(r.code_base + advance_pc<true>(r, 2)));
    } else {
        const uint8_t high = fetch8(r);
        return uint16_t(high << 8 | fetch8(r));
    }
}

// Immediate operands are read at their own address inside the instruction.
template <mc6809_mode mode, bool direct>
MC6809_ALWAYS_INLINE uint16_t mc6809e_device::effective_address(run& r) {
    using m = mc6809_mode;
    if constexpr (mode == m::immediate8 || mode == m::register_pair || mode == m::register_list_s ||
                  mode == m::register_list_u) {
        return advance_pc<direct>(r, 1);
    } else if constexpr (mode == m::immediate16) {
        return advance_pc<direct>(r, 2);
    } else if constexpr (mode == m::direct) {
        return uint16_t(regs_.dp << 8 | fetch8<direct>(r));
    } else if constexpr (mode == m::extended) {
        return fetch16<direct>(r);
    } else if constexpr (mode == m::indexed) {
        return address_indexed<direct>(r);
    } else if constexpr (mode == m::relative8) {
        int8_t offset = int8_t(fetch8<direct>(r));
        return uint16_t(r.pc + offset);
    } else if constexpr (mode == m::relative16) {
        uint16_t offset = fetch16<direct>(r);
        return uint16_t(r.pc + offset);
    } else {
        return 0;  // inherent
    }
}

// What an indexed post-byte says without further bytes (mc6809.h), for every byte.
inline constexpr auto mc6809_postbytes = [] {
    constexpr uint8_t index_registers[4] = {offsetof(mc6809_registers, x), offsetof(mc6809_registers, y),
                                            offsetof(mc6809_registers, u), offsetof(mc6809_registers, s)};
    std::array<mc6809_postbyte, 256> table{};
    for (unsigned postbyte = 0; postbyte < 256; ++postbyte)
        table[postbyte] = {index_registers[(postbyte >> 5) & 3], int8_t(int8_t(uint8_t(postbyte << 3)) >> 3)};
    return table;
}();

MC6809_ALWAYS_INLINE uint16_t& mc6809e_device::index_register(uint8_t postbyte) {
    return *reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(&regs_) + postbytes_[postbyte].reg);
}

// The indexed post-byte: bit 7 clear is a 5-bit signed offset (one cycle more), the most
// frequent form; the others are decoded out of line (instructions.cpp), on a copy of the
// loop's state so that the loop's own copy stays in host registers.
template <bool direct>
MC6809_ALWAYS_INLINE uint16_t mc6809e_device::address_indexed(run& r) {
    const uint8_t postbyte = fetch8<direct>(r);
    if (!(postbyte & 0x80)) [[likely]] {
        r.icount -= 1;
        return uint16_t(index_register(postbyte) + postbytes_[postbyte].offset);
    }
    run copy = r;
    const uint16_t ea = address_indexed_long(copy, postbyte, index_register(postbyte));
    r = copy;
    return ea;
}
