// One row of a PIXBLT or FILL, as its two paths share it: word by word through the bus
// (pixblt.cpp) and a row at a time through memory that allows it (pixblt_block.cpp).
#pragma once

#include <cstdint>

#include "cores/tms34010/pixel_ops.h"

namespace tms34010 {

enum source_kind : int { source_colour = 0, source_pixels = 1, source_binary = 2 };

// The destination words a row covers and the lanes of its partial end words.
struct array_row_span {
    uint32_t dst;    // bit address of the row's first pixel
    uint32_t src;    // bit address of the source pixel (or bit, for binary sources) landing on it
    uint32_t first;  // bit addresses of the first and last destination words
    uint32_t last;
    uint32_t words;
    uint16_t first_lanes;
    uint16_t last_lanes;
    int shift;  // log2 of the pixel size

    array_row_span(uint32_t dst_, uint32_t src_, uint32_t width, int shift_)
        : dst(dst_), src(src_), shift(shift_) {
        const uint32_t end = dst + (width << shift);  // exclusive
        first = dst & ~15u;
        last = (end - 1) & ~15u;
        words = ((last - first) >> 4) + 1;
        first_lanes = uint16_t(0xFFFFu << (dst & 15));
        last_lanes = uint16_t(0xFFFFu >> (15 - ((end - 1) & 15)));
    }

    uint16_t lanes(uint32_t word) const {
        uint16_t result = 0xFFFF;
        if (word == first) result &= first_lanes;
        if (word == last) result &= last_lanes;
        return result;
    }

    // Where the source of the destination word at `word` starts. Binary sources hold a bit per
    // pixel: the destination's pixels, counted from `dst`, index them.
    template <int kind>
    uint32_t source_address(uint32_t word) const {
        if constexpr (kind == source_binary) return src + uint32_t(int32_t(word - dst) >> shift);
        return src + (word - dst);
    }
};

// What the source gives a destination word besides memory.
struct row_colours {
    uint16_t color0;
    uint16_t color1;
    uint16_t bits_mask;  // binary sources: the bits one destination word takes
};

// The source pixels that land in the destination word at `word`; `bits16(address)` reads
// 16 source bits at any bit address.
template <int kind, typename Bits>
inline uint16_t source_word(const pixel_setup& px, const array_row_span& row, const row_colours& colours,
                            uint32_t word, Bits bits16) {
    if constexpr (kind == source_colour) {
        return colours.color1;
    } else if constexpr (kind == source_pixels) {
        return uint16_t(bits16(row.source_address<kind>(word)) & ~px.plane_mask);
    } else {
        const uint16_t ones = expand_bits(uint16_t(bits16(row.source_address<kind>(word)) & colours.bits_mask), px.size);
        return uint16_t((colours.color1 & ones) | (colours.color0 & ~ones));
    }
}

}  // namespace tms34010
