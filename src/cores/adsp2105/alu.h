// The ALU: 16-bit operations on an X operand (AX0, AX1, AR, MR0-MR2, SR0, SR1) and a Y
// operand (AY0, AY1, AF or 0), result to AR or to the feedback register AF. The function
// code is a template argument, so each handler compiles to straight code.
#pragma once

#include "cores/adsp2105/memory.h"
#include "cores/adsp2105/ops.h"

// Flags: AZ and AN from the result; AV (signed overflow) and AC (carry out) from the
// arithmetic forms, cleared by PASS, NOT and the logical forms; AS (sign of X) only by ABS.
// With AV_LATCH set, AV stays set until the program writes ASTAT. With AR_SAT set, an
// overflowing result bound for AR becomes 0x7FFF, or 0x8000 when the carry shows the true
// result was negative; the flags describe the unsaturated result.
template <int amf>
ADSP2105_ALWAYS_INLINE void adsp2105_ops::alu(device& d, uint32_t w, bool feedback) {
    using namespace adsp2105;
    auto& g = d.regs_;
    const uint32_t x = g.r[alu_x[(w >> 8) & 7]];
    const uint32_t y = g.r[alu_y[(w >> 11) & 3]];
    uint32_t result = 0;
    uint8_t flags = 0;
    uint8_t touched = astat::az | astat::an | astat::av | astat::ac;
    auto add = [&](uint32_t a, uint32_t b, uint32_t carry_in) {
        const uint32_t sum = a + b + carry_in;
        result = sum & 0xFFFF;
        if (sum >> 16) flags |= astat::ac;
        if ((a ^ result) & (b ^ result) & 0x8000) flags |= astat::av;
    };
    [[maybe_unused]] const uint32_t c = (g.astat >> 3) & 1;

    if constexpr (amf == 0x10) result = y;                         // PASS Y
    else if constexpr (amf == 0x11) add(y, 1, 0);                  // Y + 1
    else if constexpr (amf == 0x12) add(x, y, c);                  // X + Y + C
    else if constexpr (amf == 0x13) add(x, y, 0);                  // X + Y
    else if constexpr (amf == 0x14) result = ~y & 0xFFFF;          // NOT Y
    else if constexpr (amf == 0x15) add(0, ~y & 0xFFFF, 1);        // -Y
    else if constexpr (amf == 0x16) add(x, ~y & 0xFFFF, c);        // X - Y + C - 1
    else if constexpr (amf == 0x17) add(x, ~y & 0xFFFF, 1);        // X - Y
    else if constexpr (amf == 0x18) add(y, 0xFFFF, 0);             // Y - 1
    else if constexpr (amf == 0x19) add(y, ~x & 0xFFFF, 1);        // Y - X
    else if constexpr (amf == 0x1A) add(y, ~x & 0xFFFF, c);        // Y - X + C - 1
    else if constexpr (amf == 0x1B) result = ~x & 0xFFFF;          // NOT X
    else if constexpr (amf == 0x1C) result = x & y;                // AND
    else if constexpr (amf == 0x1D) result = x | y;                // OR
    else if constexpr (amf == 0x1E) result = x ^ y;                // XOR
    else {                                                         // ABS X
        static_assert(amf == 0x1F);
        touched |= astat::as;
        result = x;
        if (x & 0x8000) {
            flags |= astat::as;
            result = (0u - x) & 0xFFFF;
            if (x == 0x8000) flags |= astat::av;
        }
    }
    if (result == 0) flags |= astat::az;
    if (result & 0x8000) flags |= astat::an;

    const bool overflow = flags & astat::av;
    if (g.mstat & mstat::av_latch) flags |= g.astat & astat::av;
    g.astat = uint8_t((g.astat & ~touched) | flags);
    if (feedback) {
        g.r[AF] = uint16_t(result);
    } else {
        if (overflow && (g.mstat & mstat::ar_sat)) [[unlikely]]
            result = (flags & astat::ac) ? 0x8000 : 0x7FFF;
        g.r[AR] = uint16_t(result);
    }
}
