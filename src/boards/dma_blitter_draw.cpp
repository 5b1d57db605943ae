// The blitter's draw routines: one per combination of source coding, scaling, horizontal flip,
// pixel-operation class and pixel width (512 in all, plus one that draws nothing), produced
// from a single template so every mode is decided at compile time.
//
// A row's visible source pixels are fetched in destination order, widened to cells, and the
// pixel operation is applied to the destination cells eight at a time. Rows of whole, aligned
// 8-bit pixels gather them eight at a time straight into the operation (unflipped, unscaled
// ones read the ROM's own bytes; rows at exactly twice the source width read each pixel once
// and widen it to its two cells); other rows are fetched into a buffer first. A scaled row that
// repeats the previous row's source row reuses the fetched pixels.
//
// Positions along a row and down the image are counted in 1/256 pixel (ix, iy); source
// positions in bits of the graphics ROM, which is a little-endian bit stream. The ROM is held
// at its own size: bytes past its end read as zero.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "boards/dma_blitter_state.h"

namespace {

constexpr int32_t row_cells = 512;
constexpr int32_t x_wrap = 0x3FF;
constexpr int32_t y_wrap = 0x1FF;
// The most cells one run of a row can reach before x wraps.
constexpr int32_t max_run = 1024;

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

// The graphics ROM: reads past its end give zero.
struct rom_view {
    const uint8_t* bytes;
    size_t size;

    uint32_t byte(size_t i) const { return i < size ? bytes[i] : 0; }
    // The 16-bit little-endian word at the byte holding `bit`, shifted down to it; the caller masks.
    uint32_t bits(uint32_t bit) const {
        const size_t i = bit >> 3;
        return (byte(i) | byte(i + 1) << 8) >> (bit & 7);
    }
    // Whether reading the word at `bit` (and every lower one) needs no bounds test.
    bool holds(uint32_t bit) const { return (size_t(bit) >> 3) + 1 < size; }
};

inline uint32_t read_bits(const uint8_t* rom, uint32_t bit) {
    const uint8_t* p = rom + (bit >> 3);
    return (uint32_t(p[0]) | uint32_t(p[1]) << 8) >> (bit & 7);
}

template <pixel_action Zero, pixel_action NonZero>
constexpr bool reads_source = !(Zero == pixel_action::colour && NonZero == pixel_action::colour);

template <pixel_action Zero, pixel_action NonZero>
inline uint16_t apply(uint16_t old, uint32_t pixel, uint16_t palette, uint16_t coloured) {
    const uint16_t if_zero = Zero == pixel_action::copy ? palette : Zero == pixel_action::colour ? coloured : old;
    const uint16_t if_nonzero = NonZero == pixel_action::copy     ? uint16_t(palette | pixel)
                                : NonZero == pixel_action::colour ? coloured
                                                                  : old;
    // A select rather than a branch: sprite edges make the zero test unpredictable.
    return pixel ? if_nonzero : if_zero;
}

using cells8 = uint16_t __attribute__((vector_size(16)));
using bytes16 = uint8_t __attribute__((vector_size(16)));
using words2 = uint64_t __attribute__((vector_size(16)));

// The operation on eight cells from their source pixels, widened to cells.
template <pixel_action Zero, pixel_action NonZero>
inline void apply8(uint16_t* to, cells8 pixel, cells8 palette8, cells8 coloured8) {
    cells8 old;
    std::memcpy(&old, to, sizeof old);
    const cells8 zero = (cells8)(pixel == 0);  // all ones where the pixel is zero
    const cells8 if_zero = Zero == pixel_action::copy ? palette8 : Zero == pixel_action::colour ? coloured8 : old;
    const cells8 if_nonzero = NonZero == pixel_action::copy     ? (pixel | palette8)
                              : NonZero == pixel_action::colour ? coloured8
                                                                : old;
    const cells8 out = (zero & if_zero) | (~zero & if_nonzero);
    std::memcpy(to, &out, sizeof out);
}

// The operation on `n` cells from their source pixels `px` (one byte each), eight at a time.
template <pixel_action Zero, pixel_action NonZero>
inline void apply_span(uint16_t* cells, const uint8_t* px, int32_t n, uint16_t palette, uint16_t coloured) {
    int32_t i = 0;
    const cells8 palette8 = cells8{} + palette;
    const cells8 coloured8 = cells8{} + coloured;
    // Source bytes interleaved with zero bytes are the pixels widened to cells.
    for (; i + 16 <= n; i += 16) {
        bytes16 bytes;
        std::memcpy(&bytes, px + i, sizeof bytes);
        apply8<Zero, NonZero>(cells + i,
                              (cells8)__builtin_shufflevector(bytes, bytes16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                                              21, 6, 22, 7, 23),
                              palette8, coloured8);
        apply8<Zero, NonZero>(cells + i + 8,
                              (cells8)__builtin_shufflevector(bytes, bytes16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                              13, 29, 14, 30, 15, 31),
                              palette8, coloured8);
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, px + i, sizeof eight);
        const bytes16 bytes = (bytes16)words2{eight, 0};
        apply8<Zero, NonZero>(cells + i,
                              (cells8)__builtin_shufflevector(bytes, bytes16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                                              21, 6, 22, 7, 23),
                              palette8, coloured8);
    }
    for (; i < n; ++i) cells[i] = apply<Zero, NonZero>(cells[i], px[i], palette, coloured);
}

// The same from pixels already widened to cells, or (an operation reading no pixel) none.
template <pixel_action Zero, pixel_action NonZero>
inline void apply_cells(uint16_t* cells, const uint16_t* px, int32_t n, uint16_t palette, uint16_t coloured) {
    int32_t i = 0;
    const cells8 palette8 = cells8{} + palette;
    const cells8 coloured8 = cells8{} + coloured;
    if constexpr (!reads_source<Zero, NonZero>) {
        for (; i + 8 <= n; i += 8) std::memcpy(cells + i, &coloured8, sizeof coloured8);
        for (; i < n; ++i) cells[i] = coloured;
        return;
    }
#pragma GCC unroll 2
    for (; i + 8 <= n; i += 8) {
        cells8 pixel;
        std::memcpy(&pixel, px + i, sizeof pixel);
        apply8<Zero, NonZero>(cells + i, pixel, palette8, coloured8);
    }
    for (; i < n; ++i) cells[i] = apply<Zero, NonZero>(cells[i], px[i], palette, coloured);
}

// Eight whole-byte pixels from the ROM bytes at the given offsets, widened to cells. Each is
// read with the byte above it (one instruction a pixel on SSE2), which past the image's last
// byte is the readable byte that follows it.
inline cells8 gather8(const uint8_t* bytes, const uint32_t* at) {
#if defined(__SSE2__)
    using word_at = uint16_t __attribute__((aligned(1), may_alias));
    const auto word = [&](int i) { return *reinterpret_cast<const word_at*>(bytes + at[i]); };
    __m128i v = _mm_cvtsi32_si128(word(0));
    v = _mm_insert_epi16(v, word(1), 1);
    v = _mm_insert_epi16(v, word(2), 2);
    v = _mm_insert_epi16(v, word(3), 3);
    v = _mm_insert_epi16(v, word(4), 4);
    v = _mm_insert_epi16(v, word(5), 5);
    v = _mm_insert_epi16(v, word(6), 6);
    v = _mm_insert_epi16(v, word(7), 7);
    return (cells8)v & 0xFF;
#else
    return cells8{bytes[at[0]], bytes[at[1]], bytes[at[2]], bytes[at[3]],
                  bytes[at[4]], bytes[at[5]], bytes[at[6]], bytes[at[7]]};
#endif
}

// The operation on `n` cells from whole 8-bit pixels at the given ROM offsets, gathered eight
// at a time straight into it; the pixels are also kept, widened, in `kept` for the rows that
// repeat this source row.
template <pixel_action Zero, pixel_action NonZero>
inline void gather_span(uint16_t* cells, const uint8_t* bytes, const uint32_t* at, uint16_t* kept, int32_t n,
                        uint16_t palette, uint16_t coloured) {
    int32_t i = 0;
    const cells8 palette8 = cells8{} + palette;
    const cells8 coloured8 = cells8{} + coloured;
    for (; i + 8 <= n; i += 8) {
        const cells8 pixel = gather8(bytes, at + i);
        std::memcpy(kept + i, &pixel, sizeof pixel);
        apply8<Zero, NonZero>(cells + i, pixel, palette8, coloured8);
    }
    for (; i < n; ++i) {
        kept[i] = bytes[at[i]];
        cells[i] = apply<Zero, NonZero>(cells[i], kept[i], palette, coloured);
    }
}

// Eight cells from four whole 8-bit pixels, each shown twice: p[0], p[0], p[1], p[1], ...
// (flipped: p[0], p[0], p[-1], p[-1], ...).
template <bool FlipX>
inline cells8 doubled8(const uint8_t* p) {
    uint32_t four;
    std::memcpy(&four, FlipX ? p - 3 : p, sizeof four);
#if defined(__SSE2__)
    const __m128i cells = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), _mm_setzero_si128());
    const __m128i twice = _mm_unpacklo_epi16(cells, cells);
    return (cells8)(FlipX ? _mm_shuffle_epi32(twice, 0x1B) : twice);
#else
    const auto px = [&](int i) { return uint16_t(p[FlipX ? -i : i]); };
    return cells8{px(0), px(0), px(1), px(1), px(2), px(2), px(3), px(3)};
#endif
}

// The same for sixteen cells from eight pixels, read with one load.
template <bool FlipX>
inline void doubled16(const uint8_t* p, cells8& first, cells8& second) {
#if defined(__SSE2__)
    uint64_t eight;
    std::memcpy(&eight, FlipX ? p - 7 : p, sizeof eight);
    const __m128i cells = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(eight)), _mm_setzero_si128());
    const __m128i lo = _mm_unpacklo_epi16(cells, cells);
    const __m128i hi = _mm_unpackhi_epi16(cells, cells);
    first = (cells8)(FlipX ? _mm_shuffle_epi32(hi, 0x1B) : lo);
    second = (cells8)(FlipX ? _mm_shuffle_epi32(lo, 0x1B) : hi);
#else
    first = doubled8<FlipX>(p);
    second = doubled8<FlipX>(FlipX ? p - 4 : p + 4);
#endif
}

// The operation on `n` (at least 1) cells of a row drawn at exactly twice the source width,
// from whole 8-bit pixels at `p` onwards (backwards when flipped). With `phase` 1 the first
// cell is the second showing of p[0]. Every load holds only pixels the cells show.
template <bool FlipX, pixel_action Zero, pixel_action NonZero>
inline void doubled_span(uint16_t* cells, const uint8_t* p, int32_t phase, int32_t n, uint16_t palette,
                         uint16_t coloured) {
    constexpr int32_t dk = FlipX ? -1 : 1;
    if (phase) {
        *cells = apply<Zero, NonZero>(*cells, *p, palette, coloured);
        ++cells;
        p += dk;
        --n;
    }
    const cells8 palette8 = cells8{} + palette;
    const cells8 coloured8 = cells8{} + coloured;
    for (; n >= 16; n -= 16, cells += 16, p += 8 * dk) {
        cells8 first, second;
        doubled16<FlipX>(p, first, second);
        apply8<Zero, NonZero>(cells, first, palette8, coloured8);
        apply8<Zero, NonZero>(cells + 8, second, palette8, coloured8);
    }
    if (n >= 8) {
        apply8<Zero, NonZero>(cells, doubled8<FlipX>(p), palette8, coloured8);
        cells += 8;
        p += 4 * dk;
        n -= 8;
    }
    for (int32_t j = 0; j < n; ++j) cells[j] = apply<Zero, NonZero>(cells[j], p[dk * (j >> 1)], palette, coloured);
}

// Where one row's pixels come from and go. Drawn pixel k (0 <= k < count) lands at
// x + k (x - k flipped), wrapping at 1024, and comes from source column c at bit
// data + offset + c x bpp, where c = k unscaled and (ix + k step) / 256 scaled.
struct row_plan {
    uint32_t offset = 0;
    int32_t ix = 0;
    int32_t x = 0;
    int32_t count = 0;
};

// `pre` and `post` are the pixels the skip byte says are missing before and after the stored
// ones. The pre-skip moves the destination; the start skip moves only the source.
template <bool Scaled, bool FlipX, int Bpp>
row_plan plan_row(const blitter_transfer& t, int32_t pre, int32_t post) {
    constexpr int32_t dx = FlipX ? -1 : 1;
    row_plan p;
    if constexpr (!Scaled) {
        p.ix = pre << 8;
        p.x = (t.x + dx * pre) & x_wrap;
    } else {
        const int32_t first = (pre << 8) / t.step_x;
        p.ix = first * t.step_x;
        p.x = (t.x + dx * first) & x_wrap;
    }
    uint32_t skipped = 0;
    const int32_t start = t.start_skip << 8;
    if (p.ix < start) {
        if constexpr (!Scaled) {
            skipped = uint32_t(t.start_skip - (p.ix >> 8)) * Bpp;
            p.ix = start;
        } else {
            // Only whole steps are skipped, so the first drawn pixel stays on the step grid.
            const int32_t gap = start - p.ix;
            const int32_t d = gap - gap % t.step_x;
            p.ix += d;
            skipped = uint32_t(d >> 8) * Bpp;
        }
    }
    const int32_t end = (t.width - std::max(t.end_skip, post)) << 8;
    if (p.ix >= end) return p;
    if constexpr (!Scaled) {
        p.count = (end - p.ix) >> 8;
        p.offset = skipped;
    } else {
        p.count = (end - p.ix + t.step_x - 1) / t.step_x;
        p.offset = skipped - uint32_t(p.ix >> 8) * Bpp;  // the source moves by whole columns crossed
    }
    return p;
}

template <bool Scaled, int Bpp>
inline uint32_t column_bit(uint32_t base, const row_plan& p, int32_t step, int32_t k) {
    if constexpr (Scaled) return base + uint32_t((p.ix + k * step) >> 8) * Bpp;
    return base + uint32_t(k) * Bpp;
}

// Calls visit(cell, k, n) for each visible stretch of a row: `n` cells from `cell` (a cell of
// the row, counted from its start), drawn pixels k .. k + n - 1 (flipped: k, k - 1, ...). The
// row is split where x wraps; within a run x is monotonic, so the clip window is one range of
// pixel indices and the pixel loops need no tests.
template <bool FlipX, typename Visit>
inline void visible_runs(const blitter_transfer& t, const row_plan& p, Visit&& visit) {
    constexpr int32_t dx = FlipX ? -1 : 1;
    int32_t x = p.x;
    for (int32_t k = 0; k < p.count;) {
        const int32_t run = std::min(p.count - k, FlipX ? x + 1 : 1024 - x);
        int32_t lo, hi;  // visible pixels k + lo .. k + hi of this run
        if constexpr (!FlipX) {
            lo = std::max(0, t.clip_left - x);
            hi = std::min(run - 1, t.clip_right - x);
        } else {
            lo = std::max(0, x - t.clip_right);
            hi = std::min(run - 1, x - t.clip_left);
        }
        if (lo <= hi) visit(FlipX ? x - hi : x + lo, FlipX ? k + hi : k + lo, hi - lo + 1);
        k += run;
        x = (x + dx * run) & x_wrap;
    }
}

// Source pixels of `n` cells in destination order, the first being drawn pixel `k`; each
// further cell is the next drawn pixel, or the one before when flipped. `Bounded` reads
// through the ROM's end test, for the rare row that reaches past it.
template <bool Scaled, bool FlipX, int Bpp, bool Bounded>
void fetch(uint16_t* px, int32_t n, rom_view rom, uint32_t base, const row_plan& p, int32_t step, int32_t k) {
    constexpr int32_t dk = FlipX ? -1 : 1;
    if constexpr (Bpp == 8 && !Bounded) {
        if ((base & 7) == 0) {  // whole bytes
            if constexpr (!Scaled) {
                const uint8_t* bytes = rom.bytes + (base >> 3);
                for (int32_t j = 0; j < n; ++j) px[j] = bytes[k + dk * j];
            } else {
                // Counted from the row's first column read: `base` itself may lie before the ROM.
                const uint8_t* bytes = rom.bytes + ((base + uint32_t(p.ix >> 8) * 8) >> 3);
                int32_t pos = (p.ix & 0xFF) + k * step;
                for (int32_t j = 0; j < n; ++j, pos += dk * step) px[j] = bytes[pos >> 8];
            }
            return;
        }
    }
    constexpr uint32_t mask = (1u << Bpp) - 1;
    for (int32_t j = 0; j < n; ++j) {
        const uint32_t bit = column_bit<Scaled, Bpp>(base, p, step, k + dk * j);
        px[j] = uint16_t((Bounded ? rom.bits(bit) : read_bits(rom.bytes, bit)) & mask);
    }
}

// Fetched source pixels of the last drawn row, kept while scaled rows repeat it.
struct row_cache {
    bool valid = false;
    uint32_t data = 0;  // the row's first stored pixel: with the transfer it fixes every pixel
    uint16_t px[max_run];
};

// One destination row; `data` is the bit address of the row's first stored pixel.
template <bool Scaled, bool FlipX, pixel_action Zero, pixel_action NonZero, int Bpp>
inline void draw_row(const blitter_transfer& t, rom_view rom, uint16_t* row, uint32_t data, const row_plan& p,
                     row_cache& cache) {
    constexpr bool reads = reads_source<Zero, NonZero>;
    const uint16_t palette = t.palette;
    const uint16_t coloured = uint16_t(t.palette | t.colour);
    const uint32_t base = data + p.offset;
    // Reads up to the last pixel's word: inside the ROM, the fetch needs no bounds test.
    const bool inside = !reads || rom.holds(column_bit<Scaled, Bpp>(base, p, t.step_x, p.count - 1));
    // At most two runs then, which together fit the cache.
    const bool cacheable = Scaled && p.count <= max_run;
    const bool cached = cacheable && cache.valid && cache.data == data;
    int32_t filled = 0;
    visible_runs<FlipX>(t, p, [&](int32_t cell, int32_t k, int32_t n) {
        const uint16_t* px = nullptr;
        if constexpr (reads) {
            if (!Scaled && !FlipX && Bpp == 8 && inside && (base & 7) == 0) {
                // The ROM's own bytes, in order.
                apply_span<Zero, NonZero>(row + cell, rom.bytes + (base >> 3) + k, n, palette, coloured);
                return;
            }
            uint16_t* buffer = cache.px + (cacheable ? filled : 0);
            if (!cached) {
                if (inside)
                    fetch<Scaled, FlipX, Bpp, false>(buffer, n, rom, base, p, t.step_x, k);
                else
                    fetch<Scaled, FlipX, Bpp, true>(buffer, n, rom, base, p, t.step_x, k);
            }
            px = buffer;
            filled += n;
        }
        apply_cells<Zero, NonZero>(row + cell, px, n, palette, coloured);
    });
    if constexpr (reads && Scaled) {
        cache.valid = cacheable;
        cache.data = data;
    }
}

// What every row of a transfer without skip bytes shares, when a row has at most two runs
// (its pixels fit one run's width): the visible runs, and for each visible cell in
// destination order where its source pixel lies from the row's first stored pixel (in bytes
// at 8 bits a pixel, else in bits). A row is then one table-driven fetch and the runs.
struct transfer_plan {
    struct run {
        int32_t cell;   // first cell from the row's start
        int32_t first;  // its first entry in `source`
        int32_t n;
        int32_t phase;  // 1: a doubled run's first cell is its pixel's second showing
    };
    std::array<run, 2> runs;
    int32_t run_count = 0;
    // Whether every run's cell j shows source[first] + ((j + phase) >> 1) (flipped: minus):
    // a row at exactly twice the source width.
    bool doubled = false;
    int32_t cells = 0;
    uint32_t last_bit = 0;  // the highest source bit read, from the row's first stored pixel
    std::array<uint32_t, max_run> source;
};

// False when a row has more pixels than one run holds (wide, scaled-up rows wrapping more than
// once); such transfers draw row by row.
template <bool Scaled, bool FlipX, int Bpp>
bool make_plan(const blitter_transfer& t, const row_plan& p, transfer_plan& plan) {
    if (p.count > max_run) return false;
    plan.last_bit = column_bit<Scaled, Bpp>(p.offset, p, t.step_x, p.count - 1);
    visible_runs<FlipX>(t, p, [&](int32_t cell, int32_t k, int32_t n) {
        plan.runs[size_t(plan.run_count++)] = {cell, plan.cells, n, 0};
        for (int32_t j = 0; j < n; ++j) {
            const uint32_t bit = column_bit<Scaled, Bpp>(p.offset, p, t.step_x, FlipX ? k - j : k + j);
            plan.source[size_t(plan.cells++)] = Bpp == 8 ? bit >> 3 : bit;
        }
    });
    if constexpr (Scaled && Bpp == 8) {
        plan.doubled = plan.run_count > 0;
        for (int32_t r = 0; r < plan.run_count; ++r) {
            transfer_plan::run& run = plan.runs[size_t(r)];
            const uint32_t* s = plan.source.data() + run.first;
            run.phase = run.n >= 2 && s[1] != s[0];
            for (int32_t j = 0; j < run.n; ++j)
                plan.doubled = plan.doubled && s[j] == s[0] + uint32_t((FlipX ? -1 : 1) * ((j + run.phase) >> 1));
        }
    }
    return true;
}

// The source pixels of a planned row whose first stored pixel is at bit `data`.
template <int Bpp, bool Bounded>
void fetch_planned(uint16_t* px, const transfer_plan& plan, rom_view rom, uint32_t data) {
    const uint32_t* source = plan.source.data();
    const int32_t n = plan.cells;
    constexpr uint32_t mask = (1u << Bpp) - 1;
    for (int32_t j = 0; j < n; ++j) {
        const uint32_t bit = data + (Bpp == 8 ? source[j] << 3 : source[j]);
        px[j] = uint16_t((Bounded ? rom.bits(bit) : read_bits(rom.bytes, bit)) & mask);
    }
}

template <bool Scaled, bool FlipX, pixel_action Zero, pixel_action NonZero, int Bpp>
inline void draw_planned_row(const blitter_transfer& t, rom_view rom, uint16_t* row, uint32_t data,
                             const transfer_plan& plan, row_cache& cache) {
    const uint16_t palette = t.palette;
    const uint16_t coloured = uint16_t(t.palette | t.colour);
    const uint16_t* px = nullptr;
    if constexpr (reads_source<Zero, NonZero>) {
        // Whole bytes read only up to the byte after the last one, which the image is always
        // followed by; other rows read a 16-bit word a pixel.
        const bool whole_bytes = Bpp == 8 && (data & 7) == 0;
        const auto inside = [&] {
            return whole_bytes ? (data >> 3) + size_t(plan.last_bit >> 3) < rom.size : rom.holds(data + plan.last_bit);
        };
        if (!Scaled && !FlipX && whole_bytes && inside()) {
            // Each run's source is the ROM's own bytes, in order.
            for (int32_t r = 0; r < plan.run_count; ++r) {
                const transfer_plan::run& run = plan.runs[size_t(r)];
                apply_span<Zero, NonZero>(row + run.cell, rom.bytes + (data >> 3) + plan.source[size_t(run.first)],
                                          run.n, palette, coloured);
            }
            return;
        }
        if (Scaled && plan.doubled && whole_bytes && inside()) {
            // Read again rather than kept: as cheap as the copy, and no gather.
            for (int32_t r = 0; r < plan.run_count; ++r) {
                const transfer_plan::run& run = plan.runs[size_t(r)];
                doubled_span<FlipX, Zero, NonZero>(row + run.cell,
                                                   rom.bytes + (data >> 3) + plan.source[size_t(run.first)],
                                                   run.phase, run.n, palette, coloured);
            }
            return;
        }
        // A scaled row repeating the last row's source row has its pixels fetched already.
        if (!(Scaled && cache.valid && cache.data == data)) {
            cache.valid = true;
            cache.data = data;
            const bool within = inside();
            if (whole_bytes && within) {
                for (int32_t r = 0; r < plan.run_count; ++r) {
                    const transfer_plan::run& run = plan.runs[size_t(r)];
                    gather_span<Zero, NonZero>(row + run.cell, rom.bytes + (data >> 3), plan.source.data() + run.first,
                                               cache.px + run.first, run.n, palette, coloured);
                }
                return;
            }
            if (within)
                fetch_planned<Bpp, false>(cache.px, plan, rom, data);
            else
                fetch_planned<Bpp, true>(cache.px, plan, rom, data);
        }
        px = cache.px;
    }
    for (int32_t r = 0; r < plan.run_count; ++r) {
        const transfer_plan::run& run = plan.runs[size_t(r)];
        apply_cells<Zero, NonZero>(row + run.cell, px ? px + run.first : nullptr, run.n, palette, coloured);
    }
}

// Pixels stored for a skip-coded row: what the skip byte leaves of the width.
inline uint32_t stored_pixels(int32_t width, int32_t pre, int32_t post) {
    return uint32_t(std::max(0, width - pre - post));
}

template <bool SkipCoded, bool Scaled, bool FlipX, pixel_action Zero, pixel_action NonZero, int Bpp>
void draw(const blitter_transfer& t, const uint8_t* rom_bytes, size_t rom_size, uint16_t* vram) {
    if (t.height == 0) return;
    const rom_view rom{rom_bytes, rom_size};
    const int32_t dy = t.flip_y ? -1 : 1;
    int32_t y = t.y;
    uint32_t row = t.source;  // bit address of the current source row (its skip byte if coded)
    int32_t rows_left = t.height;
    int32_t iy = 0;
    const int32_t iy_end = t.height << 8;
    // Rows without skip bytes are all laid out alike.
    const row_plan plain = SkipCoded ? row_plan{} : plan_row<Scaled, FlipX, Bpp>(t, 0, 0);
    transfer_plan plan;
    const bool planned = !SkipCoded && plain.count > 0 && make_plan<Scaled, FlipX, Bpp>(t, plain, plan);
    row_cache cache;

    for (;;) {
        int32_t pre = 0;
        int32_t post = 0;
        uint32_t data = row;
        if constexpr (SkipCoded) {
            const uint32_t skip = rom.bits(row) & 0xFF;
            pre = int32_t(skip & 0xF) << t.pre_shift;
            post = int32_t(skip >> 4) << t.post_shift;
            data = row + 8;
        }
        if (planned) {
            if (y >= t.clip_top && y <= t.clip_bottom)
                draw_planned_row<Scaled, FlipX, Zero, NonZero, Bpp>(t, rom, vram + y * row_cells, data, plan, cache);
        } else if (y >= t.clip_top && y <= t.clip_bottom) {
            const row_plan p = SkipCoded ? plan_row<Scaled, FlipX, Bpp>(t, pre, post) : plain;
            if (p.count > 0)
                draw_row<Scaled, FlipX, Zero, NonZero, Bpp>(t, rom, vram + y * row_cells, data, p, cache);
        }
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
                        const uint32_t skip = rom.bits(row) & 0xFF;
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

void draw_nothing(const blitter_transfer&, const uint8_t*, size_t, uint16_t*) {}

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
