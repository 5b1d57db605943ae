// The multiplier/accumulator: a 16 x 16 multiply of an X operand (MX0, MX1, AR, MR0-MR2,
// SR0, SR1) by a Y operand (MY0, MY1, MF or 0), each signed or unsigned, optionally added
// to or subtracted from the 40-bit accumulator MR2:MR1:MR0; result to MR or to MF (bits
// 31-16 of the result). The function code is a template argument.
#pragma once

#include "cores/adsp2105/alu.h"

namespace adsp2105 {
// 40-bit two's complement held in 64 bits.
constexpr int64_t sign_extend40(int64_t value) { return int64_t(uint64_t(value) << 24) >> 24; }
}  // namespace adsp2105

// In fractional mode (M_MODE clear) the product is shifted left one place, dropping the
// second sign bit of a 1.15 x 1.15 product; in integer mode it is not. The (RND) forms
// multiply signed and round the 40-bit result at bit 15: 0x8000 is added, and when the
// low word was exactly 0x8000 (the result lies halfway) bit 16 is cleared, so halfway
// values round to even. MV is set when the result written to MR does not fit 32 bits
// signed (bits 39-31 not all equal); a result written to MF leaves MV alone.
template <int amf>
ADSP2105_ALWAYS_INLINE void adsp2105_ops::mac(device& d, uint32_t w, bool feedback) {
    using namespace adsp2105;
    auto& g = d.regs_;
    const uint16_t x = g.r[mac_x[(w >> 8) & 7]];
    const uint16_t y = g.r[mac_y[(w >> 11) & 3]];
    constexpr bool round = amf <= 3;
    constexpr int signs = round ? 0 : amf & 3;  // bit 1: X unsigned, bit 0: Y unsigned
    constexpr int kind = round ? amf : amf >> 2;  // 1 multiply, 2 accumulate, 3 subtract

    const int64_t xs = (signs & 2) ? int64_t(x) : int64_t(int16_t(x));
    const int64_t ys = (signs & 1) ? int64_t(y) : int64_t(int16_t(y));
    int64_t product = xs * ys;
    if (!(g.mstat & mstat::m_mode)) product *= 2;

    int64_t result;
    if constexpr (kind == 1) {
        result = product;
    } else {
        const int64_t mr = (int64_t(int16_t(g.r[MR2])) << 32) | (int64_t(g.r[MR1]) << 16) | g.r[MR0];
        result = kind == 2 ? mr + product : mr - product;
    }
    result = sign_extend40(result);
    if constexpr (round) {
        result += 0x8000;
        if ((result & 0xFFFF) == 0) result &= ~int64_t(0x10000);
        result = sign_extend40(result);
    }
    if (feedback) {
        g.r[MF] = uint16_t(result >> 16);
        return;
    }
    g.r[MR0] = uint16_t(result);
    g.r[MR1] = uint16_t(result >> 16);
    g.r[MR2] = uint16_t(int16_t(int8_t(result >> 32)));
    const bool overflow = result != int64_t(int32_t(result));
    g.astat = uint8_t((g.astat & ~astat::mv) | (overflow ? astat::mv : 0));
}

template <int amf>
ADSP2105_ALWAYS_INLINE void adsp2105_ops::compute(device& d, uint32_t w, bool feedback) {
    if constexpr (amf == 0) return;
    else if constexpr (amf >= 0x10) alu<amf>(d, w, feedback);
    else mac<amf>(d, w, feedback);
}
