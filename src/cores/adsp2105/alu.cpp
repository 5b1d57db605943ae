// The ALU's division primitives. A signed 32 / 16 division is DIVS once and DIVQ fifteen
// times: the dividend's upper word in AY1 (or AF), its lower word in AY0, the divisor in
// an X register; the quotient collects in AY0, one bit per step, and the partial remainder
// in AF. An unsigned division clears AQ and runs DIVQ sixteen times. The operands are the
// fractional 1.31 / 1.15 formats; an integer dividend is shifted left one place first.
#include "cores/adsp2105/alu.h"

using namespace adsp2105;

// DIVS: AQ = sign of dividend XOR sign of divisor (the quotient's sign bit); the dividend
// shifts left one place, AY0's top bit moving into AF and AQ into AY0's bottom.
void adsp2105_ops::divs(device& d, uint32_t w) {
    auto& g = d.regs_;
    const uint16_t y = g.r[alu_y[(w >> 11) & 3]];
    const uint16_t x = g.r[alu_x[(w >> 8) & 7]];
    const bool aq = ((y ^ x) & 0x8000) != 0;
    g.r[AF] = uint16_t((y << 1) | (g.r[AY0] >> 15));
    g.r[AY0] = uint16_t((g.r[AY0] << 1) | (aq ? 1 : 0));
    g.astat = uint8_t((g.astat & ~astat::aq) | (aq ? astat::aq : 0));
}

// DIVQ: non-restoring step. The divisor is added to the partial remainder when AQ says the
// signs differed, subtracted otherwise; the new AQ is the sign of that result XOR the
// divisor's sign, and its complement is the next quotient bit.
void adsp2105_ops::divq(device& d, uint32_t w) {
    auto& g = d.regs_;
    const uint16_t x = g.r[alu_x[(w >> 8) & 7]];
    const uint16_t remainder = (g.astat & astat::aq) ? uint16_t(g.r[AF] + x) : uint16_t(g.r[AF] - x);
    const bool aq = ((remainder ^ x) & 0x8000) != 0;
    g.r[AF] = uint16_t((remainder << 1) | (g.r[AY0] >> 15));
    g.r[AY0] = uint16_t((g.r[AY0] << 1) | (aq ? 0 : 1));
    g.astat = uint8_t((g.astat & ~astat::aq) | (aq ? astat::aq : 0));
}
