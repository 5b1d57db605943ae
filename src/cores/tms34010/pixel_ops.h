// The TMS34010's pixel-processing hardware, as the graphics instructions see it: pixel size
// (PSIZE), plane mask (PMASK), the pixel-processing operation, transparency and window mode
// (CONTROL), and the B-file registers that hold the implied operands.
//
// Pixels are processed a 16-bit memory word at a time: the source pixels that land in one
// destination word are gathered into a word, combined with the destination word by the
// selected operation, and written back through a lane mask that leaves out pixels outside
// the array, transparent pixels and protected planes.
#pragma once

#include <cstdint>

namespace tms34010 {

// B-file registers with a fixed meaning for the graphics instructions.
enum b_register : uint8_t {
    SADDR = 0, SPTCH, DADDR, DPTCH, OFFSET, WSTART, WEND, DYDX, COLOR0, COLOR1, COUNT, INC1, INC2, PATTRN, TEMP
};

// CONTROL register fields.
constexpr uint16_t control_t = 1u << 5;    // transparency: result pixels of 0 are not written
constexpr int control_w_shift = 6;         // W, bits 6-7: window mode
constexpr uint16_t control_pbh = 1u << 8;  // PIXBLT right to left
constexpr uint16_t control_pbv = 1u << 9;  // PIXBLT bottom to top
constexpr int control_ppop_shift = 10;     // PPOP, bits 10-14: pixel-processing operation

// Window modes: what happens to pixels in or out of the window WSTART..WEND.
enum window_mode : uint8_t {
    window_off = 0,    // no checking
    window_hit = 1,    // hit detection: nothing is drawn; a write inside the window is a violation
    window_miss = 2,   // a write outside the window is a violation and is not done
    window_clip = 3,   // writes outside the window are silently left out
};

// What the window mode makes of one pixel write. A violation requests the window-violation
// interrupt and ends a LINE; a skipped pixel is just not drawn.
enum class window_verdict : uint8_t { draw, skip, violation };

// One pixel-processing operation over a whole word: s and d hold pixels of `size` bits at
// the same positions; the result holds the combined pixels.
using word_op = uint16_t (*)(uint16_t s, uint16_t d, int size);

// The pixel-processing state of one instruction, resolved when it starts.
struct pixel_setup {
    int size = 16;              // bits per pixel: 1, 2, 4, 8 or 16
    int shift = 4;              // log2(size)
    uint16_t plane_mask = 0;    // PMASK: a 1 protects that bit of every pixel
    bool transparent = false;   // CONTROL T
    bool reads_dest = false;    // the operation needs the destination pixels
    window_mode window = window_off;
    word_op op = nullptr;
    bool replaces = false;      // the operation is replace: the result is the source

    // Writes `s` into the `lanes` of `d`, returning the bits to write (the result) and
    // narrowing `lanes` to the bits that really change hands (transparency and plane mask).
    uint16_t combine(uint16_t s, uint16_t d, uint16_t& lanes) const;
};

// For every pixel of `word` that is not 0, all its bits set. Small pixels have their bits
// folded into their lowest bit, which then fills the pixel.
inline uint16_t nonzero_pixels(uint16_t word, int size) {
    uint32_t any = word;
    switch (size) {
        case 1: return word;
        case 2: any |= any >> 1; return uint16_t((any & 0x5555) * 0x3);
        case 4: any |= any >> 1; any |= any >> 2; return uint16_t((any & 0x1111) * 0xF);
        case 8: return uint16_t(((word & 0x00FF) ? 0x00FF : 0) | ((word & 0xFF00) ? 0xFF00 : 0));
        default: return word ? 0xFFFF : 0;
    }
}

inline uint16_t pixel_setup::combine(uint16_t s, uint16_t d, uint16_t& lanes) const {
    const uint16_t result = replaces ? s : op(s, d, size);
    if (transparent) lanes &= nonzero_pixels(result, size);
    lanes &= uint16_t(~plane_mask);
    return result;
}

// What a pixel write comes to in its memory word: the word's new bits under `mask`, as the
// processor's cycle writes them. Whole-byte lanes are written as they are; other lanes are
// merged into the old word and the whole word is written back. A mask of 0 writes nothing.
struct word_write {
    uint16_t data;
    uint16_t mask;
};
inline bool whole_byte_lanes(uint16_t lanes) { return lanes == 0xFFFF || lanes == 0x00FF || lanes == 0xFF00; }
// `read_old` gives the destination word; it is called only when the operation needs the
// destination or the word has to be merged, as the processor reads it only then.
template <typename ReadOld>
inline word_write pixel_word(const pixel_setup& px, uint16_t source, uint16_t lanes, ReadOld read_old) {
    uint16_t old = px.reads_dest ? read_old() : 0;
    const uint16_t result = px.combine(source, uint16_t(old & ~px.plane_mask), lanes);
    if (lanes == 0) return {0, 0};
    if (whole_byte_lanes(lanes)) return {result, lanes};
    if (!px.reads_dest) old = read_old();
    return {uint16_t((old & ~lanes) | (result & lanes)), 0xFFFF};
}

// PSIZE as a pixel size: 1, 2, 4, 8 or 16. Other values are not defined by the chip; they
// are taken as the largest valid size below them (0 as 1).
int pixel_size_of(uint16_t psize);
// The operation for a PPOP value; the reserved codes (22-31) act as replace.
word_op pixel_operation(int ppop);
bool operation_reads_dest(int ppop);
// The pixel mask of `bits` expanded: bit j of `bits` set gives pixel j all ones.
uint16_t expand_bits(uint16_t bits, int size);

// XY addresses hold Y in the upper and X in the lower half, both signed.
inline int32_t x_of(uint32_t xy) { return int16_t(xy & 0xFFFF); }
inline int32_t y_of(uint32_t xy) { return int16_t(xy >> 16); }
inline uint32_t make_xy(int32_t x, int32_t y) { return (uint32_t(uint16_t(y)) << 16) | uint16_t(x); }

}  // namespace tms34010
