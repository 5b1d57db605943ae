// The blitter's draw routines: one per combination of source coding, scaling, horizontal flip,
// pixel-operation class and pixel width (512 in all, plus one that draws nothing), produced
// from a single template so every mode is decided at compile time and the pixel loops test
// nothing but the clip window.
//
// Positions along a row and down the image are counted in 1/256 pixel (ix, iy); source
// positions in bits of the graphics ROM, which is a little-endian bit stream.
#include <algorithm>
#include <utility>

#include "boards/dma_blitter_state.h"

namespace {

constexpr int32_t row_cells = 512;
constexpr int32_t x_wrap = 0x3FF;
constexpr int32_t y_wrap = 0x1FF;

// What an operation does to a zero or to a non-zero source pixel.
enum class pixel_action { skip, copy, colour };

// Bit 0 copies zero pixels, bit 2 paints them with the colour instead; bits 1 and 3 do the
// same for non-zero pixels.
constexpr pixel_action zero_action(uint32_t op) {
    return (op & 4) ? pixel_action::colour : (op & 1) ? pixel_action::copy : pixel_action::skip;
}
constexpr pixel_action nonzero_action(uint32_t op) {
    return (op & 8) ? pixel_action::colour : (op & 2) ? pixel_action::copy : pixel_action::skip;
}

// The 16-bit little-endian word at the byte holding `bit`, shifted down to it; the caller masks.
inline uint32_t read_source(const uint8_t* rom, uint32_t bit) {
    const uint8_t* p = rom + (bit >> 3);
    return (uint32_t(p[0]) | uint32_t(p[1]) << 8) >> (bit & 7);
}

template <pixel_action Zero, pixel_action NonZero, int Bpp>
inline void apply(uint16_t& cell, const uint8_t* rom, uint32_t bit, uint16_t palette, uint16_t coloured) {
    if constexpr (Zero == pixel_action::colour && NonZero == pixel_action::colour) {
        cell = coloured;  // the source is never looked at
    } else {
        const uint32_t pixel = read_source(rom, bit) & ((1u << Bpp) - 1);
        const uint16_t old = cell;
        const uint16_t if_zero = Zero == pixel_action::copy     ? palette
                                 : Zero == pixel_action::colour ? coloured
                                                                : old;
        const uint16_t if_nonzero = NonZero == pixel_action::copy     ? uint16_t(palette | pixel)
                                    : NonZero == pixel_action::colour ? coloured
                                                                      : old;
        // A select rather than a branch: sprite edges make the zero test unpredictable.
        cell = pixel ? if_nonzero : if_zero;
    }
}

// One destination row. `data` is the bit address of the row's first stored pixel; `pre` and
// `post` are the pixels the skip byte says are missing before and after the stored ones.
template <bool Scaled, bool FlipX, pixel_action Zero, pixel_action NonZero, int Bpp>
inline void draw_row(const blitter_transfer& t, const uint8_t* rom, uint16_t* row, uint32_t data,
                     int32_t pre, int32_t post) {
    constexpr int32_t dx = FlipX ? -1 : 1;
    const uint16_t palette = t.palette;
    const uint16_t coloured = uint16_t(t.palette | t.colour);
    const int32_t left = t.clip_left;
    const int32_t right = t.clip_right;

    // The pre-skip moves the destination; the start skip below moves only the source.
    int32_t ix;
    int32_t x;
    uint32_t src = data;
    if constexpr (!Scaled) {
        ix = pre << 8;
        x = (t.x + dx * pre) & x_wrap;
    } else {
        const int32_t first = (pre << 8) / t.step_x;
        ix = first * t.step_x;
        x = (t.x + dx * first) & x_wrap;
    }
    const int32_t start = t.start_skip << 8;
    if (ix < start) {
        if constexpr (!Scaled) {
            src += uint32_t(t.start_skip - (ix >> 8)) * Bpp;
            ix = start;
        } else {
            // Only whole steps are skipped, so the first drawn pixel stays on the step grid.
            const int32_t gap = start - ix;
            const int32_t d = gap - gap % t.step_x;
            ix += d;
            src += uint32_t(d >> 8) * Bpp;
        }
    }
    const int32_t end = (t.width - std::max(t.end_skip, post)) << 8;
    if (ix >= end) return;

    // Destination pixels of this row, and where pixel k's source lies.
    int32_t count;
    uint32_t base;  // unscaled: source of pixel 0; scaled: source of column 0
    if constexpr (!Scaled) {
        count = (end - ix) >> 8;
        base = src;
    } else {
        count = (end - ix + t.step_x - 1) / t.step_x;
        base = src - uint32_t(ix >> 8) * Bpp;  // the source moves by whole columns crossed
    }

    // Split the row where x wraps; within a run x is monotonic, so the clip window is one
    // range of pixel indices and the pixel loop needs no tests.
    int32_t k = 0;
    while (k < count) {
        const int32_t run = std::min(count - k, FlipX ? x + 1 : 1024 - x);
        int32_t lo, hi;  // visible pixels k + lo .. k + hi of this run
        if constexpr (!FlipX) {
            lo = std::max(0, left - x);
            hi = std::min(run - 1, right - x);
        } else {
            lo = std::max(0, x - right);
            hi = std::min(run - 1, x - left);
        }
        uint16_t* cell = row + x + dx * lo;
        if constexpr (!Scaled) {
            uint32_t bit = base + uint32_t(k + lo) * Bpp;
            for (int32_t i = lo; i <= hi; ++i, cell += dx, bit += Bpp)
                apply<Zero, NonZero, Bpp>(*cell, rom, bit, palette, coloured);
        } else {
            int32_t pos = ix + (k + lo) * t.step_x;
            for (int32_t i = lo; i <= hi; ++i, cell += dx, pos += t.step_x)
                apply<Zero, NonZero, Bpp>(*cell, rom, base + uint32_t(pos >> 8) * Bpp, palette, coloured);
        }
        k += run;
        x = (x + dx * run) & x_wrap;
    }
}

// Pixels stored for a skip-coded row: what the skip byte leaves of the width.
inline uint32_t stored_pixels(int32_t width, int32_t pre, int32_t post) {
    return uint32_t(std::max(0, width - pre - post));
}

template <bool SkipCoded, bool Scaled, bool FlipX, pixel_action Zero, pixel_action NonZero, int Bpp>
void draw(const blitter_transfer& t, const uint8_t* rom, uint16_t* vram) {
    if (t.height == 0) return;
    const int32_t dy = t.flip_y ? -1 : 1;
    int32_t y = t.y;
    uint32_t row = t.source;  // bit address of the current source row (its skip byte if coded)
    int32_t rows_left = t.height;
    int32_t iy = 0;
    const int32_t iy_end = t.height << 8;

    for (;;) {
        int32_t pre = 0;
        int32_t post = 0;
        uint32_t data = row;
        if constexpr (SkipCoded) {
            const uint32_t skip = read_source(rom, row) & 0xFF;
            pre = int32_t(skip & 0xF) << t.pre_shift;
            post = int32_t(skip >> 4) << t.post_shift;
            data = row + 8;
        }
        if (y >= t.clip_top && y <= t.clip_bottom)
            draw_row<Scaled, FlipX, Zero, NonZero, Bpp>(t, rom, vram + y * row_cells, data, pre, post);
        y = (y + dy) & y_wrap;

        if constexpr (!Scaled) {
            if constexpr (SkipCoded)
                row = data + stored_pixels(t.width, pre, post) * Bpp;
            else
                row += uint32_t(t.width) * Bpp;
            if (--rows_left == 0) return;
        } else {
            const int32_t passed = ((iy + t.step_y) >> 8) - (iy >> 8);
            if constexpr (SkipCoded) {
                // Rows have their own lengths, so passing several means reading each skip byte.
                if (passed >= 1) {
                    row = data + stored_pixels(t.width, pre, post) * Bpp;
                    for (int32_t i = 1; i < passed; ++i) {
                        const uint32_t skip = read_source(rom, row) & 0xFF;
                        const int32_t p = int32_t(skip & 0xF) << t.pre_shift;
                        const int32_t q = int32_t(skip >> 4) << t.post_shift;
                        row += 8 + stored_pixels(t.width, p, q) * Bpp;
                    }
                }
            } else {
                row += uint32_t(passed) * uint32_t(t.width) * Bpp;
            }
            iy += t.step_y;
            if (iy >= iy_end) return;
        }
    }
}

void draw_nothing(const blitter_transfer&, const uint8_t*, uint16_t*) {}

// Entry = (CONTROL & 0x1F) x 8 + bits-per-pixel field: operation in bits 3-6, flip in bit 7.
template <bool Scaled, bool SkipCoded, size_t Entry>
constexpr blitter_draw_routine routine_for() {
    constexpr uint32_t op = (Entry >> 3) & 0xF;
    constexpr bool flip_x = (Entry >> 7) & 1;
    constexpr int bpp = (Entry & 7) ? int(Entry & 7) : 8;
    constexpr pixel_action zero = zero_action(op);
    constexpr pixel_action nonzero = nonzero_action(op);
    if constexpr (zero == pixel_action::skip && nonzero == pixel_action::skip)
        return &draw_nothing;
    else
        return &draw<SkipCoded, Scaled, flip_x, zero, nonzero, bpp>;
}

template <bool Scaled, bool SkipCoded, size_t... Entries>
constexpr blitter_draw_table make_table(std::index_sequence<Entries...>) {
    return {routine_for<Scaled, SkipCoded, Entries>()...};
}

constexpr blitter_draw_table scaled_coded = make_table<true, true>(std::make_index_sequence<256>());
constexpr blitter_draw_table scaled_plain = make_table<true, false>(std::make_index_sequence<256>());
constexpr blitter_draw_table unscaled_coded = make_table<false, true>(std::make_index_sequence<256>());
constexpr blitter_draw_table unscaled_plain = make_table<false, false>(std::make_index_sequence<256>());

}  // namespace

const blitter_draw_table& blitter_draw_routines(bool scaled, bool skip_coded) {
    if (scaled) return skip_coded ? scaled_coded : scaled_plain;
    return skip_coded ? unscaled_coded : unscaled_plain;
}
