// The multiplier/accumulator: a 16 x 16 multiply of an X operand (MX0, MX1, AR, MR0-MR2,
// SR0, SR1) by a Y operand (MY0, MY1, MF or 0), each signed or unsigned, optionally added
// to or subtracted from the 40-bit accumulator MR2:MR1:MR0; result to MR or to MF (bits
// 31-16 of the result). The function code is a template argument.
#pragma once

#include "cores/adsp2105/alu.h"

namespace adsp2105 {
// 40-bit two's complement held in 64 bits.
constexpr int64_t sign_extend40(int64_t value) { return int64_t(uint64_t(value) << 24) >> 24; }

// The function code's parts: the (RND) forms are codes 1-3 and multiply signed; the others
// carry the operands' signedness in their low two bits (bit 1: X unsigned, bit 0: Y
// unsigned) and the kind above them. Kinds: 1 multiply, 2 accumulate, 3 subtract.
template <int amf> constexpr bool mac_rounds = amf <= 3;
template <int amf> constexpr int mac_signs = mac_rounds<amf> ? 0 : amf & 3;
template <int amf> constexpr int mac_kind = mac_rounds<amf> ? amf : amf >> 2;

// In fractional mode (M_MODE clear, `shift` 1) the product is shifted left one place,
// dropping the second sign bit of a 1.15 x 1.15 product; in integer mode (`shift` 0) it is
// not.
template <int amf>
ADSP2105_ALWAYS_INLINE int64_t mac_product(uint16_t x, uint16_t y, int shift) {
    const int64_t xs = (mac_signs<amf> & 2) ? int64_t(x) : int64_t(int16_t(x));
    const int64_t ys = (mac_signs<amf> & 1) ? int64_t(y) : int64_t(int16_t(y));
    return (xs * ys) << shift;
}

// The product put in, added to or subtracted from MR, before MR's 40-bit wrap.
template <int amf>
ADSP2105_ALWAYS_INLINE int64_t mac_accumulate(int64_t mr, int64_t product) {
    if constexpr (mac_kind<amf> == 1) return product;
    else if constexpr (mac_kind<amf> == 2) return mr + product;
    else return mr - product;
}

// The 40-bit result. The (RND) forms round at bit 15: 0x8000 is added, and when the low
// word was exactly 0x8000 (the result lies halfway) bit 16 is cleared, so halfway values
// round to even.
template <int amf>
ADSP2105_ALWAYS_INLINE int64_t mac_result(int64_t mr, int64_t product) {
    int64_t result = sign_extend40(mac_accumulate<amf>(mr, product));
    if constexpr (mac_rounds<amf>) {
        result += 0x8000;
        if ((result & 0xFFFF) == 0) result &= ~int64_t(0x10000);
        result = sign_extend40(result);
    }
    return result;
}

// MR2:MR1:MR0 as one number (MR2 holds bits 39-32 sign-extended).
ADSP2105_ALWAYS_INLINE int64_t mr_value(const registers& g) {
    return (int64_t(int16_t(g.r[MR2])) << 32) | (int64_t(g.r[MR1]) << 16) | g.r[MR0];
}

// A 40-bit result written to MR. MV is set when it does not fit 32 bits signed (bits 39-31
// not all equal).
ADSP2105_ALWAYS_INLINE void set_mr(registers& g, int64_t result) {
    g.r[MR0] = uint16_t(result);
    g.r[MR1] = uint16_t(result >> 16);
    g.r[MR2] = uint16_t(int16_t(int8_t(result >> 32)));
    const bool overflow = result != int64_t(int32_t(result));
    g.astat = uint8_t((g.astat & ~astat::mv) | (overflow ? astat::mv : 0));
}
}  // namespace adsp2105

// A result written to MF (bits 31-16) leaves MR and MV alone.
template <int amf>
ADSP2105_ALWAYS_INLINE void adsp2105_ops::mac(device& d, uint32_t w, bool feedback) {
    using namespace adsp2105;
    auto& g = d.regs_;
    const uint16_t x = g.r[mac_x[(w >> 8) & 7]];
    const uint16_t y = g.r[mac_y[(w >> 11) & 3]];
    const int shift = (g.mstat & mstat::m_mode) ? 0 : 1;
    const int64_t result = mac_result<amf>(mr_value(g), mac_product<amf>(x, y, shift));
    if (feedback) g.r[MF] = uint16_t(result >> 16);
    else set_mr(g, result);
}

template <int amf>
ADSP2105_ALWAYS_INLINE void adsp2105_ops::compute(device& d, uint32_t w, bool feedback) {
    if constexpr (amf == 0) return;
    else if constexpr (amf >= 0x10) alu<amf>(d, w, feedback);
    else mac<amf>(d, w, feedback);
}
