// The barrel shifter: a 16-bit input placed in a 32-bit field at its high half (HI) or low
// half (LO), shifted by SE or an immediate (positive left, negative right) into SR1:SR0,
// optionally OR-ed with SR; normalisation (NORM), exponent detection (EXP) and block
// exponent adjustment (EXPADJ). Shifts of 32 places or more leave zeros, or sign bits for
// an arithmetic right shift.
#include "cores/adsp2105/memory.h"
#include "cores/adsp2105/ops.h"

using namespace adsp2105;

namespace {

uint32_t logical(uint32_t value, int places) {
    if (places >= 32 || places <= -32) return 0;
    return places >= 0 ? value << places : value >> -places;
}

uint32_t arithmetic(int32_t value, int places) {
    if (places >= 32) return 0;
    if (places >= 0) return uint32_t(value) << places;
    return uint32_t(value >> (places <= -32 ? 31 : -places));
}

// Leading bits equal to bit 15, not counting bit 15 itself: the redundant sign bits.
int redundant_sign_bits(uint16_t x) {
    const uint16_t sign = x >> 15;
    int count = 0;
    for (int bit = 14; bit >= 0 && ((x >> bit) & 1) == sign; --bit) ++count;
    return count;
}

}  // namespace

void adsp2105_ops::shift(device& d, int sf, int xop, int amount) {
    auto& g = d.regs_;
    const uint16_t x = g.r[shift_x[xop & 7]];
    const bool low = sf & 2;
    uint32_t result;
    switch (sf >> 2) {
        case 0: result = logical(low ? x : uint32_t(x) << 16, amount); break;
        case 1: result = arithmetic(low ? int32_t(int16_t(x)) : int32_t(uint32_t(x) << 16), amount); break;
        case 2: {
            // NORM shifts by -SE, undoing the exponent EXP found. A positive SE (after EXP
            // HIX saw an overflow) shifts right; the bits shifted in are the carry, which
            // holds the true sign of an overflowed ALU result.
            const uint32_t value = low ? x : uint32_t(x) << 16;
            const int places = -amount;
            if (places >= 0) {
                result = logical(value, places);
            } else {
                const int right = -places >= 32 ? 32 : -places;
                const uint32_t fill = (g.astat & astat::ac) ? ~(right >= 32 ? 0u : 0xFFFFFFFFu >> right) : 0;
                result = (right >= 32 ? 0 : value >> right) | fill;
            }
            break;
        }
        default: {
            const uint8_t ss = (x & 0x8000) ? astat::ss : 0;
            switch (sf) {
                case 0xC:  // EXP (HI): SE = -(redundant sign bits), SS = input sign
                    g.r[SE] = uint16_t(-redundant_sign_bits(x));
                    g.astat = uint8_t((g.astat & ~astat::ss) | ss);
                    break;
                case 0xD:  // EXP (HIX): as HI, unless the input overflowed in the ALU (AV)
                    if (g.astat & astat::av) {
                        g.r[SE] = 1;
                        g.astat = uint8_t((g.astat & ~astat::ss) | ((g.astat & astat::ac) ? astat::ss : 0));
                    } else {
                        g.r[SE] = uint16_t(-redundant_sign_bits(x));
                        g.astat = uint8_t((g.astat & ~astat::ss) | ss);
                    }
                    break;
                case 0xE: {  // EXP (LO): the low word of a double word whose high word was all sign
                    if (int16_t(g.r[SE]) != -15) break;
                    const uint16_t sign = (g.astat & astat::ss) ? 1 : 0;
                    int count = 0;
                    for (int bit = 15; bit >= 0 && ((x >> bit) & 1) == sign; --bit) ++count;
                    g.r[SE] = uint16_t(-15 - count);
                    break;
                }
                default: {  // EXPADJ: SB keeps the largest exponent seen over a block
                    const int exponent = -redundant_sign_bits(x);
                    if (exponent > int16_t(g.r[SB])) g.r[SB] = uint16_t(exponent);
                    break;
                }
            }
            return;
        }
    }
    if (sf & 1) result |= uint32_t(g.r[SR1]) << 16 | g.r[SR0];
    g.r[SR0] = uint16_t(result);
    g.r[SR1] = uint16_t(result >> 16);
}

namespace {
int se_amount(const adsp2105_device& d) { return int16_t(d.state().r[SE]); }
}  // namespace

void adsp2105_ops::shift_dm(device& d, uint32_t w) {
    const int dag = int(w >> 16 & 1) * 4;
    const int dreg = int(w >> 4) & 15;
    const uint32_t address = d.dag_address(dag + (int(w >> 2) & 3), dag + (int(w) & 3));
    if (w & 0x8000) {
        d.data_write(address, d.regs_.r[size_t(dreg)]);
        shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
    } else {
        const uint16_t value = d.data_read(address);
        shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
        d.write_dreg(dreg, value);
    }
}

void adsp2105_ops::shift_pm(device& d, uint32_t w) {
    const int dreg = int(w >> 4) & 15;
    const uint32_t address = d.dag_address(4 + (int(w >> 2) & 3), 4 + (int(w) & 3));
    if (w & 0x8000) {
        d.program_write(address, uint32_t(d.regs_.r[size_t(dreg)]) << 8 | d.regs_.px);
        shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
    } else {
        const uint32_t value = d.program_read(address);
        shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
        d.write_dreg(dreg, uint16_t(value >> 8));
        d.regs_.px = uint8_t(value);
    }
}

void adsp2105_ops::shift_move(device& d, uint32_t w) {
    const uint16_t value = d.regs_.r[w & 15];
    shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
    d.write_dreg(int(w >> 4) & 15, value);
}

void adsp2105_ops::shift_cond(device& d, uint32_t w) {
    if (w & 0xF0) return undefined(d, w);
    if (d.condition(int(w) & 15)) shift(d, int(w >> 11) & 15, int(w >> 8) & 7, se_amount(d));
}

// The shift distance is the instruction's signed 8-bit field instead of SE.
void adsp2105_ops::shift_imm(device& d, uint32_t w) {
    shift(d, int(w >> 11) & 15, int(w >> 8) & 7, int(int8_t(w & 0xFF)));
}
