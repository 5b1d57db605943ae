// Arithmetic and flag rules of the MC6809E. Flags the data sheet calls "undefined" (H after
// subtraction and shifts, V after DAA) are left as they were.
#include "cores/mc6809/mc6809.h"

using namespace cc_bits;

namespace {
inline uint8_t nz8(uint8_t r) { return uint8_t((r & 0x80 ? n : 0) | (r == 0 ? z : 0)); }
inline uint8_t nz16(uint16_t r) { return uint8_t((r & 0x8000 ? n : 0) | (r == 0 ? z : 0)); }
}  // namespace

uint8_t mc6809e_device::alu_add8(uint8_t a, uint8_t b, uint8_t carry) {
    unsigned sum = unsigned(a) + b + carry;
    uint8_t r = uint8_t(sum);
    uint8_t cc = regs_.cc & ~(h | n | z | v | c);
    cc |= nz8(r);
    if ((a ^ b ^ r) & 0x10) cc |= h;
    if (~(a ^ b) & (a ^ r) & 0x80) cc |= v;
    if (sum & 0x100) cc |= c;
    regs_.cc = cc;
    return r;
}

uint8_t mc6809e_device::alu_sub8(uint8_t a, uint8_t b, uint8_t borrow) {
    unsigned diff = unsigned(a) - b - borrow;
    uint8_t r = uint8_t(diff);
    uint8_t cc = regs_.cc & ~(n | z | v | c);
    cc |= nz8(r);
    if ((a ^ b) & (a ^ r) & 0x80) cc |= v;
    if (diff & 0x100) cc |= c;
    regs_.cc = cc;
    return r;
}

uint16_t mc6809e_device::alu_add16(uint16_t a, uint16_t b) {
    uint32_t sum = uint32_t(a) + b;
    uint16_t r = uint16_t(sum);
    uint8_t cc = regs_.cc & ~(n | z | v | c);
    cc |= nz16(r);
    if (~(a ^ b) & (a ^ r) & 0x8000) cc |= v;
    if (sum & 0x10000) cc |= c;
    regs_.cc = cc;
    return r;
}

uint16_t mc6809e_device::alu_sub16(uint16_t a, uint16_t b) {
    uint32_t diff = uint32_t(a) - b;
    uint16_t r = uint16_t(diff);
    uint8_t cc = regs_.cc & ~(n | z | v | c);
    cc |= nz16(r);
    if ((a ^ b) & (a ^ r) & 0x8000) cc |= v;
    if (diff & 0x10000) cc |= c;
    regs_.cc = cc;
    return r;
}

uint8_t mc6809e_device::alu_logic8(uint8_t r) {
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v)) | nz8(r));
    return r;
}

uint16_t mc6809e_device::alu_logic16(uint16_t r) {
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v)) | nz16(r));
    return r;
}

// NEG is 0 - value: C is the borrow (set unless the value was 0), V only for 0x80.
uint8_t mc6809e_device::alu_neg(uint8_t value) { return alu_sub8(0, value, 0); }

uint8_t mc6809e_device::alu_com(uint8_t value) {
    uint8_t r = uint8_t(~value);
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v)) | nz8(r) | c);
    return r;
}

uint8_t mc6809e_device::alu_lsr(uint8_t value) {
    uint8_t r = uint8_t(value >> 1);
    regs_.cc = uint8_t((regs_.cc & ~(n | z | c)) | (r == 0 ? z : 0) | (value & 1 ? c : 0));
    return r;
}

uint8_t mc6809e_device::alu_ror(uint8_t value) {
    uint8_t r = uint8_t(value >> 1 | (regs_.cc & c ? 0x80 : 0));
    regs_.cc = uint8_t((regs_.cc & ~(n | z | c)) | nz8(r) | (value & 1 ? c : 0));
    return r;
}

uint8_t mc6809e_device::alu_asr(uint8_t value) {
    uint8_t r = uint8_t(value >> 1 | (value & 0x80));
    regs_.cc = uint8_t((regs_.cc & ~(n | z | c)) | nz8(r) | (value & 1 ? c : 0));
    return r;
}

// Left shifts set V to bit 7 xor bit 6 of the operand: the sign changed.
uint8_t mc6809e_device::alu_asl(uint8_t value) {
    uint8_t r = uint8_t(value << 1);
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v | c)) | nz8(r) | (((value ^ (value << 1)) & 0x80) ? v : 0) |
                       (value & 0x80 ? c : 0));
    return r;
}

uint8_t mc6809e_device::alu_rol(uint8_t value) {
    uint8_t r = uint8_t(value << 1 | (regs_.cc & c));
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v | c)) | nz8(r) | (((value ^ (value << 1)) & 0x80) ? v : 0) |
                       (value & 0x80 ? c : 0));
    return r;
}

// INC and DEC leave C alone, which lets multi-byte loops count with them.
uint8_t mc6809e_device::alu_dec(uint8_t value) {
    uint8_t r = uint8_t(value - 1);
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v)) | nz8(r) | (value == 0x80 ? v : 0));
    return r;
}

uint8_t mc6809e_device::alu_inc(uint8_t value) {
    uint8_t r = uint8_t(value + 1);
    regs_.cc = uint8_t((regs_.cc & ~(n | z | v)) | nz8(r) | (value == 0x7F ? v : 0));
    return r;
}

uint8_t mc6809e_device::alu_clr() {
    regs_.cc = uint8_t((regs_.cc & ~(n | v | c)) | z);
    return 0;
}

// Decimal adjust after an 8-bit BCD addition, from the correction table of the programming
// manual: add 6 to a low digit above 9 (or after a half carry) and 0x60 to a high digit above
// 9 (or after a carry, or when the low digit's correction will carry into a high digit of 9).
void mc6809e_device::alu_daa() {
    uint8_t a = regs_.a;
    uint8_t low = a & 0x0F;
    uint8_t high = a >> 4;
    uint8_t correction = 0;
    if (low > 9 || (regs_.cc & h)) correction |= 0x06;
    if (high > 9 || (regs_.cc & c) || (high > 8 && low > 9)) correction |= 0x60;
    unsigned sum = unsigned(a) + correction;
    regs_.a = uint8_t(sum);
    // A carry that came in stays set: the decimal result still overflowed.
    regs_.cc = uint8_t((regs_.cc & ~(n | z)) | nz8(regs_.a) | ((sum & 0x100) ? c : 0));
}

// Unsigned A x B into D; C is bit 7 of the result so that ADCA #0 rounds D to its high byte.
void mc6809e_device::alu_mul() {
    uint16_t r = uint16_t(regs_.a * regs_.b);
    regs_.set_d(r);
    regs_.cc = uint8_t((regs_.cc & ~(z | c)) | (r == 0 ? z : 0) | (r & 0x80 ? c : 0));
}
