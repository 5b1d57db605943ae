// Memory access and effective addresses of the MC6809E, inline because every instruction
// uses them. Direct pages (program ROM, RAM) answer from host memory; the rest goes to the
// board's bus. Anything that may act outside the registers (a write, a bus read) tells the
// idle-loop watch that the loop it is looking at is not pure.
#pragma once

#include "cores/mc6809/mc6809.h"
#include "emu/diagnostics.h"

inline uint8_t mc6809e_device::read8(uint16_t address) {
    if (const uint8_t* page = read_pages_[address >> direct_page_shift]) [[likely]]
        return page[address & (direct_page_bytes - 1)];
    return read_bus(address);
}

inline void mc6809e_device::write8(uint16_t address, uint8_t data) {
    loop_.pure = false;
    const unsigned index = address >> direct_page_shift;
    if (uint8_t* page = write_pages_[index]) [[likely]] {
        page[address & (direct_page_bytes - 1)] = data;
        *write_marks_[index] = dirty_blocks::all_stale;
        return;
    }
    bus_->write(address, data, 0xFF);
}

// Big-endian words: the high byte first, also on the bus.
inline uint16_t mc6809e_device::read16(uint16_t address) {
    const unsigned offset = address & (direct_page_bytes - 1);
    const uint8_t* page = read_pages_[address >> direct_page_shift];
    if (page && offset != direct_page_bytes - 1) [[likely]]
        return uint16_t(page[offset] << 8 | page[offset + 1]);
    return uint16_t(read8(address) << 8 | read8(uint16_t(address + 1)));
}

inline void mc6809e_device::write16(uint16_t address, uint16_t data) {
    write8(address, uint8_t(data >> 8));
    write8(uint16_t(address + 1), uint8_t(data));
}

// Immediate operands are read at their own address inside the instruction.
template <mc6809_mode mode>
inline uint16_t mc6809e_device::effective_address() {
    using m = mc6809_mode;
    if constexpr (mode == m::immediate8 || mode == m::register_pair || mode == m::register_list_s ||
                  mode == m::register_list_u) {
        return regs_.pc++;
    } else if constexpr (mode == m::immediate16) {
        uint16_t ea = regs_.pc;
        regs_.pc += 2;
        return ea;
    } else if constexpr (mode == m::direct) {
        return uint16_t(regs_.dp << 8 | fetch8());
    } else if constexpr (mode == m::extended) {
        return fetch16();
    } else if constexpr (mode == m::indexed) {
        return address_indexed();
    } else if constexpr (mode == m::relative8) {
        int8_t offset = int8_t(fetch8());
        return uint16_t(regs_.pc + offset);
    } else if constexpr (mode == m::relative16) {
        uint16_t offset = fetch16();
        return uint16_t(regs_.pc + offset);
    } else {
        return 0;  // inherent
    }
}

inline uint16_t& mc6809e_device::index_register(uint8_t postbyte) {
    switch ((postbyte >> 5) & 3) {
        case 0: return regs_.x;
        case 1: return regs_.y;
        case 2: return regs_.u;
        default: return regs_.s;
    }
}

// The indexed post-byte: bit 7 clear is a 5-bit signed offset; otherwise bits 0-3 choose the
// form and bit 4 adds one level of indirection. Extra cycles are those of the data sheet's
// indexed table (indirection adds 3; [n16] costs 5 in all).
inline uint16_t mc6809e_device::address_indexed() {
    uint8_t postbyte = fetch8();
    uint16_t& r = index_register(postbyte);
    if (!(postbyte & 0x80)) {
        down_counter_ -= 1;
        return uint16_t(r + (int8_t(uint8_t(postbyte << 3)) >> 3));
    }
    bool indirect = postbyte & 0x10;
    bool documented = true;
    uint16_t ea;
    int extra;
    switch (postbyte & 0x0F) {
        case 0x0: ea = r; r += 1; extra = 2; documented = !indirect; break;  // no [,R+]
        case 0x1: ea = r; r += 2; extra = 3; break;
        case 0x2: r -= 1; ea = r; extra = 2; documented = !indirect; break;  // no [,-R]
        case 0x3: r -= 2; ea = r; extra = 3; break;
        case 0x4: ea = r; extra = 0; break;
        case 0x5: ea = uint16_t(r + int8_t(regs_.b)); extra = 1; break;
        case 0x6: ea = uint16_t(r + int8_t(regs_.a)); extra = 1; break;
        case 0x8: ea = uint16_t(r + int8_t(fetch8())); extra = 1; break;
        case 0x9: ea = uint16_t(r + fetch16()); extra = 4; break;
        case 0xB: ea = uint16_t(r + regs_.d()); extra = 4; break;
        case 0xC: {
            int8_t offset = int8_t(fetch8());
            ea = uint16_t(regs_.pc + offset);
            extra = 1;
            break;
        }
        case 0xD: {
            uint16_t offset = fetch16();
            ea = uint16_t(regs_.pc + offset);
            extra = 5;
            break;
        }
        case 0xF:  // [n16]; documented only with indirection
            ea = fetch16();
            extra = 2;
            documented = indirect;
            break;
        default:  // 0x7, 0xA, 0xE: the register itself
            ea = r;
            extra = 0;
            documented = false;
            break;
    }
    if (!documented && !bad_postbyte_logged_) [[unlikely]] {
        bad_postbyte_logged_ = true;
        diag_write(string_format("%s: undefined indexed post-byte %02X at %04X", name_.c_str(), postbyte,
                                 unsigned(regs_.pc)));
    }
    if (indirect) {
        ea = read16(ea);
        extra += 3;
    }
    down_counter_ -= extra;
    return ea;
}
