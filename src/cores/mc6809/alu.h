// Arithmetic and flag rules of the MC6809E, inline because nearly every instruction sets
// flags (DAA and MUL are in alu.cpp). Each operation returns its result and updates the
// condition codes in `flags`. Flags the data sheet calls "undefined" (H after subtraction and
// shifts, V after DAA) are left as they were.
#pragma once

#include <array>

#include "cores/mc6809/registers.h"

namespace mc6809_alu {
using namespace cc_bits;

// N and Z of every byte, looked up: nearly every instruction sets them.
inline constexpr auto nz8_table = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned r = 0; r < 256; ++r) table[r] = uint8_t((r & 0x80 ? n : 0) | (r == 0 ? z : 0));
    return table;
}();

[[gnu::always_inline]] inline uint8_t nz8(uint8_t r) { return nz8_table[r]; }
[[gnu::always_inline]] inline uint8_t nz16(uint16_t r) { return uint8_t((r >> 12 & n) | (r == 0 ? z : 0)); }

// H, V and C from the carries, moved into place by shifts rather than chosen by branches. Bit i
// of a ^ b ^ result (the result before truncation) is the carry, or borrow, into bit i: H is
// the one into bit 4, C the one out of the top bit, and V is set when the carry into the top
// bit differs from the one out of it.
[[gnu::always_inline]] inline uint8_t h8(unsigned carries) { return uint8_t(carries << 1 & h); }
[[gnu::always_inline]] inline uint8_t vc8(unsigned carries) {
    return uint8_t(((carries ^ carries >> 1) >> 6 & v) | (carries >> 8 & c));
}
[[gnu::always_inline]] inline uint8_t vc16(unsigned carries) {
    return uint8_t(((carries ^ carries >> 1) >> 14 & v) | (carries >> 16 & c));
}

[[gnu::always_inline]] inline uint8_t add8(uint8_t& flags, uint8_t a, uint8_t b, uint8_t carry) {
    const unsigned sum = unsigned(a) + b + carry;
    const unsigned carries = a ^ b ^ sum;
    const uint8_t r = uint8_t(sum);
    flags = uint8_t((flags & ~(h | n | z | v | c)) | nz8(r) | h8(carries) | vc8(carries));
    return r;
}

[[gnu::always_inline]] inline uint8_t sub8(uint8_t& flags, uint8_t a, uint8_t b, uint8_t borrow) {
    const unsigned diff = unsigned(a) - b - borrow;
    const uint8_t r = uint8_t(diff);
    flags = uint8_t((flags & ~(n | z | v | c)) | nz8(r) | vc8(a ^ b ^ diff));
    return r;
}

[[gnu::always_inline]] inline uint16_t add16(uint8_t& flags, uint16_t a, uint16_t b) {
    const uint32_t sum = uint32_t(a) + b;
    const uint16_t r = uint16_t(sum);
    flags = uint8_t((flags & ~(n | z | v | c)) | nz16(r) | vc16(a ^ b ^ sum));
    return r;
}

[[gnu::always_inline]] inline uint16_t sub16(uint8_t& flags, uint16_t a, uint16_t b) {
    const uint32_t diff = uint32_t(a) - b;
    const uint16_t r = uint16_t(diff);
    flags = uint8_t((flags & ~(n | z | v | c)) | nz16(r) | vc16(a ^ b ^ diff));
    return r;
}

[[gnu::always_inline]] inline uint8_t logic8(uint8_t& flags, uint8_t r) {
    flags = uint8_t((flags & ~(n | z | v)) | nz8(r));
    return r;
}

[[gnu::always_inline]] inline uint16_t logic16(uint8_t& flags, uint16_t r) {
    flags = uint8_t((flags & ~(n | z | v)) | nz16(r));
    return r;
}

// NEG is 0 - value: C is the borrow (set unless the value was 0), V only for 0x80.
[[gnu::always_inline]] inline uint8_t neg(uint8_t& flags, uint8_t value) { return sub8(flags, 0, value, 0); }

[[gnu::always_inline]] inline uint8_t com(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(~value);
    flags = uint8_t((flags & ~(n | z | v)) | nz8(r) | c);
    return r;
}

[[gnu::always_inline]] inline uint8_t lsr(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value >> 1);
    flags = uint8_t((flags & ~(n | z | c)) | (r == 0 ? z : 0) | (value & 1 ? c : 0));
    return r;
}

[[gnu::always_inline]] inline uint8_t ror(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value >> 1 | (flags & c ? 0x80 : 0));
    flags = uint8_t((flags & ~(n | z | c)) | nz8(r) | (value & 1 ? c : 0));
    return r;
}

[[gnu::always_inline]] inline uint8_t asr(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value >> 1 | (value & 0x80));
    flags = uint8_t((flags & ~(n | z | c)) | nz8(r) | (value & 1 ? c : 0));
    return r;
}

// Left shifts set V to bit 7 xor bit 6 of the operand: the sign changed.
[[gnu::always_inline]] inline uint8_t asl(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value << 1);
    flags = uint8_t((flags & ~(n | z | v | c)) | nz8(r) | (((value ^ (value << 1)) & 0x80) ? v : 0) |
                    (value & 0x80 ? c : 0));
    return r;
}

[[gnu::always_inline]] inline uint8_t rol(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value << 1 | (flags & c));
    flags = uint8_t((flags & ~(n | z | v | c)) | nz8(r) | (((value ^ (value << 1)) & 0x80) ? v : 0) |
                    (value & 0x80 ? c : 0));
    return r;
}

// INC and DEC leave C alone, which lets multi-byte loops count with them.
[[gnu::always_inline]] inline uint8_t dec(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value - 1);
    flags = uint8_t((flags & ~(n | z | v)) | nz8(r) | (value == 0x80 ? v : 0));
    return r;
}

[[gnu::always_inline]] inline uint8_t inc(uint8_t& flags, uint8_t value) {
    uint8_t r = uint8_t(value + 1);
    flags = uint8_t((flags & ~(n | z | v)) | nz8(r) | (value == 0x7F ? v : 0));
    return r;
}

[[gnu::always_inline]] inline uint8_t clr(uint8_t& flags) {
    flags = uint8_t((flags & ~(n | v | c)) | z);
    return 0;
}

// alu.cpp
void daa(mc6809_registers& r);
void mul(mc6809_registers& r);

}  // namespace mc6809_alu
