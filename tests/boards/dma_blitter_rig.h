// A blitter on a machine with no processors, driven only through its register slots the way
// the main processor drives it, plus a writer for small synthetic graphics images.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "boards/dma_blitter.h"
#include "emu/running_machine.h"

// Packs pixels into the little-endian bit stream the blitter reads: bit n of the stream is
// bit (n & 7) of byte n >> 3, and a pixel's lowest bit comes first.
struct bit_image {
    std::vector<uint8_t> bytes;
    uint32_t bit = 0;  // next bit to write

    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++bit) {
            if (bytes.size() <= (bit >> 3)) bytes.resize((bit >> 3) + 1, 0);
            if ((value >> i) & 1) bytes[bit >> 3] |= uint8_t(1u << (bit & 7));
        }
    }
    void put_pixels(const std::vector<uint32_t>& pixels, int bpp) {
        for (uint32_t p : pixels) put(p, bpp);
    }
    // A skip-coded row: the skip byte (low nibble pre, high nibble post), then the stored pixels.
    void put_coded_row(uint8_t skip, const std::vector<uint32_t>& stored, int bpp) {
        put(skip, 8);
        put_pixels(stored, bpp);
    }
};

// The transfer a test wants, in plain numbers; `run` writes it through the register slots.
struct blit {
    uint32_t source = 0;  // bit address as the processor writes it
    uint16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t control = 0;  // without the start bit
    uint16_t palette = 0x0A00;
    uint16_t colour = 0x5C;
    uint16_t skips = 0;
    uint16_t scale_x = 0, scale_y = 0;
    uint16_t clip_left = 0, clip_right = 1023, clip_top = 0, clip_bottom = 511;
};

constexpr uint16_t start_bit = 0x8000;
constexpr uint16_t pattern = 0x7E55;  // what untouched destination cells hold in draw tests

inline uint16_t bpp_field(int bpp) { return uint16_t((bpp & 7) << 12); }

struct blitter_rig {
    running_machine machine;
    dma_blitter blitter;
    std::vector<std::pair<int, emu_time>> interrupts;  // hook argument and the time it came

    explicit blitter_rig(std::vector<uint8_t> rom = {}, bool large_rom = false) {
        blitter.set_rom_form(large_rom ? large_rom_form : small_rom_form);
        blitter.build(machine, std::move(rom));
        blitter.interrupt_hook = [this](int state) { interrupts.emplace_back(state, machine.time_now()); };
    }

    // Writes register `index` through the slot that reaches it, switching the CONFIG layout
    // for the clip registers as a game must, and restoring CONFIG afterwards.
    void set(uint32_t index, uint16_t value) {
        constexpr uint16_t direct = 0x20;
        const uint16_t config = blitter.register_value(dma_blitter::CONFIG);
        if (index == dma_blitter::CLIP_LEFT || index == dma_blitter::CLIP_RIGHT) {
            blitter.register_write(15, config & ~direct, 0xFFFF);
            blitter.register_write(index - 4, value, 0xFFFF);
            blitter.register_write(15, config, 0xFFFF);
        } else if (index == dma_blitter::CLIP_TOP || index == dma_blitter::CLIP_BOTTOM) {
            blitter.register_write(15, config | direct, 0xFFFF);
            blitter.register_write(index, value, 0xFFFF);
            blitter.register_write(15, config, 0xFFFF);
        } else {
            blitter.register_write(index, value, 0xFFFF);
        }
    }

    void run(const blit& b) {
        set(dma_blitter::SKIPS, b.skips);
        set(dma_blitter::SOURCE_LO, uint16_t(b.source));
        set(dma_blitter::SOURCE_HI, uint16_t(b.source >> 16));
        set(dma_blitter::DEST_X, b.x);
        set(dma_blitter::DEST_Y, b.y);
        set(dma_blitter::WIDTH, b.width);
        set(dma_blitter::HEIGHT, b.height);
        set(dma_blitter::PALETTE, b.palette);
        set(dma_blitter::COLOUR, b.colour);
        set(dma_blitter::SCALE_X, b.scale_x);
        set(dma_blitter::SCALE_Y, b.scale_y);
        set(dma_blitter::CLIP_LEFT, b.clip_left);
        set(dma_blitter::CLIP_RIGHT, b.clip_right);
        set(dma_blitter::CLIP_TOP, b.clip_top);
        set(dma_blitter::CLIP_BOTTOM, b.clip_bottom);
        set(dma_blitter::CONTROL, uint16_t(b.control | start_bit));
    }

    uint16_t& cell(uint32_t x, uint32_t y) { return blitter.vram()[y * 512 + x]; }

    void fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint16_t value) {
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i) cell(x + i, y + j) = value;
    }

    // Cells of a rectangle, row by row.
    std::vector<uint16_t> region(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        std::vector<uint16_t> out;
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i) out.push_back(cell(x + i, y + j));
        return out;
    }
};

inline void PrintTo(const emu_time& t, std::ostream* os) { *os << t.seconds << " s + " << t.attoseconds << " as"; }

// Nanoseconds as emulated time.
inline emu_time ns(uint64_t n) {
    return emu_time{int32_t(n / 1'000'000'000), int64_t(n % 1'000'000'000) * 1'000'000'000};
}
