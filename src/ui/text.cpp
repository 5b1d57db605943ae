/*
 * Renders byte strings with the 8 x 8 font by filling one scale-sized square for each set font
 * bit, clipping every square to the canvas in 64-bit arithmetic. Both draw_text and the wrapping
 * path go through draw_cells, which skips whole cells outside the canvas before draw_glyph and
 * fill_block touch any pixels. Wrapping cuts the text with next_wrapped_line, using a per-line
 * byte count that wrap_chars_per_line works out once per call; the paragraph and overlay helpers
 * fix position and spacing and advance the caller's y.
 */
#include "ui/text.h"

#include <algorithm>
#include <utility>

#include "ui/font8x8.h"

namespace {

// Opaque black, used for the shadow in draw_text and draw_wrapped.
constexpr uint32_t shadow_colour = rgb(0, 0, 0);

// Fills the scale x scale block of one font bit. Positions are 64-bit: a large scale or a
// position near the edge of the 32-bit range must clip, not overflow.
void fill_block(Canvas& canvas, int64_t x, int64_t y, int64_t scale, uint32_t colour) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + scale, canvas.width());
    const int64_t y1 = std::min<int64_t>(y + scale, canvas.height());
    for (int64_t row = y0; row < y1; ++row) {
        uint32_t* line = canvas.data() + size_t(row) * size_t(canvas.width());
        // Taking the larger of x0 and x1 makes the range empty when the block lies wholly left or
        // right of the canvas; for example, x = -20 at scale 4 gives x0 = 0 and x1 = -16, so
        // nothing is written.
        std::fill(line + x0, line + std::max(x0, x1), colour);
    }
}

void draw_glyph(Canvas& canvas, int64_t x, int64_t y, const glyph_rows& glyph, uint32_t colour,
                int64_t scale) {
    for (int64_t r = 0; r < 8; ++r) {
        const uint8_t bits = glyph[size_t(r)];
        for (int64_t k = 0; k < 8; ++k) {
            // Bit k is column k from the left, so the lowest bit is the leftmost pixel, and glyph
            // row r lies r scale steps down.
            if (bits & (1u << k)) fill_block(canvas, x + k * scale, y + r * scale, scale, colour);
        }
    }
}

void draw_cells(Canvas& canvas, int64_t x, int64_t y, std::string_view text, uint32_t colour,
                int64_t scale) {
    const int64_t cell = 8 * scale;
    // Rows entirely above or below the canvas draw nothing.
    if (y + cell <= 0 || y >= canvas.height()) return;
    for (const char c : text) {
        if (x >= canvas.width()) break; // every further cell lies right of the canvas too
        // Cells wholly left of the canvas are skipped but still move x on by one cell.
        if (x + cell > 0) draw_glyph(canvas, x, y, glyph_for(uint8_t(c)), colour, scale);
        x += cell;
    }
}

} // namespace

int32_t text_width(std::string_view text, int32_t scale) {
    return 8 * scale * int32_t(text.size());
}

int32_t centred_x(const Canvas& canvas, std::string_view text, int32_t scale) {
    // Example: on a 400-wide canvas, a 5-byte text at scale 1 starts at 200 - 20 = 180.
    return canvas.width() / 2 - text_width(text, scale) / 2;
}

void draw_text(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour,
               int32_t scale, bool shadow) {
    if (scale < 1) return;
    // The shadow is drawn first so the main text covers it, and its offset is added in 64 bits.
    if (shadow) draw_cells(canvas, int64_t(x) + scale, int64_t(y) + scale, text, shadow_colour, scale);
    draw_cells(canvas, x, y, text, colour, scale);
}

int32_t wrap_chars_per_line(int32_t canvas_width, int32_t x) {
    const int64_t room = int64_t(canvas_width) - x;
    // Below 18 pixels the formula gives 1 or less (room 17: 15 >> 3 = 1; room 9: 7 >> 3 = 0), so
    // returning 1 here keeps at least one byte per line.
    if (room <= 17) return 1;
    return int32_t(std::min<int64_t>((room - 2) >> 3, INT32_MAX));
}

std::string_view next_wrapped_line(std::string_view& rest, int32_t chars_per_line) {
    const size_t n = size_t(std::max(chars_per_line, 1));
    if (rest.size() <= n) return std::exchange(rest, {});

    // Index n exists here, so a space just after a full line counts as a break.
    size_t cut = n;
    // Stopping at index 1 keeps the line non-empty, which draw_wrapped relies on to make progress.
    // Example: "hello world" with n = 8 finds the space at 5, returns "hello" and leaves "world"
    // once the spaces are dropped.
    for (size_t p = n; p >= 1; --p) {
        if (rest[p] == ' ') {
            cut = p;
            break;
        }
    }
    const std::string_view line = rest.substr(0, cut);
    rest.remove_prefix(cut);
    const size_t first_kept = rest.find_first_not_of(' ');
    rest.remove_prefix(first_kept == std::string_view::npos ? rest.size() : first_kept);
    return line;
}

int32_t draw_wrapped(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour,
                     int32_t line_height, bool shadow) {
    const int32_t n = wrap_chars_per_line(canvas.width(), x);
    std::string_view rest = text;
    // Each call removes at least one byte from rest, so this loop ends.
    while (!rest.empty()) {
        const std::string_view line = next_wrapped_line(rest, n);
        if (shadow) draw_cells(canvas, int64_t(x) + 1, int64_t(y) + 1, line, shadow_colour, 1);
        draw_cells(canvas, x, y, line, colour, 1);
        y += line_height;
    }
    return y;
}

void draw_paragraph(Canvas& canvas, int32_t& y, std::string_view text, uint32_t colour) {
    y = draw_wrapped(canvas, 16, y, text, colour, 12, true);
}

void overlay_line(Canvas& canvas, int32_t& y, std::string_view text, uint32_t colour) {
    if (!text.empty()) draw_text(canvas, 8, y, text, colour, 1, true);
    y += 11;
}
