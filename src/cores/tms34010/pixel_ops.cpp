// The pixel-processing operations of CONTROL's PPOP field, worked on whole 16-bit words.
//
// The sixteen boolean operations act bit by bit and so need no pixel boundaries. The six
// arithmetic ones treat each pixel as an unsigned number of the pixel size: ADD and SUB wrap
// around, ADDS saturates at all ones, SUBS at 0 (SUB and SUBS compute D - S).
#include "cores/tms34010/pixel_ops.h"

namespace tms34010 {

namespace {

uint16_t op_replace(uint16_t s, uint16_t, int) { return s; }
uint16_t op_and(uint16_t s, uint16_t d, int) { return s & d; }
uint16_t op_and_not_d(uint16_t s, uint16_t d, int) { return uint16_t(s & ~d); }
uint16_t op_zero(uint16_t, uint16_t, int) { return 0; }
uint16_t op_or_not_d(uint16_t s, uint16_t d, int) { return uint16_t(s | ~d); }
uint16_t op_xnor(uint16_t s, uint16_t d, int) { return uint16_t(~(s ^ d)); }
uint16_t op_not_d(uint16_t, uint16_t d, int) { return uint16_t(~d); }
uint16_t op_nor(uint16_t s, uint16_t d, int) { return uint16_t(~(s | d)); }
uint16_t op_or(uint16_t s, uint16_t d, int) { return s | d; }
uint16_t op_keep(uint16_t, uint16_t d, int) { return d; }
uint16_t op_xor(uint16_t s, uint16_t d, int) { return s ^ d; }
uint16_t op_not_s_and_d(uint16_t s, uint16_t d, int) { return uint16_t(~s & d); }
uint16_t op_ones(uint16_t, uint16_t, int) { return 0xFFFF; }
uint16_t op_not_s_or_d(uint16_t s, uint16_t d, int) { return uint16_t(~s | d); }
uint16_t op_nand(uint16_t s, uint16_t d, int) { return uint16_t(~(s & d)); }
uint16_t op_not_s(uint16_t s, uint16_t, int) { return uint16_t(~s); }

// Arithmetic: pixel by pixel.
template <typename F>
inline uint16_t per_pixel(uint16_t s, uint16_t d, int size, F f) {
    uint32_t mask = size >= 16 ? 0xFFFFu : (1u << size) - 1;
    uint16_t result = 0;
    for (int at = 0; at < 16; at += size) {
        uint32_t a = (s >> at) & mask, b = (d >> at) & mask;
        result |= uint16_t((f(a, b, mask) & mask) << at);
    }
    return result;
}

uint16_t op_add(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t) { return a + b; });
}
uint16_t op_adds(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t m) { return a + b > m ? m : a + b; });
}
uint16_t op_sub(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t) { return b - a; });
}
uint16_t op_subs(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t) { return a > b ? 0 : b - a; });
}
uint16_t op_max(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t) { return a > b ? a : b; });
}
uint16_t op_min(uint16_t s, uint16_t d, int size) {
    return per_pixel(s, d, size, [](uint32_t a, uint32_t b, uint32_t) { return a < b ? a : b; });
}

constexpr word_op operations[32] = {
    op_replace, op_and,  op_and_not_d, op_zero, op_or_not_d,    op_xnor,       op_not_d, op_nor,
    op_or,      op_keep, op_xor,       op_not_s_and_d, op_ones, op_not_s_or_d, op_nand,  op_not_s,
    op_add,     op_adds, op_sub,       op_subs, op_max,         op_min,
    op_replace, op_replace, op_replace, op_replace, op_replace, op_replace, op_replace, op_replace,
    op_replace, op_replace,
};

}  // namespace

int pixel_size_of(uint16_t psize) {
    if (psize >= 16) return 16;
    if (psize >= 8) return 8;
    if (psize >= 4) return 4;
    if (psize >= 2) return 2;
    return 1;
}

word_op pixel_operation(int ppop) { return operations[ppop & 31]; }

// Replace, 0, 1 and NOT S are the only operations that ignore the destination.
bool operation_reads_dest(int ppop) {
    ppop &= 31;
    return !(ppop == 0 || ppop == 3 || ppop == 12 || ppop == 15 || ppop >= 22);
}

uint16_t expand_bits(uint16_t bits, int size) {
    if (size == 1) return bits;
    uint32_t starts = 0;
    for (int j = 0, at = 0; at < 16; ++j, at += size)
        if ((bits >> j) & 1) starts |= 1u << at;
    return uint16_t(starts * (size >= 16 ? 0xFFFFu : (1u << size) - 1));
}

}  // namespace tms34010
