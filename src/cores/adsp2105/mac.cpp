// MAC saturation.
#include "cores/adsp2105/mac.h"

using namespace adsp2105;

// IF MV SAT MR: an accumulator that overflowed 32 bits becomes the largest 32-bit value of
// its true sign, which bit 39 (the top of MR2) still holds.
void adsp2105_ops::sat_mr(device& d, uint32_t) {
    auto& g = d.regs_;
    if (!(g.astat & astat::mv)) return;
    const bool negative = g.r[MR2] & 0x80;
    g.r[MR2] = negative ? 0xFFFF : 0x0000;
    g.r[MR1] = negative ? 0x8000 : 0x7FFF;
    g.r[MR0] = negative ? 0x0000 : 0xFFFF;
}
