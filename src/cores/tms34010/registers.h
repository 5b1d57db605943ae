// Register state of the TMS34010: the two general register files with their shared stack
// pointer, the status register, the program counter and the 32 memory-mapped I/O registers.
#pragma once

#include <array>
#include <cstdint>

namespace tms34010 {

// Status register bits. The field definitions FS0/FE0 occupy bits 0-5, FS1/FE1 bits 6-11.
constexpr uint32_t st_n = 1u << 31;
constexpr uint32_t st_c = 1u << 30;
constexpr uint32_t st_z = 1u << 29;
constexpr uint32_t st_v = 1u << 28;
constexpr uint32_t st_p = 1u << 25;   // PBX: a PIXBLT/FILL was interrupted
constexpr uint32_t st_ie = 1u << 21;  // interrupt enable
constexpr uint32_t st_flags = st_n | st_c | st_z | st_v;
// After reset, and on entry to any interrupt or trap: field 0 is 16 bits, everything else 0.
constexpr uint32_t st_reset = 0x00000010;

// The size of field `f` (0 or 1) in a status value: FS0 or FS1, 0 meaning 32.
constexpr int field_size(uint32_t st, int f) {
    const uint32_t fs = (st >> (f ? 6 : 0)) & 31;
    return fs ? int(fs) : 32;
}

// FE0 or FE1: values read from the field are sign-extended.
constexpr bool field_extends(uint32_t st, int f) { return (st >> (f ? 11 : 5)) & 1; }

// A value read from field `f`, sign-extended when the field's FE bit asks for it.
constexpr uint32_t extend_field(uint32_t st, int f, uint32_t value) {
    const int size = field_size(st, f);
    if (size == 32 || !field_extends(st, f)) return value;
    return uint32_t(int32_t(value << (32 - size)) >> (32 - size));
}

// I/O register numbers (register at bit address 0xC0000000 + 16 * number).
enum io_register : uint8_t {
    HESYNC = 0, HEBLNK, HSBLNK, HTOTAL, VESYNC, VEBLNK, VSBLNK, VTOTAL,
    DPYCTL, DPYSTRT, DPYINT, CONTROL, HSTDATA, HSTADRL, HSTADRH, HSTCTLL,
    HSTCTLH, INTENB, INTPEND, CONVSP, CONVDP, PSIZE, PMASK,
    HCOUNT = 27, VCOUNT, DPYADR, REFCNT,
    io_register_count = 32
};

// INTENB / INTPEND bits.
constexpr uint16_t int_x1 = 1u << 1;   // external interrupt 1 (input line 0)
constexpr uint16_t int_x2 = 1u << 2;   // external interrupt 2 (input line 1)
constexpr uint16_t int_hi = 1u << 9;   // host interrupt
constexpr uint16_t int_di = 1u << 10;  // display interrupt
constexpr uint16_t int_wv = 1u << 11;  // window violation
constexpr uint16_t int_maskable = int_x1 | int_x2 | int_hi | int_di | int_wv;

// DPYCTL bits.
constexpr uint16_t dpyctl_env = 1u << 15;   // video enabled
constexpr uint16_t dpyctl_nil = 1u << 14;   // non-interlaced
constexpr uint16_t dpyctl_srt = 1u << 11;   // memory cycles become shift-register transfers
constexpr uint16_t dpyctl_dudate = 0x03FC;  // display address decrement per line

// HSTCTLL / HSTCTLH bits.
constexpr uint16_t hstctll_intin = 1u << 3;  // the host requests an interrupt
constexpr uint16_t hstctlh_nmi = 1u << 8;    // writing 1 raises a non-maskable interrupt
constexpr uint16_t hstctlh_nmim = 1u << 9;   // NMI mode: 1 = do not save PC and ST
constexpr uint16_t hstctlh_hlt = 1u << 15;   // processor halted by the host

// Trap numbers; vector address = 0xFFFFFFE0 - 32 * number.
constexpr int trap_reset = 0;
constexpr int trap_int1 = 1;
constexpr int trap_int2 = 2;
constexpr int trap_nmi = 8;
constexpr int trap_hi = 9;
constexpr int trap_di = 10;
constexpr int trap_wv = 11;
constexpr int trap_illop = 30;
constexpr uint32_t vector_address(int trap) { return 0xFFFFFFE0u - 32u * uint32_t(trap); }

// Register index: bit 4 selects file B, bits 0-3 the register; A15 and B15 are both SP,
// stored once at index 15, so index 31 is never used.
constexpr int sp_index = 15;
inline constexpr uint8_t reg_map[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 15};
constexpr int reg_index(int file_and_number) { return reg_map[file_and_number & 31]; }

struct registers {
    std::array<uint32_t, 32> r{};  // A0-A14, SP, B0-B14, (unused)
    uint32_t pc = 0;               // bit address of the next instruction word
    uint32_t st = st_reset;
    std::array<uint16_t, io_register_count> io{};

    uint32_t& sp() { return r[sp_index]; }
    uint32_t& a(int n) { return r[reg_index(n)]; }
    uint32_t& b(int n) { return r[reg_index(16 | n)]; }
};

}  // namespace tms34010
