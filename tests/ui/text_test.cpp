/*
 * Checks the bitmap text routines against a pixel model and against worked numbers: the bit order
 * of a glyph row, clipping per pixel at ordinary and extreme positions and scales, high bytes,
 * width and centring, and line wrapping. Wrapping is tested in layers: wrap_chars_per_line counts
 * the cells that fit, next_wrapped_line cuts off one line, and draw_wrapped, draw_paragraph and
 * overlay_line are compared with canvases drawn by draw_text at the expected places.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixtures.h"
#include "ui/text.h"

namespace {

using namespace canvas_test;

// Background and ink differ in every channel, so any pixel equal to orange was written by the
// text.
constexpr uint32_t grey = rgb(40, 40, 40);
constexpr uint32_t orange = rgb(255, 128, 32);

// Bit 0 of a row byte is the leftmost pixel: "A" starts with rows 0x0C and 0x1E.
TEST(DrawText, RowBitsRunLeftToRight) {
    // An 8 by 8 canvas holds exactly one cell: 0x0C sets bits 2 and 3, which gives columns 2 and
    // 3, and 0x1E sets bits 1 to 4.
    Canvas c(8, 8, grey);
    draw_text(c, 0, 0, "A", orange);
    std::string row0, row1, row7;
    for (int32_t x = 0; x < 8; ++x) {
        row0 += c.at(x, 0) == orange ? '#' : '.';
        row1 += c.at(x, 1) == orange ? '#' : '.';
        row7 += c.at(x, 7) == orange ? '#' : '.';
    }
    EXPECT_EQ(row0, "..##....");
    EXPECT_EQ(row1, ".####...");
    EXPECT_EQ(row7, "........");
}

struct text_case {
    const char* what;
    int32_t x, y;
    const char* text;
    int32_t scale;
    bool shadow;
};

// Text anywhere relative to a small canvas: cells cut by an edge keep their visible columns and
// rows (clipping is per pixel, not per character), and nothing is written off the canvas.
TEST(DrawText, MatchesPixelModelWhereverPlaced) {
    // The far cases put x or y next to the int32 limits, and the huge scale puts a cell 8000
    // pixels wide mostly off the canvas, so the position and size arithmetic must not overflow for
    // the result to match the model.
    const text_case cases[] = {
        {"inside", 2, 3, "Hi!", 1, false},
        {"left edge cuts first glyph", -3, 2, "AB", 1, false},
        {"right edge cuts", 20, 2, "WXYZ", 1, false},
        {"top edge cuts", 1, -5, "g0", 1, false},
        {"bottom edge cuts", 1, 13, "g0", 1, false},
        {"corner", -6, -6, "MM", 1, true},
        {"scale 2 with shadow", 1, 1, "Ag", 2, true},
        {"scale 3 cut on the left", -10, 0, "%&", 3, false},
        {"shadow only partly visible", -8, -8, "##", 1, true},
        {"far left", INT32_MIN, 0, "AAAA", 1, true},
        {"far right", INT32_MAX - 4, 0, "AAAA", 1, true},
        {"far below", 0, INT32_MAX - 1, "A", 2, true},
        {"huge scale", -3000, -1000, "A", 1000, true},
        {"space and control bytes are blank cells", 0, 4, "A \n\tB", 1, true},
    };
    const int32_t W = 24, H = 16;
    for (const text_case& tc : cases) {
        Canvas c(W, H, grey);
        draw_text(c, tc.x, tc.y, tc.text, orange, tc.scale, tc.shadow);
        const Canvas want = expected_text(W, H, grey, tc.x, tc.y, tc.text, orange, tc.scale, tc.shadow);
        EXPECT_EQ(first_difference(c, want), "") << tc.what;
    }
}

TEST(DrawText, HighBytesDrawAsQuestionMark) {
    Canvas high(40, 8, grey), plain(40, 8, grey);
    // The literal is split after \xC8 because a hex escape would otherwise take in the following
    // b; the bytes 0x80, 0xC8 and 0xFF all come out as question marks.
    draw_text(high, 0, 0, "a\xC8" "b\xFF\x80", orange);
    draw_text(plain, 0, 0, "a?b??", orange);
    EXPECT_EQ(first_difference(high, plain), "");
}

TEST(DrawText, ScaleBelowOneDrawsNothing) {
    for (int32_t scale : {0, -1}) {
        Canvas c(16, 16, grey);
        draw_text(c, 0, 0, "AB", orange, scale, true);
        EXPECT_EQ(count_pixels(c, grey), 16 * 16) << scale;
    }
}

TEST(TextMetrics, WidthAndCentring) {
    // Each character is an 8-pixel cell times the scale: 11 * 8 * 2 = 176, and centring on 400
    // gives (400 - 176) / 2 = 112.
    EXPECT_EQ(text_width("ONLINE GAME", 2), 176);
    EXPECT_EQ(text_width("", 3), 0);
    const Canvas c(400, 300);
    EXPECT_EQ(centred_x(c, "ONLINE GAME", 2), 112);
    EXPECT_EQ(centred_x(c, "abc", 1), 188); // 200 - 24 / 2
    EXPECT_EQ(centred_x(c, std::string(60, 'x'), 1), -40); // wider than the canvas
    const Canvas odd(7, 1);
    EXPECT_EQ(centred_x(odd, "a", 1), -1);  // 3 - 4
}

TEST(WrapCharsPerLine, CellsThatFitWithMargin) {
    struct {
        int32_t width, x, want;
    } const cases[] = {
        {400, 4, 49}, {400, 12, 48}, {400, 16, 47},
        {400, 382, 2}, // 18 pixels of room: the narrowest that still gets its own count
        {400, 383, 1}, {400, 399, 1}, {400, 500, 1}, {10, 0, 1},
        {400, -100, 62},
        {400, INT32_MIN, 268435505}, // (400 + 2^31 - 2) / 8: no overflow for absurd positions
    };
    // The counts fit (width - x - 2) / 8 rounded down, with a floor of 1: at x = 16 that is 382 /
    // 8 = 47, and at x = 383 it is 15 / 8 = 1.
    for (const auto& tc : cases) {
        EXPECT_EQ(wrap_chars_per_line(tc.width, tc.x), tc.want) << tc.width << " at x " << tc.x;
    }
}

// Calls next_wrapped_line until the view is empty, so each call must remove the line it returns,
// and any spaces dropped at a break, from text, or this loop never ends.
std::vector<std::string> wrap_all(std::string_view text, int32_t n) {
    std::vector<std::string> lines;
    while (!text.empty()) lines.emplace_back(next_wrapped_line(text, n));
    return lines;
}

// Joins count words of ten repeated letters a, b, c and so on with single spaces, which makes 11 *
// count - 1 bytes.
std::string ten_letter_words(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ' ';
        s += std::string(10, char('a' + i));
    }
    return s;
}

TEST(NextWrappedLine, BreaksAtLastSpaceOrCutsLongWords) {
    const std::string words = ten_letter_words(11); // 120 bytes, spaces at 10, 21, 32, 43, 54 ...
    ASSERT_EQ(words.size(), 120u);
    const std::string word(120, 'w');
    // In the first case the spaces at or before index 49 are at 10, 21, 32 and 43, so the line
    // ends at 43 and the next starts at 44; the same step from 44 ends the second line at 87.
    struct {
        const char* what;
        std::string text;
        int32_t n;
        std::vector<std::string> want;
    } const cases[] = {
        {"words break after the last space at or before index 49", words, 49,
         {words.substr(0, 43), words.substr(44, 43), words.substr(88, 32)}},
        {"one long word is cut", word, 49, {std::string(49, 'w'), std::string(49, 'w'), std::string(22, 'w')}},
        {"space exactly at index n", "abcd efgh", 4, {"abcd", "efgh"}},
        {"space only at index 0 is no break", " abcdefgh", 4, {" abc", "defg", "h"}},
        {"leading space of the text is kept when it fits", "  ab", 4, {"  ab"}},
        {"runs of spaces after a break are dropped", "ab   cd", 3, {"ab ", "cd"}},
        {"trailing spaces after a break leave no empty line", "abcd    ", 4, {"abcd"}},
        {"exactly n bytes is one line", "abcd", 4, {"abcd"}},
        {"one character per line", "ab c", 1, {"a", "b", "c"}},
        {"empty text has no lines", "", 10, {}},
    };
    for (const auto& tc : cases) EXPECT_EQ(wrap_all(tc.text, tc.n), tc.want) << tc.what;
}

// draw_wrapped puts each line where draw_text would, one line height apart, with its shadow.
TEST(DrawWrapped, DrawsLinesAndReturnsYBelowThem) {
    const std::string text = ten_letter_words(11);
    for (bool shadow : {false, true}) {
        Canvas c(400, 60, grey);
        EXPECT_EQ(draw_wrapped(c, 4, 5, text, orange, 10, shadow), 35);

        Canvas want(400, 60, grey);
        draw_text(want, 4, 5, text.substr(0, 43), orange, 1, shadow);
        draw_text(want, 4, 15, text.substr(44, 43), orange, 1, shadow);
        draw_text(want, 4, 25, text.substr(88), orange, 1, shadow);
        EXPECT_EQ(first_difference(c, want), "") << "shadow " << shadow;
    }
}

TEST(DrawWrapped, EmptyTextDrawsNothing) {
    Canvas c(100, 20, grey);
    EXPECT_EQ(draw_wrapped(c, 4, 7, "", orange, 10, true), 7);
    EXPECT_EQ(count_pixels(c, grey), 100 * 20);
}

// Less than 18 pixels to the right of x: one character per line, and the lines still clip.
TEST(DrawWrapped, NarrowCanvasWrapsOneCharacterPerLine) {
    Canvas c(20, 40, grey);
    // There are 16 pixels of room, and (16 - 2) / 8 gives one cell per line; the space is dropped
    // at a break, and three lines of 9 from 0 end at 27.
    EXPECT_EQ(draw_wrapped(c, 4, 0, "AB C", orange, 9, false), 27);
    Canvas want(20, 40, grey);
    draw_text(want, 4, 0, "A", orange);
    draw_text(want, 4, 9, "B", orange);
    draw_text(want, 4, 18, "C", orange);
    EXPECT_EQ(first_difference(c, want), "");
}

TEST(DrawParagraph, WrapsAtSixteenWithShadowTwelveRowsApart) {
    const std::string text = ten_letter_words(6); // 65 bytes: 47 per line at x = 16
    Canvas c(400, 60, grey);
    int32_t y = 10;
    // y advances by reference: two lines of 12 from 10 give 34, split at the space at 43, the last
    // one at or before index 47.
    draw_paragraph(c, y, text, orange);
    EXPECT_EQ(y, 34);
    Canvas want(400, 60, grey);
    draw_text(want, 16, 10, text.substr(0, 43), orange, 1, true);
    draw_text(want, 16, 22, text.substr(44), orange, 1, true);
    EXPECT_EQ(first_difference(c, want), "");
}

TEST(OverlayLine, DrawsAtEightWithShadowOrLeavesBlankLine) {
    Canvas c(200, 40, grey);
    int32_t y = 6;
    // An empty line draws nothing but still moves y down by 11, from 6 to 17.
    overlay_line(c, y, "", orange);
    EXPECT_EQ(y, 17);
    EXPECT_EQ(count_pixels(c, grey), 200 * 40);

    overlay_line(c, y, "F1  Help", orange);
    EXPECT_EQ(y, 28);
    const Canvas want = expected_text(200, 40, grey, 8, 17, "F1  Help", orange, 1, true);
    EXPECT_EQ(first_difference(c, want), "");
}

} // namespace
