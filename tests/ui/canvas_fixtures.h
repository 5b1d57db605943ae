// Helpers shared by the text-drawing tests: an independent per-pixel model of the font
// rendering and a canvas comparison that names the first differing pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/font8x8.h"

namespace canvas_test {

constexpr uint32_t black = rgb(0, 0, 0);
constexpr uint32_t white = rgb(255, 255, 255);

// Whether pixel (px, py) is inked by `text` (bytes 0..127 only) drawn at (x, y) and `scale`.
// Works backwards from the pixel to its cell, row and bit, the opposite direction to the
// drawing code, so the two do not share a mistake.
inline bool inked(int64_t px, int64_t py, int64_t x, int64_t y, std::string_view text, int64_t scale) {
    const int64_t dx = px - x;
    const int64_t dy = py - y;
    if (dx < 0 || dy < 0 || dy >= 8 * scale) return false;
    const int64_t cell = dx / (8 * scale);
    if (cell >= int64_t(text.size())) return false;
    const int64_t column = (dx % (8 * scale)) / scale;
    const int64_t row = dy / scale;
    const uint8_t bits = font8x8_basic[uint8_t(text[size_t(cell)])][size_t(row)];
    return (bits >> column) & 1;
}

// What draw_text should leave on a canvas of `background`.
inline Canvas expected_text(int32_t w, int32_t h, uint32_t background, int32_t x, int32_t y,
                            std::string_view text, uint32_t colour, int32_t scale, bool shadow) {
    Canvas c(w, h, background);
    for (int32_t py = 0; py < h; ++py) {
        for (int32_t px = 0; px < w; ++px) {
            uint32_t v = background;
            if (inked(px, py, x, y, text, scale)) {
                v = colour;
            } else if (shadow && inked(px, py, int64_t(x) + scale, int64_t(y) + scale, text, scale)) {
                v = black;
            }
            c.data()[size_t(py) * size_t(w) + size_t(px)] = v;
        }
    }
    return c;
}

// Empty when both canvases are equal, otherwise a description of the first difference.
inline std::string first_difference(const Canvas& got, const Canvas& want) {
    if (got.width() != want.width() || got.height() != want.height()) return "sizes differ";
    for (int32_t y = 0; y < got.height(); ++y) {
        for (int32_t x = 0; x < got.width(); ++x) {
            if (got.at(x, y) != want.at(x, y)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "pixel (%d, %d): got %08X, want %08X", x, y,
                              got.at(x, y), want.at(x, y));
                return buf;
            }
        }
    }
    return {};
}

inline int count_pixels(const Canvas& c, uint32_t colour) {
    int n = 0;
    for (uint32_t p : c.pixels()) n += p == colour;
    return n;
}

} // namespace canvas_test
