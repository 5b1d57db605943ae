// Single-pixel graphics instructions (PIXT, DRAV, LINE), the window and XY helpers (CPW,
// CVXYL) and the pixel-processing state they share with PIXBLT and FILL (pixblt.cpp).
//
// Pixel addresses are bit addresses whose low bits below the pixel size are ignored. Every
// pixel written goes through the pixel-processing operation, transparency and the plane
// mask; pixels read from memory come back with the protected planes as 0. The plane mask
// applies to pixel instructions only, never to MOVE and MOVB. Window checking applies to
// writes at XY addresses only. In hit detection (W=1) no pixel instruction draws anything: the
// program uses it to ask whether a shape would touch the window (V and WV say so).
#include <bit>

#include "cores/tms34010/memory.h"
#include "cores/tms34010/operands.h"
#include "cores/tms34010/ops.h"

using namespace tms34010;

namespace {

inline void set_v(uint32_t& st, bool v) { st = (st & ~st_v) | (v ? st_v : 0); }
inline uint32_t pixel_mask(const pixel_setup& px) { return px.size >= 16 ? 0xFFFFu : (1u << px.size) - 1; }
// XY addition: the halves add separately, without carries between them.
inline uint32_t add_xy(uint32_t a, uint32_t b) { return make_xy(x_of(a) + x_of(b), y_of(a) + y_of(b)); }

}  // namespace

#define RS d.regs_.r[rs_index(op)]
#define RD d.regs_.r[rd_index(op)]

pixel_setup tms34010_device::pixel_state() const {
    pixel_setup px;
    px.size = pixel_size_of(regs_.io[PSIZE]);
    px.shift = std::countr_zero(unsigned(px.size));
    px.plane_mask = regs_.io[PMASK];
    uint16_t control = regs_.io[CONTROL];
    px.transparent = control & control_t;
    px.window = window_mode((control >> control_w_shift) & 3);
    int ppop = (control >> control_ppop_shift) & 31;
    px.op = pixel_operation(ppop);
    px.replaces = px.op == pixel_operation(0);
    px.reads_dest = operation_reads_dest(ppop);
    return px;
}

uint32_t tms34010_device::xy_to_linear(uint32_t xy, uint16_t conv, int pixel_shift) const {
    return regs_.r[16 + OFFSET] + (uint32_t(y_of(xy)) << (~conv & 31)) + (uint32_t(x_of(xy)) << pixel_shift);
}

bool tms34010_device::in_window(uint32_t xy) const {
    uint32_t start = regs_.r[16 + WSTART], end = regs_.r[16 + WEND];
    int32_t x = x_of(xy), y = y_of(xy);
    return x >= x_of(start) && x <= x_of(end) && y >= y_of(start) && y <= y_of(end);
}

window_verdict tms34010_device::window_check(uint32_t xy, const pixel_setup& px) {
    if (px.window == window_off) return window_verdict::draw;
    const bool inside = in_window(xy);
    const bool violation = px.window == window_hit ? inside : !inside;
    set_v(regs_.st, violation);
    if (violation && px.window != window_clip) {
        set_window_violation();
        return window_verdict::violation;
    }
    return violation || px.window == window_hit ? window_verdict::skip : window_verdict::draw;
}

uint32_t tms34010_device::read_pixel(uint32_t bit_address, const pixel_setup& px) {
    if (shiftreg_mode_) [[unlikely]] {  // the read cycle loads the shift register instead
        if (to_shiftreg_cb_) to_shiftreg_cb_(bit_address & ~15u, shiftreg_);
        return 0;
    }
    uint32_t shift = bit_address & 15 & ~uint32_t(px.size - 1);
    return (uint32_t(read_word(bit_address) & ~px.plane_mask) >> shift) & pixel_mask(px);
}

namespace {

// The value's low pixel-size bits placed at the pixel's position in its word.
struct placed_pixel {
    uint32_t word;
    uint16_t source;
    uint16_t lanes;
};
inline placed_pixel place(uint32_t bit_address, uint32_t value, const pixel_setup& px) {
    uint32_t shift = bit_address & 15 & ~uint32_t(px.size - 1);
    uint32_t mask = pixel_mask(px);
    return {bit_address & ~15u, uint16_t((value & mask) << shift), uint16_t(mask << shift)};
}

}  // namespace

// --- PIXT ---------------------------------------------------------------------------------

void tms34010_ops::pixt_rs_ird(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    placed_pixel p = place(RD, RS, px);
    d.write_pixels(p.word, p.source, p.lanes, px);
}

void tms34010_ops::pixt_rs_irdxy(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    if (d.window_check(RD, px) != window_verdict::draw) return;
    placed_pixel p = place(d.xy_to_linear(RD, d.regs_.io[CONVDP], px.shift), RS, px);
    d.write_pixels(p.word, p.source, p.lanes, px);
}

void tms34010_ops::pixt_irs_rd(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    RD = d.read_pixel(RS, px);
}

void tms34010_ops::pixt_irsxy_rd(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    RD = d.read_pixel(d.xy_to_linear(RS, d.regs_.io[CONVSP], px.shift), px);
}

void tms34010_ops::pixt_irs_ird(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    placed_pixel p = place(RD, d.read_pixel(RS, px), px);
    d.write_pixels(p.word, p.source, p.lanes, px);
}

void tms34010_ops::pixt_irsxy_irdxy(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    uint32_t value = d.read_pixel(d.xy_to_linear(RS, d.regs_.io[CONVSP], px.shift), px);
    if (d.window_check(RD, px) != window_verdict::draw) return;
    placed_pixel p = place(d.xy_to_linear(RD, d.regs_.io[CONVDP], px.shift), value, px);
    d.write_pixels(p.word, p.source, p.lanes, px);
}

// --- DRAV: draw COLOR1 at the XY address in Rd, then add Rs to it -------------------------
// The step is made whether or not the window let the pixel through, so a loop of DRAVs
// keeps its place along the path.

void tms34010_ops::drav_rs_rd(tms34010_device& d, uint16_t op) {
    pixel_setup px = d.pixel_state();
    if (d.window_check(RD, px) == window_verdict::draw) {
        uint32_t address = d.xy_to_linear(RD, d.regs_.io[CONVDP], px.shift) & ~uint32_t(px.size - 1);
        placed_pixel p = place(address, 0, px);
        d.write_pixels(p.word, uint16_t(d.regs_.b(COLOR1)), p.lanes, px);
    }
    RD = add_xy(RD, RS);
}

// --- LINE: Bresenham's algorithm with its set-up done by the program ----------------------
//
// DADDR the XY start, DYDX b:a (Y half b, X half a, a >= b, the larger and smaller of the
// distances), SADDR the decision variable d (2b - a to begin with), COUNT the pixels (a + 1),
// INC1 the diagonal step and INC2 the straight step (XY), COLOR1 the colour. Each pixel is
// drawn at DADDR; then if d >= 0 (LINE 0) or d > 0 (LINE 1) DADDR moves by INC1 and d by
// 2b - 2a, else DADDR moves by INC2 and d by 2b. The two variants choose differently on ties
// so that a line drawn in either direction covers the same pixels.
//
// The registers carry all of the line's state, so the instruction gives way when the
// cycle budget is spent simply by stepping the program counter back onto itself. A window
// violation (W=1: a pixel inside, W=2: a pixel outside) ends the line at the offending pixel,
// leaving DADDR and COUNT there; under W=1 the pixels before it are not drawn either.
// Cycles: the set-up from the decode table and 4 per pixel.
void tms34010_ops::line(tms34010_device& d, uint16_t op) {
    const bool strict = (op >> 7) & 1;
    const pixel_setup px = d.pixel_state();
    uint32_t& daddr = d.regs_.b(DADDR);
    uint32_t& count = d.regs_.b(COUNT);
    const int32_t a = int32_t(d.regs_.b(DYDX) & 0xFFFF);
    const int32_t b = int32_t(d.regs_.b(DYDX) >> 16);
    const uint32_t inc1 = d.regs_.b(INC1), inc2 = d.regs_.b(INC2);
    const uint16_t color = uint16_t(d.regs_.b(COLOR1));
    const uint16_t convdp = d.regs_.io[CONVDP];
    int32_t decision = int32_t(d.regs_.b(SADDR));
    while (int32_t(count) > 0) {
        const window_verdict verdict = d.window_check(daddr, px);
        if (verdict == window_verdict::violation) break;
        if (verdict == window_verdict::draw) {
            uint32_t address = d.xy_to_linear(daddr, convdp, px.shift) & ~uint32_t(px.size - 1);
            placed_pixel p = place(address, 0, px);
            d.write_pixels(p.word, color, p.lanes, px);
        }
        --count;
        if (strict ? decision > 0 : decision >= 0) {
            daddr = add_xy(daddr, inc1);
            decision += 2 * b - 2 * a;
        } else {
            daddr = add_xy(daddr, inc2);
            decision += 2 * b;
        }
        d.icount_ -= 4;
        if (d.icount_ <= 0 && int32_t(count) > 0) {
            d.regs_.pc -= 16;
            break;
        }
    }
    d.regs_.b(SADDR) = uint32_t(decision);
}

// --- Window and address helpers -----------------------------------------------------------

// CPW: Rd gets the point's outcode against the window: bit 5 X < WSTART.X, bit 6 X > WEND.X,
// bit 7 Y < WSTART.Y, bit 8 Y > WEND.Y, everything else 0; V is set when it lies outside.
void tms34010_ops::cpw_rs_rd(tms34010_device& d, uint16_t op) {
    uint32_t point = RS, start = d.regs_.b(WSTART), end = d.regs_.b(WEND);
    uint32_t code = 0;
    if (x_of(point) < x_of(start)) code |= 1u << 5;
    if (x_of(point) > x_of(end)) code |= 1u << 6;
    if (y_of(point) < y_of(start)) code |= 1u << 7;
    if (y_of(point) > y_of(end)) code |= 1u << 8;
    RD = code;
    set_v(d.regs_.st, code != 0);
}

// CVXYL: the linear address of an XY address on the destination's pitch.
void tms34010_ops::cvxyl_rs_rd(tms34010_device& d, uint16_t op) {
    RD = d.xy_to_linear(RS, d.regs_.io[CONVDP], d.pixel_state().shift);
}
