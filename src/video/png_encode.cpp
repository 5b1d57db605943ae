#include "video/png_encode.h"

#include <png.h>

#include <cstring>

namespace {

void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct read_cursor {
    const std::vector<uint8_t>* data;
    size_t position;
};

void read_from_vector(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<read_cursor*>(png_get_io_ptr(png));
    // png_error does not return; it longjmps to decode_png's setjmp, so a short input ends the
    // decode as a failure rather than reading past the vector.
    if (cursor->position + length > cursor->data->size()) png_error(png, "truncated PNG");
    std::memcpy(out, cursor->data->data() + cursor->position, length);
    cursor->position += length;
}

}  // namespace

std::vector<uint8_t> encode_png_rgb(const uint32_t* pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // Any later libpng error jumps back here, and the partly written output is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_to_vector, nullptr);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row starts width x 3 bytes after the previous one.
    for (int32_t y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool decode_png(const std::vector<uint8_t>& data, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    read_cursor cursor{&data, 0};
    png_set_read_fn(png, &cursor, read_from_vector);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    // After these transforms each row is read as four bytes per pixel: R, G, B, then filler or
    // alpha.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    width = int32_t(png_get_image_width(png, info));
    height = int32_t(png_get_image_height(png, info));
    pixels.assign(size_t(width) * size_t(height), 0);
    row.resize(png_get_rowbytes(png, info));
    for (int32_t y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row.data() + 4 * size_t(x);
            // The fourth byte is ignored, so the top byte is always 0xFF.
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
