// Frame memory for the graphics tests: a screen ("frame") addressed in XY and linearly, and
// a linear source sheet with a pitch that is not a power of two. Pictures are written and
// read as rows of characters, one per pixel: a hex digit d stands for the pixel value d
// repeated to fill the pixel (so 8-bit 'a' is 0xAA, 16-bit 'a' is 0xAAAA; 1- and 2-bit
// pixels keep the digit's low bits) and '.' for 0.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "rig.h"

struct pixel_area {
    uint32_t base;   // bit address of pixel (0, 0)
    uint32_t pitch;  // bits per row
};

// I/O register addresses.
constexpr uint32_t io_control = 0xC00000B0, io_intenb = 0xC0000110, io_intpend = 0xC0000120,
                   io_convsp = 0xC0000130, io_convdp = 0xC0000140, io_psize = 0xC0000150,
                   io_pmask = 0xC0000160;

// CONTROL values.
constexpr uint16_t ctl_t = 1u << 5;
constexpr uint16_t ctl_w(int mode) { return uint16_t(mode << 6); }
constexpr uint16_t ctl_pbh = 1u << 8, ctl_pbv = 1u << 9;
constexpr uint16_t ctl_ppop(int op) { return uint16_t(op << 10); }

inline std::string hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
}
inline std::string xy(int x, int y) { return hex((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

struct graphics_rig : tms34010_rig {
    static constexpr pixel_area frame{0x00400000, 0x400};
    static constexpr pixel_area sheet{0x00600000, 0x300};
    int psize = 8;

    // The program's start: stack, pixel size, CONTROL, plane mask, the frame as the XY space
    // of both source and destination (OFFSET, CONVSP, CONVDP, DPTCH) and the sheet's pitch
    // as SPTCH.
    std::string setup(int pixel_size, uint16_t control = 0, uint16_t pmask = 0) {
        psize = pixel_size;
        return "  movi 0x100000, sp\n"
               "  movi " + std::to_string(pixel_size) + ", a0\n  move a0, @" + hex(io_psize) + ", 0\n"
               "  movi " + hex(control) + ", a0\n  move a0, @" + hex(io_control) + ", 0\n"
               "  movi " + hex(pmask) + ", a0\n  move a0, @" + hex(io_pmask) + ", 0\n"
               "  movi " + hex(frame.pitch) + ", a1\n  lmo a1, a0\n"
               "  move a0, @" + hex(io_convdp) + ", 0\n  move a0, @" + hex(io_convsp) + ", 0\n"
               "  move a1, b3\n"
               "  movi " + hex(sheet.pitch) + ", b1\n"
               "  movi " + hex(frame.base) + ", b4\n";
    }

    uint32_t address(const pixel_area& area, int x, int y) const {
        return area.base + uint32_t(y) * area.pitch + uint32_t(x * psize);
    }
    uint32_t pixel(const pixel_area& area, int x, int y) {
        uint32_t at = address(area, x, y);
        uint32_t mask = psize == 16 ? 0xFFFF : (1u << psize) - 1;
        return (peek(at & ~15u) >> (at & 15)) & mask;
    }
    void set_pixel(const pixel_area& area, int x, int y, uint32_t value) {
        uint32_t at = address(area, x, y);
        uint32_t mask = (psize == 16 ? 0xFFFF : (1u << psize) - 1) << (at & 15);
        uint16_t old = peek(at & ~15u);
        poke(at & ~15u, uint16_t((old & ~mask) | ((value << (at & 15)) & mask)));
    }

    uint32_t value_of(char c) const {
        if (c == '.') return 0;
        uint32_t digit = uint32_t(std::stoul(std::string(1, c), nullptr, 16));
        uint32_t value = 0;
        for (int at = 0; at < 16; at += 4) value |= digit << at;
        return psize == 16 ? value : value & ((1u << psize) - 1);
    }
    // The value repeated through a 32-bit register, as COLOR0 and COLOR1 hold colours.
    uint32_t pattern(char c) const {
        uint32_t result = 0;
        for (int at = 0; at < 32; at += psize) result |= value_of(c) << at;
        return result;
    }
    char char_of(uint32_t value) const {
        for (const char* c = ".123456789abcdef"; *c; ++c)
            if (value_of(*c) == value) return *c;
        return '?';
    }

    void paint(const pixel_area& area, int x, int y, const std::vector<std::string>& rows) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                set_pixel(area, x + int(c), y + int(r), value_of(rows[r][c]));
    }
    // Fills a w x h rectangle of the area with one character's value.
    void clear(const pixel_area& area, int x, int y, int w, int h, char c) {
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col) set_pixel(area, x + col, y + r, value_of(c));
    }
    // The rectangle as text, rows separated by newlines.
    std::string picture(const pixel_area& area, int x, int y, int w, int h) {
        std::string text;
        for (int r = 0; r < h; ++r) {
            if (r) text += '\n';
            for (int c = 0; c < w; ++c) text += char_of(pixel(area, x + c, y + r));
        }
        return text;
    }
};

inline std::string lines(const std::vector<std::string>& rows) {
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) text += (r ? "\n" : "") + rows[r];
    return text;
}
