/*
 * Builds and empties Canvas surfaces and fills clipped rectangles on them. Both fills first clip
 * the rectangle separately along x and y with clip(), then walk only the surviving rows and
 * columns of the row-major pixel vector, so no write lands outside it. The constructors clamp
 * negative sizes to zero and keep the pixel count equal to width times height; release() keeps
 * that rule by zeroing both sizes.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The part of [start, start + length) that lies inside [0, limit), in 64-bit arithmetic so that
// coordinates near the ends of the 32-bit range cannot overflow. Empty when first >= last.
struct span_1d {
    int32_t first;
    int32_t last;
};

// Example: start -5, length 10, limit 8 gives [0, 5); start 10, length 3, limit 8 gives first 10
// and last 10, an empty span.
span_1d clip(int32_t start, int32_t length, int32_t limit) {
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min<int64_t>(int64_t(start) + std::max<int32_t>(length, 0), limit);
    // Raising last to first keeps empty spans at zero width, and both ends then fit back into 32
    // bits.
    return {int32_t(first), int32_t(std::max(first, last))};
}

} // namespace

Canvas::Canvas(int32_t width, int32_t height, uint32_t fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(size_t(m_width) * size_t(m_height), fill) {}

Canvas::Canvas(int32_t width, int32_t height, std::vector<uint32_t> pixels)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(std::move(pixels)) {
    // Compares against the clamped sizes; the message reports the sizes as requested.
    if (m_pixels.size() != size_t(m_width) * size_t(m_height)) {
        throw std::invalid_argument("Canvas: " + std::to_string(m_pixels.size()) +
                                    " pixels do not make a " + std::to_string(width) + " x " +
                                    std::to_string(height) + " picture");
    }
}

std::vector<uint32_t> Canvas::release() {
    m_width = 0;
    m_height = 0;
    return std::exchange(m_pixels, {});
}

void fill_rect(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const span_1d cols = clip(x, w, canvas.width());
    const span_1d rows = clip(y, h, canvas.height());
    if (cols.first >= cols.last) return;
    for (int32_t row = rows.first; row < rows.last; ++row) {
        uint32_t* line = canvas.data() + size_t(row) * size_t(canvas.width());
        std::fill(line + cols.first, line + cols.last, colour);
    }
}

void fill_rect_blend(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                     uint8_t alpha) {
    const span_1d cols = clip(x, w, canvas.width());
    const span_1d rows = clip(y, h, canvas.height());
    // The colour's share of each channel is the same for every pixel; only the old value varies.
    const uint32_t a = alpha;
    const uint32_t keep = 255 - a;
    // Example with alpha 90: red 255 over an old red of 40 gives (22950 + 165 * 40) / 255 = 115.
    const uint32_t add_r = a * ((colour >> 16) & 0xFF);
    const uint32_t add_g = a * ((colour >> 8) & 0xFF);
    const uint32_t add_b = a * (colour & 0xFF);
    for (int32_t row = rows.first; row < rows.last; ++row) {
        uint32_t* line = canvas.data() + size_t(row) * size_t(canvas.width());
        for (int32_t col = cols.first; col < cols.last; ++col) {
            const uint32_t old = line[col];
            const uint32_t r = (add_r + keep * ((old >> 16) & 0xFF)) / 255;
            const uint32_t g = (add_g + keep * ((old >> 8) & 0xFF)) / 255;
            const uint32_t b = (add_b + keep * (old & 0xFF)) / 255;
            line[col] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}
