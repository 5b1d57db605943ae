#include <gtest/gtest.h>

#include "ui/font8x8.h"

namespace {

TEST(Font8x8, PublishedShapes) {
    EXPECT_EQ(font8x8_basic['A'], (glyph_rows{0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00}));
    EXPECT_EQ(font8x8_basic['0'], (glyph_rows{0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x3E, 0x00}));
    EXPECT_EQ(font8x8_basic['g'], (glyph_rows{0x00, 0x00, 0x6E, 0x33, 0x33, 0x3E, 0x30, 0x1F}));
}

// Control bytes, space and delete are blank; every printable character has ink, so a row
// accidentally left out of the table would show up as a blank or shifted glyph here.
TEST(Font8x8, BlankAndPrintableGlyphs) {
    const glyph_rows blank{};
    for (int c = 0; c < 128; ++c) {
        const bool printable = c >= 33 && c <= 126;
        if (printable) {
            EXPECT_NE(font8x8_basic[size_t(c)], blank) << "glyph " << c;
        } else {
            EXPECT_EQ(font8x8_basic[size_t(c)], blank) << "glyph " << c;
        }
    }
}

TEST(Font8x8, BytesAbove127UseQuestionMark) {
    for (int b : {128, 200, 255}) EXPECT_EQ(&glyph_for(uint8_t(b)), &font8x8_basic['?']) << b;
    EXPECT_EQ(&glyph_for('z'), &font8x8_basic['z']);
}

} // namespace
