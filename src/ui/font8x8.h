// The built-in 8 x 8 bitmap font: the public-domain font8x8 "basic" table (IBM PC style shapes).
//
// One glyph per byte value 0..127, eight row bytes from top to bottom. In each row byte bit 0 is
// the leftmost pixel and bit 7 the rightmost; a set bit is ink, a clear bit is left untouched.
// Glyphs 0..32 and 127 are blank; 33..126 are the printable ASCII characters.
#pragma once

#include <array>
#include <cstdint>

using glyph_rows = std::array<uint8_t, 8>;

extern const std::array<glyph_rows, 128> font8x8_basic;

// The glyph drawn for a text byte. The font has no glyphs above 127, so every byte 128..255
// (for instance the pieces of a UTF-8 sequence) is drawn as "?".
inline const glyph_rows& glyph_for(uint8_t byte) {
    return font8x8_basic[byte < 128 ? byte : uint8_t('?')];
}
