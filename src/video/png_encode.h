// PNG encoding of 32-bit pictures (0xAARRGGBB words, top row first) as 8-bit RGB, the top
// byte dropped, at zlib compression level 6.
#pragma once

#include <cstdint>
#include <vector>

// Empty when encoding fails.
std::vector<uint8_t> encode_png_rgb(const uint32_t* pixels, int32_t width, int32_t height);

// Decodes an 8-bit RGB or RGBA PNG back into 0xFFRRGGBB words (for tests and tools).
bool decode_png(const std::vector<uint8_t>& png, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);
