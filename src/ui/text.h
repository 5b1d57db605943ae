// Text drawing with the built-in 8 x 8 font (ui/font8x8.h).
//
// Text is a byte string. Each byte is one character cell of 8 x scale pixels square; bytes
// 128..255 draw as "?", and control bytes (line breaks included) draw as blank cells. Ink is
// written as is, without blending; pixels under clear font bits are left untouched, so text
// has no background. Everything clips to the canvas pixel by pixel: coordinates may be
// negative or beyond the edges.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/canvas.h"

// Width in pixels of a text at the given scale: 8 x scale x its length in bytes.
int32_t text_width(std::string_view text, int32_t scale = 1);

// The x at which a text starts when centred on the canvas:
// width / 2 - text_width / 2, both halves rounded towards zero.
int32_t centred_x(const Canvas& canvas, std::string_view text, int32_t scale = 1);

// Draws the text with its top-left corner at (x, y). With `shadow`, the same text is first
// drawn in opaque black one scale step down and to the right. A scale below 1 draws nothing.
void draw_text(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour,
               int32_t scale = 1, bool shadow = false);

// Characters per line for text wrapped at x on a canvas `canvas_width` wide: the cells that fit
// with a 2-pixel right margin, and always at least 1 (49 at x = 4 on a 400-wide canvas).
int32_t wrap_chars_per_line(int32_t canvas_width, int32_t x);

// Splits the next line of at most `chars_per_line` bytes off `rest` and returns it. The line
// breaks at the last space at or before index chars_per_line (a space right after a full line
// is a valid break); a word longer than a line is cut. Spaces after the break are dropped from
// `rest`. Returns an empty line only when `rest` is empty.
std::string_view next_wrapped_line(std::string_view& rest, int32_t chars_per_line);

// Draws the text at scale 1, word-wrapped to the canvas's right edge, one line every
// `line_height` rows from y down, each line's black shadow (when `shadow`) at (x + 1, y + 1)
// first. Returns the y below the last line (y itself for an empty text).
int32_t draw_wrapped(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour,
                     int32_t line_height, bool shadow);

// A paragraph of the information screens: wrapped at x = 16, 12 rows per line, with shadow,
// starting at `y`, which is advanced below it.
void draw_paragraph(Canvas& canvas, int32_t& y, std::string_view text, uint32_t colour);

// One line of the in-game help overlay: the text at (8, y) with its black shadow at (9, y + 1),
// then y advances by 11. An empty text only advances y (a blank line).
void overlay_line(Canvas& canvas, int32_t& y, std::string_view text, uint32_t colour);
