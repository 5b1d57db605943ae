// DAA and MUL; the other operations are inline in alu.h.
#include "cores/mc6809/alu.h"

namespace mc6809_alu {

// Decimal adjust after an 8-bit BCD addition, from the correction table of the programming
// manual: add 6 to a low digit above 9 (or after a half carry) and 0x60 to a high digit above
// 9 (or after a carry, or when the low digit's correction will carry into a high digit of 9).
void daa(mc6809_registers& r) {
    uint8_t a = r.a;
    uint8_t low = a & 0x0F;
    uint8_t high = a >> 4;
    uint8_t correction = 0;
    if (low > 9 || (r.cc & h)) correction |= 0x06;
    if (high > 9 || (r.cc & c) || (high > 8 && low > 9)) correction |= 0x60;
    unsigned sum = unsigned(a) + correction;
    r.a = uint8_t(sum);
    // A carry that came in stays set: the decimal result still overflowed.
    r.cc = uint8_t((r.cc & ~(n | z)) | nz8(r.a) | ((sum & 0x100) ? c : 0));
}

// Unsigned A x B into D; C is bit 7 of the result so that ADCA #0 rounds D to its high byte.
void mul(mc6809_registers& r) {
    uint16_t product = uint16_t(r.a * r.b);
    r.set_d(product);
    r.cc = uint8_t((r.cc & ~(z | c)) | (product == 0 ? z : 0) | (product & 0x80 ? c : 0));
}

}  // namespace mc6809_alu
