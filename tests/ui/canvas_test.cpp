#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "canvas_fixtures.h"
#include "ui/canvas.h"

namespace {

using namespace canvas_test;

TEST(Canvas, FreshCanvasIsFilled) {
    const Canvas c(5, 3, rgb(1, 2, 3));
    EXPECT_EQ(c.width(), 5);
    EXPECT_EQ(c.height(), 3);
    ASSERT_EQ(c.pixels().size(), 15u);
    for (uint32_t p : c.pixels()) EXPECT_EQ(p, 0xFF010203u);
}

// The in-game overlay moves a frame copy in, draws on it and takes it back without copying.
TEST(Canvas, WrapsAndReleasesAnExistingPicture) {
    std::vector<uint32_t> frame(4 * 2, rgb(9, 9, 9));
    frame[5] = rgb(7, 7, 7);
    const uint32_t* storage = frame.data();
    Canvas c(4, 2, std::move(frame));
    EXPECT_EQ(c.at(1, 1), rgb(7, 7, 7));
    fill_rect(c, 0, 0, 1, 1, white);

    const std::vector<uint32_t> back = c.release();
    EXPECT_EQ(back.data(), storage);
    EXPECT_EQ(back[0], white);
    EXPECT_EQ(c.width(), 0);
    EXPECT_EQ(c.height(), 0);
    EXPECT_TRUE(c.pixels().empty());
}

TEST(Canvas, RejectsPictureOfWrongSize) {
    EXPECT_THROW(Canvas(4, 2, std::vector<uint32_t>(7)), std::invalid_argument);
    EXPECT_THROW(Canvas(4, 2, std::vector<uint32_t>(9)), std::invalid_argument);
    EXPECT_THROW(Canvas(-4, 2, std::vector<uint32_t>(8)), std::invalid_argument);
}

TEST(Canvas, NegativeSizeGivesEmptyCanvasThatIgnoresDrawing) {
    Canvas c(-3, 10);
    EXPECT_EQ(c.width(), 0);
    EXPECT_TRUE(c.pixels().empty());
    fill_rect(c, 0, 0, 5, 5, white);
    fill_rect_blend(c, 0, 0, 5, 5, white, 255);
    EXPECT_TRUE(c.pixels().empty());
}

struct blend_case {
    uint32_t old;
    uint32_t colour;
    uint8_t alpha;
    uint32_t want;
};

TEST(FillRectBlend, ChannelArithmetic) {
    const blend_case cases[] = {
        {white, black, 200, rgb(55, 55, 55)},             // (255 * 55) / 255
        {rgb(10, 20, 30), rgb(200, 100, 50), 255, rgb(200, 100, 50)}, // alpha 255 paints
        {0x00123456u, rgb(200, 100, 50), 0, 0xFF123456u},   // alpha 0 keeps channels, sets opaque
        {rgb(20, 10, 40), rgb(255, 96, 32), 18, rgb(36, 16, 39)}, // truncating, per channel
        {black, rgb(128, 0, 0), 200, rgb(100, 0, 0)},
        {rgb(10, 20, 30), 0x00FFFFFFu, 255, white},        // the colour's top byte is ignored
    };
    for (const blend_case& bc : cases) {
        Canvas c(1, 1, bc.old);
        fill_rect_blend(c, 0, 0, 1, 1, bc.colour, bc.alpha);
        EXPECT_EQ(c.at(0, 0), bc.want) << std::hex << bc.old << " " << bc.colour << " alpha "
                                       << std::dec << int(bc.alpha);
    }
}

struct rect_case {
    int32_t x, y, w, h;
};

// Both rectangle operations touch exactly the pixels of the rectangle that lie on the canvas,
// wherever the rectangle is, including positions whose far edge overflows 32 bits.
TEST(FillRect, ClipsToCanvasPixelExactly) {
    const rect_case cases[] = {
        {1, 1, 3, 2},            // inside
        {-2, -1, 4, 3},          // over the top-left corner
        {5, 4, 10, 10},          // over the bottom-right corner
        {-5, 2, 20, 1},          // wider than the canvas
        {7, 0, 1, 5},            // last column
        {8, 0, 3, 3},            // just right of the canvas
        {0, -3, 3, 3},           // just above
        {2, 2, 0, 3},            // empty
        {2, 2, -3, 3},           // negative width
        {INT32_MAX - 1, 0, 100, 3},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {-10, -10, INT32_MAX, INT32_MAX},
    };
    const int32_t W = 8, H = 6;
    for (const rect_case& r : cases) {
        Canvas want(W, H, black);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const bool inside = int64_t(x) >= r.x && int64_t(x) < int64_t(r.x) + r.w &&
                                    int64_t(y) >= r.y && int64_t(y) < int64_t(r.y) + r.h;
                if (inside) want.data()[y * W + x] = white;
            }
        }
        Canvas solid(W, H, black);
        fill_rect(solid, r.x, r.y, r.w, r.h, white);
        EXPECT_EQ(first_difference(solid, want), "") << "fill_rect " << r.x << "," << r.y << " "
                                                     << r.w << "x" << r.h;
        Canvas blended(W, H, black);
        fill_rect_blend(blended, r.x, r.y, r.w, r.h, white, 255);
        EXPECT_EQ(first_difference(blended, want), "") << "fill_rect_blend " << r.x << "," << r.y
                                                       << " " << r.w << "x" << r.h;
    }
}

} // namespace
