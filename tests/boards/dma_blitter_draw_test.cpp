// Blitter drawing: pixel operations, pixel packing, skip coding, skips, flips, clipping,
// wrap-around and scaling, each checked against expected images worked out independently of
// the draw routines' stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "boards/dma_blitter_rig.h"

namespace {

// What each operation does to a cell, as the board's documentation tabulates it.
enum class act { keep, copy, paint };
struct op_effect {
    act zero, nonzero;
};
constexpr std::array<op_effect, 16> op_table{{
    {act::keep, act::keep},   {act::copy, act::keep},   {act::keep, act::copy},   {act::copy, act::copy},
    {act::paint, act::keep},  {act::paint, act::keep},  {act::paint, act::copy},  {act::paint, act::copy},
    {act::keep, act::paint},  {act::copy, act::paint},  {act::keep, act::paint},  {act::copy, act::paint},
    {act::paint, act::paint}, {act::paint, act::paint}, {act::paint, act::paint}, {act::paint, act::paint},
}};

uint16_t apply_op(uint16_t old, uint32_t pixel, const blit& b) {
    const act a = pixel ? op_table[b.control & 15].nonzero : op_table[b.control & 15].zero;
    const uint16_t palette = b.palette & 0x7F00;
    if (a == act::copy) return uint16_t(palette | pixel);
    if (a == act::paint) return uint16_t(palette | (b.colour & 0xFF));
    return old;
}

// Reads `bits` bits of the stream one bit at a time.
uint32_t stream_bits(const std::vector<uint8_t>& bytes, uint32_t bit, int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++bit) {
        const uint32_t byte = bit >> 3;
        if (byte < bytes.size() && (bytes[byte] >> (bit & 7)) & 1) value |= 1u << i;
    }
    return value;
}

// A source row as laid out in the image: pixels missing before and after, and where its
// stored pixels begin.
struct row_layout {
    int pre = 0, post = 0;
    uint32_t data_bit = 0;
};

// Walks the image from `source`: plain rows are `width` pixels each; a skip-coded row is its
// skip byte and then the pixels the byte leaves of the width.
std::vector<row_layout> parse_rows(const std::vector<uint8_t>& bytes, uint32_t source, bool coded, int width,
                                   int height, int bpp, int pre_shift = 0, int post_shift = 0) {
    std::vector<row_layout> rows;
    uint32_t bit = source;
    for (int r = 0; r < height; ++r) {
        row_layout layout;
        if (coded) {
            const uint32_t skip = stream_bits(bytes, bit, 8);
            layout.pre = int(skip & 15) << pre_shift;
            layout.post = int(skip >> 4) << post_shift;
            bit += 8;
        }
        layout.data_bit = bit;
        bit += uint32_t(std::max(0, width - layout.pre - layout.post) * bpp);
        rows.push_back(layout);
    }
    return rows;
}

// Applies a transfer to a copy of video RAM the slow, direct way. Destination pixel k of
// destination row j shows source row (j * sy) >> 8 and column (k * sx) >> 8, counted from the
// first destination pixel at or after the pre-skip; positions wrap at x 1024 and y 512 and
// cells are y * 512 + x, so x >= 512 lands in the next row's cells. Operation 12 reads from
// address 0 whatever the source registers say.
void draw_expected(std::vector<uint16_t>& vram, const blit& b, const std::vector<uint8_t>& bytes, int bpp) {
    const int sx = b.scale_x ? b.scale_x : 256;
    const int sy = b.scale_y ? b.scale_y : 256;
    const bool flip_x = b.control & 0x10;
    const bool flip_y = b.control & 0x20;
    const uint32_t source = (b.control & 15) == 12 ? 0 : b.source;
    const std::vector<row_layout> rows = parse_rows(bytes, source, b.control & 0x80, b.width, b.height, bpp,
                                                    (b.control >> 8) & 3, (b.control >> 10) & 3);
    for (int j = 0; j * sy < b.height * 256; ++j) {
        const row_layout& r = rows[size_t((j * sy) >> 8)];
        const int dy = (b.y + (flip_y ? -j : j)) & 511;
        if (dy < b.clip_top || dy > b.clip_bottom) continue;
        const int k0 = r.pre * 256 / sx;
        const int first_column = (k0 * sx) >> 8;
        for (int k = k0; k * sx < (b.width - r.post) * 256; ++k) {
            const int dx = (b.x + (flip_x ? -k : k)) & 1023;
            if (dx < b.clip_left || dx > b.clip_right) continue;
            const uint32_t index = uint32_t(((k * sx) >> 8) - first_column);
            const uint32_t pixel = stream_bits(bytes, r.data_bit + index * uint32_t(bpp), bpp);
            uint16_t& cell = vram[size_t(dy * 512 + dx)];
            cell = apply_op(cell, pixel, b);
        }
    }
}

// "" when video RAM matches, else the count and the first few differing cells.
std::string differences(const uint16_t* actual, const std::vector<uint16_t>& expected) {
    std::string out;
    int count = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        if (++count <= 4) {
            char line[96];
            std::snprintf(line, sizeof line, "cell (%zu, %zu): expected %04X, drawn %04X; ", i % 512, i / 512,
                          unsigned(expected[i]), unsigned(actual[i]));
            out += line;
        }
    }
    return count ? std::to_string(count) + " cells differ: " + out : out;
}

// Draws `b` on the rig and checks all of video RAM against the direct computation.
std::string check_draw(blitter_rig& rig, const blit& b, const std::vector<uint8_t>& bytes, int bpp) {
    const uint16_t* vram = rig.blitter.vram();
    std::vector<uint16_t> expected(vram, vram + dma_blitter::vram_cells);
    draw_expected(expected, b, bytes, bpp);
    rig.run(b);
    return differences(vram, expected);
}

// A fixed pseudo-random pixel with zeros among the values.
uint32_t sample_pixel(int row, int column, int bpp) {
    return uint32_t((row * 7 + column * 3) * 37 % 251) & ((1u << bpp) - 1);
}

TEST(dma_blitter_draw, pixel_operations_follow_the_operation_table) {
    bit_image image;
    image.put_pixels({0, 5, 0, 0xF7}, 8);
    blitter_rig rig(image.bytes);
    for (uint16_t op = 0; op < 16; ++op) {
        rig.fill(10, 10, 6, 1, pattern);
        // Bits outside the palette bank and the colour index must not reach the cells.
        blit b{.source = 0, .x = 11, .y = 10, .width = 4, .height = 1, .control = uint16_t(op | bpp_field(8)),
               .palette = 0xFA00, .colour = 0x1C5};
        rig.run(b);
        const uint16_t z = apply_op(pattern, 0, b), n5 = apply_op(pattern, 5, b), nf7 = apply_op(pattern, 0xF7, b);
        EXPECT_EQ(rig.region(10, 10, 6, 1), (std::vector<uint16_t>{pattern, z, n5, z, nf7, pattern})) << "op " << op;
    }
    // Spot values, so the shared expectation cannot hide a wrong palette or colour mask.
    rig.fill(0, 0, 4, 1, pattern);
    rig.run({.source = 0, .x = 0, .y = 0, .width = 4, .height = 1, .control = uint16_t(6 | bpp_field(8)),
             .palette = 0xFA00, .colour = 0x1C5});
    EXPECT_EQ(rig.region(0, 0, 4, 1), (std::vector<uint16_t>{0x7AC5, 0x7A05, 0x7AC5, 0x7AF7}));
}

TEST(dma_blitter_draw, pixels_unpack_from_the_little_endian_bit_stream) {
    struct packing {
        std::vector<uint8_t> bytes;
        uint32_t source;  // bit address
        int bpp;
        std::vector<uint16_t> pixels;
    };
    const std::vector<packing> cases{
        {{0b10110010}, 0, 1, {0, 1, 0, 0, 1, 1, 0, 1}},
        {{0b11100100}, 0, 2, {0, 1, 2, 3}},
        // 1,2,...,7,0 at 3 bits: 0x1F58D1 in little-endian bytes.
        {{0xD1, 0x58, 0x1F}, 0, 3, {1, 2, 3, 4, 5, 6, 7, 0}},
        {{0x21, 0x43, 0x65}, 0, 4, {1, 2, 3, 4, 5, 6}},
        // Pixels straddling bytes: 5 bits from bit 3 of 0xF8 0x07 0xAA.
        {{0xF8, 0x07, 0xAA}, 3, 5, {0x1F, 0x07, 0x10, 0x0A}},
        {{0x80, 0xFF, 0x01}, 7, 6, {0x3F, 0x0F}},
        {{0x55, 0x55, 0x55}, 1, 7, {0x2A, 0x55, 0x2A}},
        {{0x21, 0x43, 0x65, 0x87}, 4, 8, {0x32, 0x54, 0x76}},
    };
    for (const packing& c : cases) {
        blitter_rig rig(c.bytes);
        const uint16_t width = uint16_t(c.pixels.size());
        rig.run({.source = c.source, .x = 0, .y = 0, .width = width, .height = 1,
                 .control = uint16_t(3 | bpp_field(c.bpp)), .palette = 0});
        EXPECT_EQ(rig.region(0, 0, width, 1), c.pixels) << c.bpp << " bits per pixel";
    }
}

// Every one of the 1024 table entries (4 tables x operation x flip x pixel width) draws a small
// image with odd source alignment, with and without skip coding and scaling, and must match the
// directly computed picture.
TEST(dma_blitter_draw, every_routine_matches_the_directly_computed_image) {
    constexpr int width = 5, height = 3;
    // Skip-coded rows: {pre, post}.
    constexpr std::array<std::array<int, 2>, height> coded{{{1, 0}, {0, 2}, {2, 1}}};
    struct scale {
        uint16_t x, y;
    };
    // 0 stands for 0x100: the unscaled routines.
    const std::array<scale, 3> scales{{{0, 0}, {0x80, 0x180}, {0x155, 0x70}}};

    for (bool skip_coded : {false, true}) {
        for (int bpp = 1; bpp <= 8; ++bpp) {
            bit_image image;
            image.bit = 3;  // every row starts off a byte boundary
            for (int r = 0; r < height; ++r) {
                const int pre = skip_coded ? coded[r][0] : 0;
                const int post = skip_coded ? coded[r][1] : 0;
                if (skip_coded) image.put(uint32_t(pre | post << 4), 8);
                for (int c = pre; c < width - post; ++c) image.put(sample_pixel(r, c, bpp), bpp);
            }
            blitter_rig fresh(image.bytes);
            for (const scale& s : scales) {
                for (uint16_t op = 0; op < 16; ++op) {
                    for (bool flip_x : {false, true}) {
                        const bool flip_y = (op + bpp) & 1;
                        const uint16_t control = uint16_t(op | (flip_x ? 0x10 : 0) | (flip_y ? 0x20 : 0) |
                                                          (skip_coded ? 0x80 : 0) | bpp_field(bpp));
                        const blit b{.source = 3, .x = 100, .y = 50, .width = width, .height = height,
                                     .control = control, .scale_x = s.x, .scale_y = s.y};
                        fresh.fill(60, 10, 80, 80, pattern);
                        EXPECT_EQ(check_draw(fresh, b, image.bytes, bpp), "")
                            << "coded " << skip_coded << " bpp " << bpp << " scale " << s.x << "/" << s.y
                            << " op " << op << " flip " << flip_x << flip_y;
                    }
                }
            }
        }
    }
}

// Rows of whole 8-bit pixels are fetched eight cells at a time, reading each pixel with the
// byte above it, destination rows repeating a source row reuse its fetched pixels, and rows
// at exactly twice the source width read each pixel once for its two cells:
// wide rows at every operation class, with scales, flips, clip edges inside a group of eight
// or between rows showing one source row, rows wrapping at x 1023 or y 511 or running past
// cell 511 into the next row's cells, odd widths, and images ending on the row's last byte or
// the one after it.
TEST(dma_blitter_draw, whole_byte_rows_match_the_directly_computed_image) {
    struct wide_case {
        uint16_t width, height, scale_x, scale_y;
        uint16_t x, y, clip_left, clip_right, clip_top, clip_bottom;
        uint32_t spare_bytes;  // image bytes past the transfer's last pixel
    };
    const wide_case cases[] = {
        {32, 4, 0x80, 0x80, 100, 50, 0, 1023, 0, 511, 64},   {37, 3, 0x80, 0x80, 100, 50, 0, 1023, 0, 511, 0},
        {37, 3, 0x80, 0x80, 100, 50, 0, 1023, 0, 511, 1},    {29, 3, 0x55, 0xC0, 100, 50, 0, 1023, 0, 511, 64},
        {45, 2, 0x155, 0x100, 100, 50, 0, 1023, 0, 511, 0},  {23, 3, 0xC0, 0x80, 100, 50, 0, 1023, 0, 511, 1},
        {40, 2, 0, 0, 100, 50, 0, 1023, 0, 511, 64},         {17, 2, 0, 0, 100, 50, 0, 1023, 0, 511, 0},
        {33, 3, 0x80, 0x80, 100, 50, 107, 150, 0, 511, 64},  {33, 2, 0, 0, 100, 50, 103, 118, 0, 511, 64},
        {9, 2, 0x40, 0x100, 100, 50, 90, 1023, 0, 511, 2},   {24, 3, 0x80, 0x10, 100, 50, 0, 1023, 55, 80, 64},
        {24, 4, 0x60, 0x30, 100, 505, 0, 1023, 2, 509, 64},  {20, 3, 0x80, 0x60, 1010, 50, 0, 1023, 0, 511, 64},
        {20, 3, 0x80, 0x60, 500, 50, 0, 1023, 0, 511, 64},
        // Exactly twice the width: flipped rows clipped, and x wrapping, between a pixel's two
        // cells; a step just short of twice that matches it for the first 128 cells.
        {33, 2, 0x80, 0x80, 200, 50, 51, 193, 0, 511, 0},    {20, 3, 0x80, 0x80, 1011, 50, 0, 1023, 0, 511, 0},
        {20, 3, 0x80, 0x80, 10, 50, 0, 1023, 0, 511, 1},     {70, 2, 0x81, 0x80, 100, 50, 0, 1023, 0, 511, 0},
        {31, 3, 0x80, 0x100, 600, 50, 603, 660, 0, 511, 0},
    };
    // 0, 1, 2 and 3: skip, copy and paint on each side; 12: paint only.
    const uint16_t ops[] = {1, 2, 3, 6, 9, 12};
    for (const wide_case& c : cases) {
        std::vector<uint8_t> bytes;
        for (int r = 0; r < c.height; ++r)
            for (int col = 0; col < c.width; ++col) bytes.push_back(uint8_t(sample_pixel(r, col, 8)));
        bytes.resize(bytes.size() + c.spare_bytes, 0xA5);
        blitter_rig rig(bytes);
        for (uint16_t op : ops) {
            for (uint16_t flips : {0x00, 0x10, 0x20, 0x30}) {
                const uint16_t control = uint16_t(op | flips | bpp_field(8));
                const blit b{.source = 0, .x = c.x, .y = c.y, .width = c.width, .height = c.height,
                             .control = control, .scale_x = c.scale_x, .scale_y = c.scale_y,
                             .clip_left = c.clip_left, .clip_right = c.clip_right, .clip_top = c.clip_top,
                             .clip_bottom = c.clip_bottom};
                rig.fill(0, 0, 512, 80, pattern);
                rig.fill(0, 480, 512, 32, pattern);
                EXPECT_EQ(check_draw(rig, b, bytes, 8), "")
                    << "width " << c.width << " scale " << c.scale_x << "/" << c.scale_y << " at " << c.x << "," << c.y << " clip "
                    << c.clip_left << "-" << c.clip_right << " " << c.clip_top << "-" << c.clip_bottom << " spare "
                    << c.spare_bytes << " op " << op << " flips " << flips;
            }
        }
    }
}

// Clip windows cutting through images that wrap at x 1023 and y 511, in every direction, with
// and without skip coding and scaling.
TEST(dma_blitter_draw, clipping_and_wrap_combine_in_every_direction) {
    constexpr int width = 9, height = 4, bpp = 5;
    bit_image image;
    image.bit = 6;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image.put(sample_pixel(r, c, bpp) | 1, bpp);
    const uint32_t coded_source = image.bit;
    constexpr std::array<uint8_t, height> skips{0x12, 0x00, 0x31, 0x04};
    for (int r = 0; r < height; ++r) {
        image.put(skips[size_t(r)], 8);
        for (int c = skips[size_t(r)] & 15; c < width - (skips[size_t(r)] >> 4); ++c) image.put(sample_pixel(r, c, bpp), bpp);
    }
    struct window {
        uint16_t left, right, top, bottom;
    };
    const std::array<window, 4> windows{{{0, 1023, 0, 511}, {1021, 1023, 0, 510}, {1, 1022, 1, 510}, {3, 6, 509, 511}}};
    const std::array<std::array<uint16_t, 2>, 3> scales{{{0, 0}, {0x80, 0x180}, {0x155, 0x70}}};
    const std::array<std::array<uint16_t, 2>, 2> places{{{1020, 509}, {2, 1}}};

    blitter_rig rig(image.bytes);
    for (bool coded : {false, true})
        for (uint16_t flips = 0; flips < 4; ++flips)
            for (const auto& scale : scales)
                for (const auto& place : places)
                    for (const window& w : windows) {
                        // A clean slate each time: a wider window drawn before must not hide
                        // a pixel this one wrongly draws.
                        std::fill_n(rig.blitter.vram(), dma_blitter::vram_cells, pattern);
                        const blit b{.source = coded ? coded_source : 6, .x = place[0], .y = place[1],
                                     .width = width, .height = height,
                                     .control = uint16_t(3 | flips << 4 | (coded ? 0x80 : 0) | bpp_field(bpp)),
                                     .scale_x = scale[0], .scale_y = scale[1], .clip_left = w.left,
                                     .clip_right = w.right, .clip_top = w.top, .clip_bottom = w.bottom};
                        EXPECT_EQ(check_draw(rig, b, image.bytes, bpp), "")
                            << "coded " << coded << " flips " << flips << " scale " << scale[0] << "/" << scale[1]
                            << " at " << place[0] << "," << place[1] << " clip " << w.left << "-" << w.right << ", "
                            << w.top << "-" << w.bottom;
                    }
}

TEST(dma_blitter_draw, skip_coded_rows_honour_pre_and_post_shifts) {
    bit_image image;
    // Row 0: low nibble 1 << pre-shift 1 = 2 pixels before, high nibble 2 << post-shift 2 = 8
    // after: of width 12 only 2 pixels are stored.
    image.put_coded_row(0x21, {1, 2}, 4);
    // Row 1: pre and post exceed the width; nothing is stored, the next skip byte follows.
    image.put_coded_row(0xFF, {}, 4);
    // Row 2: a full row.
    image.put_coded_row(0x00, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4);
    blitter_rig rig(image.bytes);
    rig.fill(0, 0, 14, 3, pattern);
    rig.run({.source = 0, .x = 1, .y = 0, .width = 12, .height = 3,
             .control = uint16_t(3 | 0x80 | 0x0100 | 0x0800 | bpp_field(4)), .palette = 0});
    const uint16_t P = pattern;
    EXPECT_EQ(rig.region(0, 0, 14, 1), (std::vector<uint16_t>{P, P, P, 1, 2, P, P, P, P, P, P, P, P, P}));
    EXPECT_EQ(rig.region(0, 1, 14, 1), (std::vector<uint16_t>(14, P)));
    EXPECT_EQ(rig.region(0, 2, 14, 1), (std::vector<uint16_t>{P, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, P}));
}

// A start skip moves the source but not the destination; an end skip shortens the row.
TEST(dma_blitter_draw, start_and_end_skips_drop_source_pixels) {
    const uint16_t P = pattern;
    struct skip_case {
        const char* what;
        uint16_t control;  // beyond copy at 8 bits per pixel
        uint16_t skips;
        uint16_t scale_x;
        bool coded;
        std::vector<uint16_t> row;  // cells x = 10..19
    };
    const std::vector<skip_case> cases{
        {"split: start 2, end 1", 0x40, 0x0102, 0, false, {3, 4, 5, 6, 7, P, P, P, P, P}},
        {"whole word is the end skip", 0x00, 0x0003, 0, false, {1, 2, 3, 4, 5, P, P, P, P, P}},
        {"end skip beyond the width", 0x00, 0x0100, 0, false, {P, P, P, P, P, P, P, P, P, P}},
        // Pre-skip 1 puts the first pixel at x + 1; the start skip of 3 drops two stored pixels.
        {"start skip past the pre-skip", 0x40, 0x0003, 0, true, {P, 4, 5, 6, 7, 8, P, P, P, P}},
        {"start skip inside the pre-skip", 0x40, 0x0001, 0, true, {P, 2, 3, 4, 5, 6, 7, 8, P, P}},
        // Step 1.5 pixels: only whole steps are skipped (one here), then columns 3, 4, 6, 7.
        {"scaled start skip", 0x40, 0x0002, 0x180, false, {2, 4, 5, 7, 8, P, P, P, P, P}},
        // Pre-skip 2 (1 << pre-shift 1) at step 1.5: the first pixel is one step in, at ix 1.5
        // (x + 1). Start skip 3 moves ix on by one whole step to 3; the source moves by the
        // whole pixels of that step (1.5 -> 1), not by the two columns ix crossed (1.5 -> 3),
        // so stored pixels 1, 2, 4 and 5 (from 0) are drawn.
        {"scaled start skip from inside the pre-skip", 0x0140, 0x0003, 0x180, true, {P, 3, 4, 6, 7, P, P, P, P, P}},
    };
    for (const skip_case& c : cases) {
        bit_image image;
        if (c.coded)
            image.put_coded_row(0x01, {2, 3, 4, 5, 6, 7, 8}, 8);
        else
            image.put_pixels({1, 2, 3, 4, 5, 6, 7, 8}, 8);
        blitter_rig rig(image.bytes);
        rig.fill(10, 5, 10, 1, P);
        rig.run({.source = 0, .x = 10, .y = 5, .width = 8, .height = 1,
                 .control = uint16_t(3 | c.control | (c.coded ? 0x80 : 0) | bpp_field(8)), .palette = 0,
                 .skips = c.skips, .scale_x = c.scale_x});
        EXPECT_EQ(rig.region(10, 5, 10, 1), c.row) << c.what;
    }
}

TEST(dma_blitter_draw, flips_mirror_about_the_destination_point) {
    bit_image image;
    image.put_pixels({1, 2, 3, 4, 5, 6}, 8);  // 3 x 2
    const uint16_t P = pattern;
    struct flip_case {
        uint16_t control;
        std::vector<uint16_t> cells;  // 5 x 3 around the destination (20, 20) at (18, 19)
    };
    const std::vector<flip_case> cases{
        {0x00, {P, P, P, P, P, P, P, 1, 2, 3, P, P, 4, 5, 6}},
        {0x10, {P, P, P, P, P, 3, 2, 1, P, P, 6, 5, 4, P, P}},
        {0x20, {P, P, 4, 5, 6, P, P, 1, 2, 3, P, P, P, P, P}},
        {0x30, {6, 5, 4, P, P, 3, 2, 1, P, P, P, P, P, P, P}},
    };
    for (const flip_case& c : cases) {
        blitter_rig rig(image.bytes);
        rig.fill(18, 19, 5, 3, P);
        rig.run({.source = 0, .x = 20, .y = 20, .width = 3, .height = 2, .control = uint16_t(3 | c.control | bpp_field(8)),
                 .palette = 0});
        EXPECT_EQ(rig.region(18, 19, 5, 3), c.cells) << "control " << c.control;
    }
}

TEST(dma_blitter_draw, clipping_limits_every_side_and_clipped_rows_still_consume_source) {
    bit_image image;
    for (uint32_t p = 1; p <= 16; ++p) image.put(p, 8);  // 4 x 4 at (10, 20)
    const uint16_t P = pattern;
    struct clip_case {
        const char* what;
        uint16_t left, right, top, bottom;
        std::vector<uint16_t> cells;  // 4 x 4 at (10, 20)
    };
    const std::vector<clip_case> cases{
        {"left", 11, 1023, 0, 511, {P, 2, 3, 4, P, 6, 7, 8, P, 10, 11, 12, P, 14, 15, 16}},
        {"right", 0, 11, 0, 511, {1, 2, P, P, 5, 6, P, P, 9, 10, P, P, 13, 14, P, P}},
        {"top", 0, 1023, 22, 511, {P, P, P, P, P, P, P, P, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"bottom", 0, 1023, 0, 20, {1, 2, 3, 4, P, P, P, P, P, P, P, P, P, P, P, P}},
        {"all four", 11, 12, 21, 22, {P, P, P, P, P, 6, 7, P, P, 10, 11, P, P, P, P, P}},
        {"left past right", 12, 11, 0, 511, std::vector<uint16_t>(16, P)},
    };
    for (const clip_case& c : cases) {
        blitter_rig rig(image.bytes);
        rig.fill(10, 20, 4, 4, P);
        rig.run({.source = 0, .x = 10, .y = 20, .width = 4, .height = 4, .control = uint16_t(3 | bpp_field(8)),
                 .palette = 0, .clip_left = c.left, .clip_right = c.right, .clip_top = c.top, .clip_bottom = c.bottom});
        EXPECT_EQ(rig.region(10, 20, 4, 4), c.cells) << c.what;
    }
}

TEST(dma_blitter_draw, destination_wraps_at_x_1023_and_y_511) {
    bit_image image;
    image.put_pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8);  // 4 x 3
    blitter_rig rig(image.bytes);
    rig.run({.source = 0, .x = 1022, .y = 510, .width = 4, .height = 3, .control = uint16_t(3 | bpp_field(8)),
             .palette = 0});
    // x 1022 and 1023 of row y are cells 510 and 511 of row y + 1.
    EXPECT_EQ(rig.cell(510, 511), 1);
    EXPECT_EQ(rig.cell(511, 511), 2);
    EXPECT_EQ(rig.cell(0, 510), 3);
    EXPECT_EQ(rig.cell(1, 510), 4);
    EXPECT_EQ(rig.region(0, 511, 2, 1), (std::vector<uint16_t>{7, 8}));
    // Row 511 + 1 is row 0: x 1022 of row 0 is cell (510, 1).
    EXPECT_EQ(rig.cell(510, 1), 9);
    EXPECT_EQ(rig.region(0, 0, 2, 1), (std::vector<uint16_t>{11, 12}));

    // Flipped, x runs 1, 0, 1023, 1022 and y 0, 511.
    rig.run({.source = 0, .x = 1, .y = 0, .width = 4, .height = 2, .control = uint16_t(3 | 0x30 | bpp_field(8)),
             .palette = 0x0100});
    EXPECT_EQ(rig.region(0, 0, 2, 1), (std::vector<uint16_t>{0x0102, 0x0101}));
    EXPECT_EQ(rig.region(510, 1, 2, 1), (std::vector<uint16_t>{0x0104, 0x0103}));
    EXPECT_EQ(rig.region(0, 511, 2, 1), (std::vector<uint16_t>{0x0106, 0x0105}));
    // Row 511 at x 1022 and 1023 lies in the cells after the screen's last row.
    EXPECT_EQ(rig.region(510, 512, 2, 1), (std::vector<uint16_t>{0x0108, 0x0107}));
}

TEST(dma_blitter_draw, scaling_repeats_or_drops_source_pixels_and_rows) {
    const uint16_t P = pattern;
    struct scale_case {
        const char* what;
        std::vector<uint32_t> pixels;
        uint16_t width, height, scale_x, scale_y;
        uint32_t out_w, out_h;
        std::vector<uint16_t> cells;
    };
    const std::vector<scale_case> cases{
        {"double both ways", {1, 2, 3, 4, 5, 6}, 3, 2, 0x80, 0x80, 7, 5,
         {1, 1, 2, 2, 3, 3, P, 1, 1, 2, 2, 3, 3, P, 4, 4, 5, 5, 6, 6, P, 4, 4, 5, 5, 6, 6, P, P, P, P, P, P, P, P}},
        {"halve both ways", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         6, 4, 0x200, 0x200, 4, 3, {1, 3, 5, P, 13, 15, 17, P, P, P, P, P}},
        {"wider only", {1, 2, 3, 4}, 2, 2, 0xC0, 0, 4, 3, {1, 1, 2, P, 3, 3, 4, P, P, P, P, P}},
        {"shorter only", {1, 2, 3, 4, 5, 6}, 2, 3, 0, 0x180, 3, 3, {1, 2, P, 3, 4, P, P, P, P}},
    };
    for (const scale_case& c : cases) {
        bit_image image;
        image.put_pixels(c.pixels, 8);
        blitter_rig rig(image.bytes);
        rig.fill(0, 0, c.out_w, c.out_h, P);
        rig.run({.source = 0, .x = 0, .y = 0, .width = c.width, .height = c.height, .control = uint16_t(3 | bpp_field(8)),
                 .palette = 0, .scale_x = c.scale_x, .scale_y = c.scale_y});
        EXPECT_EQ(rig.region(0, 0, c.out_w, c.out_h), c.cells) << c.what;
    }
}

// Scaling down a skip-coded image passes whole rows, each of its own length.
TEST(dma_blitter_draw, scaled_skip_coded_rows_are_passed_by_their_own_lengths) {
    bit_image image;
    image.put_coded_row(0x00, {1, 2, 3}, 8);
    image.put_coded_row(0x11, {4}, 8);
    image.put_coded_row(0x02, {7}, 8);
    image.put_coded_row(0x10, {8, 9}, 8);
    image.put_coded_row(0x20, {10}, 8);
    blitter_rig rig(image.bytes);
    const uint16_t P = pattern;
    rig.fill(0, 0, 4, 3, P);
    rig.run({.source = 0, .x = 0, .y = 0, .width = 3, .height = 5, .control = uint16_t(3 | 0x80 | bpp_field(8)),
             .palette = 0, .scale_y = 0x200});
    EXPECT_EQ(rig.region(0, 0, 4, 3), (std::vector<uint16_t>{1, 2, 3, P, P, P, 7, P, 10, P, P, P}));
}

TEST(dma_blitter_draw, height_zero_draws_nothing) {
    bit_image image;
    image.put_pixels({1, 2}, 8);
    blitter_rig rig(image.bytes);
    rig.fill(0, 0, 2, 1, pattern);
    rig.run({.source = 0, .x = 0, .y = 0, .width = 2, .height = 0, .control = uint16_t(3 | bpp_field(8))});
    EXPECT_EQ(rig.region(0, 0, 2, 1), (std::vector<uint16_t>(2, pattern)));
}

// A draw marks the video RAM rows it may have changed, so that state hashing and rewind see
// them: wrapping at either edge, clipped, spilling past x = 511 into the next row, scaled.
TEST(dma_blitter_draw, a_draw_marks_the_rows_it_changes) {
    struct rows {
        int first, last;
    };
    struct mark_case {
        blit b;
        std::vector<rows> marked;
    };
    const uint16_t paint_all = uint16_t(12 | bpp_field(8));
    const std::vector<mark_case> cases = {
        {{.y = 100, .width = 8, .height = 10, .control = paint_all}, {{100, 110}}},
        {{.y = 508, .width = 8, .height = 6, .control = paint_all}, {{0, 2}, {508, 511}}},
        {{.y = 2, .width = 8, .height = 6, .control = uint16_t(paint_all | 0x20)}, {{0, 3}, {509, 511}}},
        {{.y = 100, .width = 8, .height = 20, .control = paint_all, .clip_top = 105, .clip_bottom = 110}, {{105, 111}}},
        {{.y = 30, .width = 8, .height = 20, .control = paint_all, .clip_top = 60}, {}},
        {{.x = 500, .y = 50, .width = 20, .height = 2, .control = paint_all}, {{50, 52}}},
        {{.y = 200, .width = 8, .height = 5, .control = paint_all, .scale_y = 0x80}, {{200, 210}}},
        {{.y = 7, .width = 1, .height = 600, .control = paint_all}, {{0, 511}}},
    };
    for (const mark_case& c : cases) {
        blitter_rig rig;
        rig.fill(0, 0, 512, 512, pattern);
        dirty_blocks& dirty = rig.blitter.vram_dirty();
        std::fill_n(dirty.marks(), dirty.block_count(), uint8_t(0));
        rig.run(c.b);
        std::vector<bool> expected(512, false);
        for (const rows& r : c.marked) std::fill(expected.begin() + r.first, expected.begin() + r.last + 1, true);
        for (uint32_t y = 0; y < 512; ++y) {
            const std::vector<uint16_t> row = rig.region(0, y, 512, 1);
            const bool changed = std::any_of(row.begin(), row.end(), [](uint16_t v) { return v != pattern; });
            const bool marked = dirty.marks()[y * 512 * sizeof(uint16_t) / state_block_bytes] != 0;
            EXPECT_EQ(marked, bool(expected[y])) << "row " << y << ", blit at y " << c.b.y;
            if (changed) {
                EXPECT_TRUE(marked) << "row " << y << " changed unmarked, blit at y " << c.b.y;
            }
        }
    }
}

// The ROM is held at its own size: a transfer running off its end reads zeros there, in every
// fetch path (whole bytes, packed pixels, scaled, flipped, skip-coded), as if it were padded.
TEST(dma_blitter_draw, rows_running_off_a_short_rom_read_zeros) {
    struct short_case {
        int bpp;
        uint32_t source;
        uint16_t control, scale_x, scale_y;
    };
    const short_case cases[] = {
        {8, 0, 0x0003, 0, 0},        {8, 0, 0x0013, 0, 0},       {8, 8, 0x0001, 0x80, 0x80},
        {8, 0, 0x0013, 0x60, 0x90},  {5, 3, 0x0003, 0, 0},       {5, 3, 0x0013, 0x80, 0x80},
        {8, 0, 0x0083, 0, 0},        {8, 0, 0x0083, 0xC0, 0x80}, {3, 1, 0x0093, 0x70, 0x100},
    };
    for (const short_case& c : cases) {
        bit_image image;  // 6 bytes of non-zero pixels; the transfer wants about 24 bytes
        for (int i = 0; image.bit < 48; ++i) image.put(uint32_t(1 + i % 5), 1);
        blitter_rig rig(image.bytes);
        rig.fill(0, 0, 64, 40, pattern);
        const uint16_t control = uint16_t(c.control | bpp_field(c.bpp));
        const blit b{.source = c.source, .x = 20, .y = 5, .width = 8, .height = 3, .control = control,
                     .scale_x = c.scale_x, .scale_y = c.scale_y};
        EXPECT_EQ(check_draw(rig, b, image.bytes, c.bpp), "")
            << "bpp " << c.bpp << " control " << c.control << " scale " << c.scale_x << "/" << c.scale_y;
    }
}

// The largest transfers from the highest source address read past the end of a full 32 MB
// image; they must not fault, and the zero fill beyond the ROM reads as zero.
TEST(dma_blitter_draw, transfers_reaching_past_the_image_read_zeros) {
    blitter_rig rig({}, true);
    struct far_case {
        uint16_t control, scale_x, scale_y;
    };
    for (const far_case& c : {far_case{0x0003, 0, 0}, far_case{0x0003, 0x10, 0xFFFF}, far_case{0x0083, 0, 0},
                              far_case{0x0083, 0x100, 0xFFFF}, far_case{0x0013, 0xFFFF, 0x01}}) {
        rig.fill(0, 0, 512, 512, pattern);
        rig.run({.source = 0x0FFFFFF8, .x = 0, .y = 0, .width = 1023, .height = 1023, .control = c.control,
                 .palette = 0x0300, .scale_x = c.scale_x, .scale_y = c.scale_y});
        EXPECT_EQ(rig.cell(0, 0), 0x0300) << "control " << c.control;
    }
}

}  // namespace
