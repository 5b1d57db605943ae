// PIXBLT and FILL: rectangular pixel arrays, drawn row by row, a memory word at a time.
//
// Forms (opcode bits 5-7): PIXBLT L,L; L,XY; XY,L; XY,XY; B,L; B,XY; FILL L; FILL XY.
// Implied operands: SADDR/SPTCH the source, DADDR/DPTCH the destination, DYDX the size
// (rows in the upper half, pixels per row in the lower), COLOR0/COLOR1 the colours of the
// binary expand (B forms) and COLOR1 the colour of FILL, OFFSET/CONVSP/CONVDP for XY
// addresses, WSTART/WEND the window.
//
// Window (XY destinations only): W=1 draws nothing and, when the array meets the window,
// requests WV, sets V and leaves the intersection in DADDR and DYDX; W=2 draws nothing and
// requests WV with V set when any part of the array lies outside the window; W=3 clips the
// array to the window, moving DADDR, DYDX and SADDR to the part drawn, and sets V when
// anything was clipped.
//
// Direction: the L,L and XY,XY forms honour PBH (each row right to left) and PBV (bottom row
// first), so that overlapping moves copy correctly. SADDR and DADDR always name the upper
// left corner of the arrays; the transfer starts from the corner the directions call for
// (corner adjust).
//
// Interruption: after each row the instruction gives way when the cycle budget is spent
// (which is also how the framework stops a processor whose interrupt line just changed).
// It then leaves SADDR and DADDR at the next row, the rows still to do in COUNT (B10),
// sets PBX in ST and steps the program counter back onto itself, so an interrupt taken now
// returns (RETI restores ST with PBX) into the same instruction, which sees PBX and carries
// on. On completion SADDR and DADDR are one row past the last row drawn (in the direction
// of the transfer), COUNT is 0 and PBX is clear; DYDX is unchanged except by clipping.
//
// Cycles: the manual's formulas depend on alignment and memory timing; this charges the
// decode table's set-up cost, 2 per destination word written, 2 more when it has to be
// read first, 2 per source word read and 3 per row: close to the manual's figures for
// word-aligned arrays.
#include <algorithm>

#include "cores/tms34010/memory.h"
#include "cores/tms34010/ops.h"
#include "cores/tms34010/pixel_rows.h"

using namespace tms34010;

namespace {

struct array_form {
    source_kind source;
    bool src_xy;
    bool dst_xy;
    bool directional;
};

constexpr array_form forms[8] = {
    {source_pixels, false, false, true},  {source_pixels, false, true, false},
    {source_pixels, true, false, false},  {source_pixels, true, true, true},
    {source_binary, false, false, false}, {source_binary, false, true, false},
    {source_colour, false, false, false}, {source_colour, false, true, false},
};

constexpr int cycles_per_word = 2;
constexpr int cycles_per_row = 3;

inline void set_v(uint32_t& st, bool v) { st = (st & ~st_v) | (v ? st_v : 0); }

}  // namespace

uint16_t tms34010_device::read_bits16(uint32_t bit_address) {
    uint32_t shift = bit_address & 15;
    uint32_t low = read_word(bit_address);
    if (shift == 0) return uint16_t(low);
    return uint16_t((low | (uint32_t(read_word(bit_address + 16)) << 16)) >> shift);
}

void tms34010_device::write_pixels(uint32_t word_address, uint16_t source, uint16_t lanes, const pixel_setup& px) {
    if (shiftreg_mode_) [[unlikely]] {
        if (from_shiftreg_cb_) from_shiftreg_cb_(word_address & ~15u, shiftreg_);
        return;
    }
    const word_write w = pixel_word(px, source, lanes, [&] { return read_word(word_address); });
    if (w.mask) write_word(word_address, w.data, w.mask);
}

// One row of `width` pixels starting at bit address `dst`; `src` is the bit address of the
// source pixel (or bit, for binary sources) that lands on `dst`. A row the block path cannot
// take goes word by word, in the direction of the transfer.
template <int source_kind>
void tms34010_device::array_row(const pixel_setup& px, uint32_t dst, uint32_t src, uint32_t width,
                                bool right_to_left) {
    const array_row_span row(dst, src, width, px.shift);
    const int per_word = 16 >> px.shift;
    const row_colours colours{uint16_t(regs_.b(COLOR0)), uint16_t(regs_.b(COLOR1)),
                              uint16_t(per_word >= 16 ? 0xFFFF : (1u << per_word) - 1)};
    if (!array_row_block<source_kind>(px, row, colours)) {
        for (uint32_t i = 0; i < row.words; ++i) {
            const uint32_t word = right_to_left ? row.last - 16 * i : row.first + 16 * i;
            const uint16_t source = source_word<source_kind>(px, row, colours, word,
                                                             [this](uint32_t at) { return read_bits16(at); });
            write_pixels(word, source, row.lanes(word), px);
        }
    }
    int32_t cost = int32_t(row.words) * cycles_per_word * (px.reads_dest ? 2 : 1);
    if constexpr (source_kind != source_colour) cost += int32_t(row.words) * cycles_per_word;
    icount_ -= cost + cycles_per_row;
}

// With DPYCTL SRT set every memory cycle is a shift-register transfer instead: the source
// row's read loads the shift register and the destination row's write stores it, so a
// PIXBLT copies whole video-memory rows and a FILL repeats the register's row. One transfer
// is made per array row (the chip makes one per memory cycle, all to the same video-memory
// row when the array row lies within one).
void tms34010_device::row_transfer(const uint32_t* src, uint32_t dst) {
    if (src && to_shiftreg_cb_) to_shiftreg_cb_(*src & ~15u, shiftreg_);
    if (from_shiftreg_cb_) from_shiftreg_cb_(dst & ~15u, shiftreg_);
    icount_ -= 2 * cycles_per_word + cycles_per_row;
}

void tms34010_device::pixel_array(uint16_t op) {
    const array_form& form = forms[(op >> 5) & 7];
    const pixel_setup px = pixel_state();
    const uint16_t control = regs_.io[CONTROL];
    const bool right_to_left = form.directional && (control & control_pbh);
    const bool bottom_up = form.directional && (control & control_pbv);
    const int src_shift = form.source == source_binary ? 0 : px.shift;
    const int32_t src_pitch = form.src_xy ? int32_t(1u << (~regs_.io[CONVSP] & 31)) : int32_t(regs_.b(SPTCH));
    const int32_t dst_pitch = form.dst_xy ? int32_t(1u << (~regs_.io[CONVDP] & 31)) : int32_t(regs_.b(DPTCH));
    uint32_t& saddr = regs_.b(SADDR);
    uint32_t& daddr = regs_.b(DADDR);
    uint32_t& dydx = regs_.b(DYDX);

    // Moves an address by a number of rows (or pixels) in its own kind of address.
    auto move_rows = [](uint32_t address, bool xy, int32_t rows, int32_t pitch) {
        return xy ? make_xy(x_of(address), y_of(address) + rows) : address + uint32_t(rows) * uint32_t(pitch);
    };
    auto move_pixels = [&](uint32_t address, bool xy, int32_t pixels) {
        return xy ? make_xy(x_of(address) + pixels, y_of(address)) : address + (uint32_t(pixels) << src_shift);
    };

    if (!(regs_.st & st_p)) {
        uint32_t width = dydx & 0xFFFF, rows = dydx >> 16;
        if (width == 0 || rows == 0) return;
        if (form.dst_xy && px.window != window_off) {
            int32_t x0 = x_of(daddr), y0 = y_of(daddr);
            int32_t x1 = x0 + int32_t(width) - 1, y1 = y0 + int32_t(rows) - 1;
            uint32_t start = regs_.b(WSTART), end = regs_.b(WEND);
            int32_t ix0 = std::max(x0, x_of(start)), iy0 = std::max(y0, y_of(start));
            int32_t ix1 = std::min(x1, x_of(end)), iy1 = std::min(y1, y_of(end));
            bool meets = ix0 <= ix1 && iy0 <= iy1;
            bool inside = meets && ix0 == x0 && iy0 == y0 && ix1 == x1 && iy1 == y1;
            if (px.window == window_hit) {
                set_v(regs_.st, meets);
                if (meets) {
                    set_window_violation();
                    daddr = make_xy(ix0, iy0);
                    dydx = make_xy(ix1 - ix0 + 1, iy1 - iy0 + 1);
                }
                return;
            }
            set_v(regs_.st, !inside);
            if (px.window == window_miss) {
                if (!inside) {
                    set_window_violation();
                    return;
                }
            } else {
                if (!meets) return;
                if (form.source != source_colour) {
                    saddr = move_pixels(saddr, form.src_xy, ix0 - x0);
                    saddr = move_rows(saddr, form.src_xy, iy0 - y0, src_pitch);
                }
                daddr = make_xy(ix0, iy0);
                dydx = make_xy(ix1 - ix0 + 1, iy1 - iy0 + 1);
                rows = uint32_t(iy1 - iy0 + 1);
            }
        }
        if (bottom_up) {
            saddr = move_rows(saddr, form.src_xy, int32_t(rows) - 1, src_pitch);
            daddr = move_rows(daddr, form.dst_xy, int32_t(rows) - 1, dst_pitch);
        }
        regs_.b(COUNT) = rows;
    }

    const uint32_t width = dydx & 0xFFFF;
    const uint32_t rows = regs_.b(COUNT);
    const uint32_t align = ~uint32_t(px.size - 1);
    uint32_t src = form.src_xy ? xy_to_linear(saddr, regs_.io[CONVSP], px.shift) : saddr;
    uint32_t dst = (form.dst_xy ? xy_to_linear(daddr, regs_.io[CONVDP], px.shift) : daddr) & align;
    if (form.source == source_pixels) src &= align;
    const int32_t direction = bottom_up ? -1 : 1;
    const uint32_t src_step = uint32_t(direction) * uint32_t(src_pitch);
    const uint32_t dst_step = uint32_t(direction) * uint32_t(dst_pitch);

    uint32_t done = 0;
    while (done < rows) {
        if (shiftreg_mode_) [[unlikely]]
            row_transfer(form.source == source_colour ? nullptr : &src, dst);
        else if (form.source == source_colour)
            array_row<source_colour>(px, dst, src, width, right_to_left);
        else if (form.source == source_pixels)
            array_row<source_pixels>(px, dst, src, width, right_to_left);
        else
            array_row<source_binary>(px, dst, src, width, right_to_left);
        ++done;
        src += src_step;
        dst += dst_step;
        if (icount_ <= 0 && done < rows) break;
    }

    if (form.source != source_colour) saddr = move_rows(saddr, form.src_xy, direction * int32_t(done), src_pitch);
    daddr = move_rows(daddr, form.dst_xy, direction * int32_t(done), dst_pitch);
    regs_.b(COUNT) = rows - done;
    if (done < rows) {
        regs_.st |= st_p;
        regs_.pc -= 16;
    } else {
        regs_.st &= ~st_p;
    }
}

#define ARRAY_HANDLER(handler) \
    void tms34010_ops::handler(tms34010_device& d, uint16_t op) { d.pixel_array(op); }
ARRAY_HANDLER(pixblt_l_l)
ARRAY_HANDLER(pixblt_l_xy)
ARRAY_HANDLER(pixblt_xy_l)
ARRAY_HANDLER(pixblt_xy_xy)
ARRAY_HANDLER(pixblt_b_l)
ARRAY_HANDLER(pixblt_b_xy)
ARRAY_HANDLER(fill_l)
ARRAY_HANDLER(fill_xy)
#undef ARRAY_HANDLER
