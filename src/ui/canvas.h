// The program's own 32-bit drawing surface. Every screen the program shows itself (menus, the
// about screen, the online screens) and the in-game overlay is drawn into a Canvas on the CPU
// and then handed to the presenter as rows of 0xAARRGGBB words, top row first, without gaps.
//
// The canvas stays opaque: every colour the screens use and every operation here writes 0xFF
// into the top byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An opaque colour word 0xFFRRGGBB.
constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

class Canvas {
public:
    // A fresh surface of width x height pixels, every pixel set to `fill`.
    // Negative sizes are treated as 0 (an empty surface that ignores all drawing).
    Canvas(int32_t width, int32_t height, uint32_t fill = rgb(0, 0, 0));

    // Takes over an existing picture (the in-game overlay draws onto a copy of the emulated
    // frame: move the copy in, draw, then read it back with pixels() or release()).
    // Throws std::invalid_argument when the vector does not hold exactly width x height words.
    Canvas(int32_t width, int32_t height, std::vector<uint32_t> pixels);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // Row-major pixels, width() words per row.
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }

    // The pixel at (x, y); the caller keeps inside the surface.
    uint32_t at(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

    // Hands the picture back to the caller, leaving this canvas empty (0 x 0).
    std::vector<uint32_t> release();

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels;
};

// Sets every pixel of [x, x + w) x [y, y + h) that lies inside the canvas to `colour`.
// Coordinates may be negative or beyond the edges; nothing outside the canvas is touched.
void fill_rect(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// Blends `colour` (its red, green and blue; its top byte is ignored) over every pixel of
// [x, x + w) x [y, y + h) inside the canvas: each channel becomes
// (alpha * colour + (255 - alpha) * old) / 255, truncated, and the top byte becomes 0xFF.
// Alpha 255 paints the colour; alpha 0 leaves the channels as they were.
void fill_rect_blend(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                     uint8_t alpha);
