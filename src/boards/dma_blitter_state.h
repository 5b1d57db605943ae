// What a blitter start hands to its draw routine, and the tables those routines live in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The registers decoded at a start, in the widths the hardware uses. Signed where the draw
// arithmetic may go below zero (skips larger than the width).
struct blitter_transfer {
    uint32_t source = 0;  // bit address in the graphics ROM
    int32_t x = 0;        // 10 bits; wraps 1023 -> 0
    int32_t y = 0;        // 9 bits; wraps 511 -> 0
    int32_t width = 0;    // 10 bits
    int32_t height = 0;   // 10 bits
    uint16_t palette = 0; // bits 8-14: the palette bank of every drawn cell
    uint16_t colour = 0;  // bits 0-7: the constant colour
    bool flip_y = false;
    uint8_t pre_shift = 0;   // skip byte low nibble << this = pixels skipped before the data
    uint8_t post_shift = 0;  // skip byte high nibble << this = pixels missing after the data
    int32_t clip_top = 0, clip_bottom = 0;  // 9 bits, inclusive
    int32_t clip_left = 0, clip_right = 0;  // 10 bits, inclusive
    int32_t start_skip = 0;  // pixels dropped at the start of every row (source only)
    int32_t end_skip = 0;    // pixels dropped at the end of every row
    int32_t step_x = 0x100;  // source step per destination pixel, 1/256 pixel
    int32_t step_y = 0x100;  // source step per destination row, 1/256 row

    bool scaled() const { return step_x != 0x100 || step_y != 0x100; }
};

// Draws one whole transfer into video RAM (0x80000 cells) from the ROM image of `rom_size`
// bytes; the bytes past it read as zero. The image must be followed by at least one more
// readable byte: whole 8-bit pixels are read two bytes at a time.
using blitter_draw_routine = void (*)(const blitter_transfer&, const uint8_t* rom, size_t rom_size, uint16_t* vram);
using blitter_draw_table = std::array<blitter_draw_routine, 256>;

// One table per (scaled, skip-coded); entry = (CONTROL & 0x1F) x 8 + bits-per-pixel field, so
// operation, horizontal flip and pixel width are all resolved by the one look-up.
const blitter_draw_table& blitter_draw_routines(bool scaled, bool skip_coded);
