// Blitter start sequence and completion interrupt, register layouts, source-address rules, and
// the processor's and display's windows onto video RAM and the graphics ROM.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boards/dma_blitter_rig.h"

namespace {

bool busy(const dma_blitter& b) { return b.register_read(0) & 0x8000; }

TEST(dma_blitter_start, completion_interrupt_follows_41_ns_per_counted_pixel) {
    struct timing_case {
        const char* what;
        blit transfer;
        uint64_t delay_ns;
    };
    const uint16_t copy8 = uint16_t(3 | bpp_field(8));
    const std::vector<timing_case> cases{
        {"unscaled 10 x 3", {.x = 4, .width = 10, .height = 3, .control = copy8}, 30 * 41},
        {"operation 0 still takes the time", {.x = 4, .width = 10, .height = 3, .control = bpp_field(8)}, 30 * 41},
        // (10 x 256 / 0x80) x (3 x 256 / 0x300) = 20 x 1 pixels.
        {"scaled", {.x = 4, .width = 10, .height = 3, .control = copy8, .scale_x = 0x80, .scale_y = 0x300}, 20 * 41},
        // (7 x 256 / 0x300) x (5 x 256 / 0x100): the divisions truncate.
        {"scaled, truncating", {.x = 4, .width = 7, .height = 5, .control = copy8, .scale_x = 0x300}, 2 * 5 * 41},
        {"source out of range", {.source = 0x20000000, .x = 4, .width = 10, .height = 3, .control = copy8}, 0},
    };
    for (const timing_case& c : cases) {
        bit_image image;
        image.put_pixels({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 8);
        blitter_rig rig(image.bytes);
        rig.cell(4, 0) = pattern;
        rig.run(c.transfer);
        EXPECT_EQ(rig.blitter.start_count(), 1u) << c.what;
        ASSERT_EQ(rig.interrupts.size(), 1u) << c.what;
        EXPECT_EQ(rig.interrupts[0], std::make_pair(0, time_zero)) << c.what;
        EXPECT_TRUE(busy(rig.blitter)) << c.what;
        const bool draws = c.transfer.control & 15 && c.transfer.source == 0;
        EXPECT_EQ(rig.cell(4, 0), draws ? 0x0A09 : pattern) << c.what;

        if (c.delay_ns > 0) {
            rig.machine.run_until(ns(c.delay_ns - 1));
            EXPECT_EQ(rig.interrupts.size(), 1u) << c.what << ": completed early";
            EXPECT_TRUE(busy(rig.blitter)) << c.what;
        }
        rig.machine.run_until(ns(c.delay_ns + 1000));
        ASSERT_EQ(rig.interrupts.size(), 2u) << c.what;
        EXPECT_EQ(rig.interrupts[1], std::make_pair(1, ns(c.delay_ns))) << c.what;
        EXPECT_FALSE(busy(rig.blitter)) << c.what;
    }
}

TEST(dma_blitter_start, a_start_while_busy_draws_at_once_and_rearms_the_timer) {
    blitter_rig rig;
    rig.run({.width = 10, .height = 10, .control = uint16_t(12 | bpp_field(8)), .colour = 1});  // 4100 ns
    rig.machine.run_until(ns(1000));
    rig.run({.y = 20, .width = 10, .height = 1, .control = uint16_t(12 | bpp_field(8)), .colour = 2});  // 410 ns
    EXPECT_EQ(rig.cell(0, 20), 0x0A02);
    rig.machine.run_until(ns(10000));
    const std::vector<std::pair<int, emu_time>> expected{{0, time_zero}, {0, ns(1000)}, {1, ns(1410)}};
    EXPECT_EQ(rig.interrupts, expected);
    EXPECT_EQ(rig.blitter.start_count(), 2u);
}

TEST(dma_blitter_start, control_write_without_start_bit_only_clears_the_interrupt) {
    blitter_rig rig;
    rig.run({.width = 4, .height = 1, .control = uint16_t(12 | bpp_field(8)), .colour = 1});
    rig.machine.run_until(ns(1000));
    rig.interrupts.clear();
    rig.cell(0, 1) = pattern;

    // Everything set up for a transfer, but bit 15 left clear.
    rig.set(dma_blitter::DEST_Y, 1);
    rig.set(dma_blitter::CONTROL, uint16_t(12 | bpp_field(8)));
    rig.machine.run_until(ns(5000));
    EXPECT_EQ(rig.interrupts, (std::vector<std::pair<int, emu_time>>{{0, ns(1000)}}));
    EXPECT_EQ(rig.cell(0, 1), pattern);
    EXPECT_EQ(rig.blitter.start_count(), 1u);
    EXPECT_FALSE(busy(rig.blitter));
}

TEST(dma_blitter_registers, config_bit_5_chooses_the_write_layout_and_reads_are_direct) {
    blitter_rig rig;
    auto& b = rig.blitter;
    // Bit 5 clear: slots 12 and 13 reach the left and right clip.
    b.register_write(12, 0x0111, 0xFFFF);
    b.register_write(13, 0x0222, 0xFFFF);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_LEFT), 0x0111);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_RIGHT), 0x0222);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_TOP), 0);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_BOTTOM), 0);
    // Bit 5 set (other CONFIG bits are kept too): the top and bottom clip.
    b.register_write(15, 0x00A5, 0xFFFF);
    b.register_write(12, 0x0033, 0xFFFF);
    b.register_write(13, 0x0044, 0xFFFF);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_TOP), 0x0033);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_BOTTOM), 0x0044);
    EXPECT_EQ(b.register_value(dma_blitter::CLIP_LEFT), 0x0111);
    EXPECT_EQ(b.register_read(15), 0x00A5);

    // Reads ignore the layout; slot 0 answers CONTROL, not SKIPS.
    b.register_write(15, 0, 0xFFFF);
    EXPECT_EQ(b.register_read(12), 0x0033);
    EXPECT_EQ(b.register_read(13), 0x0044);
    b.register_write(0, 0x1234, 0xFFFF);
    b.register_write(1, 0x0056, 0xFFFF);
    EXPECT_EQ(b.register_value(dma_blitter::SKIPS), 0x1234);
    EXPECT_EQ(b.register_read(0), 0x0056);
    EXPECT_EQ(b.register_read(1), 0x0056);

    // Byte lanes merge into the old value.
    b.register_write(6, 0xABCD, 0xFF00);
    EXPECT_EQ(b.register_read(6), 0xAB00);
    b.register_write(6, 0x1234, 0x00FF);
    EXPECT_EQ(b.register_read(6), 0xAB34);
}

TEST(dma_blitter_registers, left_clip_written_through_slot_12_clips_a_draw) {
    blitter_rig rig;
    rig.run({.x = 0, .width = 4, .height = 1, .control = uint16_t(12 | bpp_field(8)), .colour = 7});
    rig.blitter.register_write(15, 0, 0xFFFF);
    rig.blitter.register_write(12, 2, 0xFFFF);  // left clip, with CONFIG bit 5 clear
    rig.blitter.register_write(5, 1, 0xFFFF);
    rig.blitter.register_write(1, uint16_t(start_bit | 12 | bpp_field(8)), 0xFFFF);
    EXPECT_EQ(rig.region(0, 1, 4, 1), (std::vector<uint16_t>{0, 0, 0x0A07, 0x0A07}));
}

TEST(dma_blitter_start, source_address_rules_of_both_boards) {
    struct source_case {
        const char* what;
        bool large_rom;
        uint32_t address;  // as written to SOURCE_HI:SOURCE_LO
        uint16_t op;
        bool draws;
        uint32_t source;  // bit address used, when drawing
    };
    const std::vector<source_case> cases{
        {"A: below the window, taken as is", false, 0x00001000, 3, true, 0x00001000},
        {"A: highest taken as is", false, 0x01FFFFF8, 3, true, 0x01FFFFF8},
        {"A: window base", false, 0x02000010, 3, true, 0x00000010},
        {"A: window top", false, 0x11FFFFF8, 3, true, 0x0FFFFFF8},
        {"A: past the window", false, 0x12000000, 3, false, 0},
        {"A: wraps after the window offset", false, 0xFA000040, 3, true, 0x00000040},
        {"B: highest", true, 0x0FFFFFF8, 3, true, 0x0FFFFFF8},
        {"B: one past", true, 0x10000000, 3, false, 0},
        {"B: just below the wrap", true, 0xF7FFFFFF, 3, false, 0},
        {"B: lowest that wraps", true, 0xF8000000, 3, true, 0x00000000},
        {"B: wraps", true, 0xF8000020, 3, true, 0x00000020},
        {"B: wraps high", true, 0xFFFFFFF0, 3, true, 0x07FFFFF0},
        {"B: 0x02000000 is not offset", true, 0x02000000, 3, true, 0x02000000},
        {"operation 12 ignores the address", false, 0x50000000, 12, true, 0},
        {"operation 13 keeps the range test", false, 0x50000000, 13, false, 0},
        {"operation 15 keeps the address", true, 0x00000100, 15, true, 0x00000100},
    };
    for (const source_case& c : cases) {
        // One marker byte where the pixel should come from (operations 12-15 ignore it), in
        // an image as large as a source address reaches.
        std::vector<uint8_t> rom(0x2000000, 0);
        rom[c.source >> 3] = 0x42;
        blitter_rig rig(std::move(rom), c.large_rom);
        rig.cell(0, 0) = pattern;
        rig.run({.source = c.address, .width = 1, .height = 1, .control = uint16_t(c.op | bpp_field(8)), .colour = 0x77});
        const uint16_t drawn = c.op >= 12 ? 0x0A77 : 0x0A42;
        EXPECT_EQ(rig.cell(0, 0), c.draws ? drawn : pattern) << c.what;
        if (c.draws) {
            EXPECT_EQ(rig.blitter.transfer().source, c.source) << c.what;
        }
        EXPECT_EQ(rig.blitter.start_count(), 1u) << c.what;
        rig.machine.run_until(ns(c.draws ? 41 : 0) + ns(1));
        ASSERT_EQ(rig.interrupts.size(), 2u) << c.what;
        EXPECT_EQ(rig.interrupts[1], std::make_pair(1, ns(c.draws ? 41 : 0))) << c.what;
    }
}

// The registers are 16 bits wide but the start uses only their low bits: junk above them must
// change nothing. A 10-bit destination y would write past the end of video RAM.
TEST(dma_blitter_start, registers_count_only_their_used_bits) {
    bit_image image;
    image.put_pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8);  // 4 x 3
    const blit clean{.source = 0, .x = 5, .y = 7, .width = 4, .height = 3, .control = uint16_t(3 | bpp_field(8)),
                     .palette = 0x0300, .clip_left = 6, .clip_right = 1023, .clip_top = 7,
                     .clip_bottom = 511};
    blit junk = clean;
    junk.x |= 0xFC00;
    junk.y |= 0xFE00;
    junk.width |= 0xFC00;
    junk.height |= 0xFC00;
    junk.palette |= 0x80FF;
    junk.clip_left |= 0xFC00;
    junk.clip_right |= 0xFC00;
    junk.clip_top |= 0xFE00;
    junk.clip_bottom |= 0xFE00;

    blitter_rig want(image.bytes), got(image.bytes);
    want.run(clean);
    got.run(junk);
    const uint16_t* a = want.blitter.vram();
    const uint16_t* b = got.blitter.vram();
    EXPECT_TRUE(std::equal(a, a + dma_blitter::vram_cells, b));
    EXPECT_EQ(got.region(5, 7, 4, 3),
              (std::vector<uint16_t>{0, 0x0302, 0x0303, 0x0304, 0, 0x0306, 0x0307, 0x0308, 0, 0x030A, 0x030B, 0x030C}));
}

TEST(dma_blitter_windows, video_ram_access_in_both_bank_modes) {
    blitter_rig rig;
    auto& b = rig.blitter;
    uint16_t* cells = b.vram();
    const uint32_t w = 0x1234;  // cells 0x2468 and 0x2469
    b.register_write(8, 0x3456, 0xFFFF);  // PALETTE

    // Board A: control bit 5 selects the colour-index bytes.
    b.video_control_write(0x0020, 0xFFFF);
    ASSERT_TRUE(b.video_bank_select());
    b.vram_write(w, 0xABCD, 0xFFFF);
    EXPECT_EQ(cells[2 * w], 0x56CD);
    EXPECT_EQ(cells[2 * w + 1], 0x34AB);
    b.vram_write(w, 0x1111, 0x00FF);
    EXPECT_EQ(cells[2 * w], 0x5611);
    EXPECT_EQ(cells[2 * w + 1], 0x34AB);
    b.vram_write(w, 0x2222, 0xFF00);
    EXPECT_EQ(cells[2 * w + 1], 0x3422);
    EXPECT_EQ(b.vram_read(w), 0x2211);

    // Bank select clear: the palette-bank bytes.
    b.video_control_write(0x0000, 0x00FF);
    ASSERT_FALSE(b.video_bank_select());
    cells[2 * w] = 0x1122;
    cells[2 * w + 1] = 0x3344;
    EXPECT_EQ(b.vram_read(w), 0x3311);
    b.vram_write(w, 0xABCD, 0xFFFF);
    EXPECT_EQ(cells[2 * w], 0xCD22);
    EXPECT_EQ(cells[2 * w + 1], 0xAB44);
    b.vram_write(w, 0x5566, 0xFF00);
    EXPECT_EQ(cells[2 * w], 0xCD22);
    EXPECT_EQ(cells[2 * w + 1], 0x5544);
    EXPECT_EQ(b.vram_read(w), 0x55CD);

    // The last word of the window reaches the last two cells.
    b.vram_write(0x3FFFF, 0x0102, 0xFFFF);
    EXPECT_EQ(cells[0x7FFFE], 0x0200);
    EXPECT_EQ(cells[0x7FFFF], 0x0100);
}

// A row move of many words lands as the same words written one at a time would, in both bank
// modes: whole runs of eight full-mask words, runs broken by a partial or empty mask, and the
// words after the last whole run.
TEST(dma_blitter_windows, row_writes_match_single_word_writes) {
    constexpr uint32_t count = 29, first = 0x2001;
    std::vector<uint16_t> data(count), masks(count, 0xFFFF);
    for (uint32_t i = 0; i < count; ++i) data[i] = uint16_t(0x9137 * (i + 1));
    masks[11] = 0x00FF;
    masks[12] = 0;
    masks[14] = 0xFF00;
    for (const bool bank_select : {true, false}) {
        blitter_rig rows, words;
        for (blitter_rig* rig : {&rows, &words}) {
            rig->blitter.register_write(8, 0x3456, 0xFFFF);  // PALETTE
            rig->blitter.video_control_write(bank_select ? 0x0020 : 0x0000, 0xFFFF);
            rig->fill(0, 32, 512, 1, pattern);  // the row of cell 2 * first
        }
        rows.blitter.vram_write_words(first, count, data.data(), masks.data());
        for (uint32_t i = 0; i < count; ++i) words.blitter.vram_write(first + i, data[i], masks[i]);
        EXPECT_EQ(rows.region(0, 32, 512, 1), words.region(0, 32, 512, 1)) << "bank select " << bank_select;
    }
}

TEST(dma_blitter_windows, video_control_word_of_each_board) {
    blitter_rig a;
    a.blitter.video_control_write(0x00A0, 0xFFFF);
    EXPECT_TRUE(a.blitter.video_bank_select());
    EXPECT_EQ(a.blitter.rom_bank_base(0), 0u) << "board A has no upper ROM half";
    a.blitter.video_control_write(0x0000, 0xFF00);  // the low lane is kept
    EXPECT_TRUE(a.blitter.video_bank_select());
    a.blitter.video_control_write(0x0800, 0xFFFF);  // board B's select bit means nothing here
    EXPECT_FALSE(a.blitter.video_bank_select());

    blitter_rig b({}, true);
    b.blitter.video_control_write(0x0A20, 0xFFFF);
    EXPECT_TRUE(b.blitter.video_bank_select());
    EXPECT_EQ(b.blitter.rom_bank_base(0), 0x1000000u);
    EXPECT_EQ(b.blitter.video_control(), 0x0A20);
    b.blitter.video_control_write(0x0300, 0xFF00);
    EXPECT_FALSE(b.blitter.video_bank_select());
    EXPECT_EQ(b.blitter.rom_bank_base(0), 0x1800000u);
    EXPECT_EQ(b.blitter.video_control(), 0x0320);
}

TEST(dma_blitter_windows, graphics_rom_reads_of_each_board) {
    std::vector<uint8_t> rom(0x2000000, 0);
    auto put16 = [&](uint32_t offset, uint16_t v) {
        rom[offset] = uint8_t(v);
        rom[offset + 1] = uint8_t(v >> 8);
    };
    put16(0x20, 0x1234);
    put16(0x400020, 0x5678);
    put16(0x800020, 0x9ABC);
    put16(0x1FFFFFE, 0xDEF0);

    blitter_rig a(rom);
    EXPECT_EQ(a.blitter.rom_read(0x10), 0x1234);
    // Word bit 21 picks bank base 1, initially 0x400000.
    EXPECT_EQ(a.blitter.rom_read(0x200010), 0x5678);

    blitter_rig b(rom, true);
    EXPECT_EQ(b.blitter.rom_read(0x10), 0x1234);
    EXPECT_EQ(b.blitter.rom_read(0x200010), 0x5678) << "board B has one linear window";
    b.blitter.video_control_write(0x0100, 0xFFFF);
    EXPECT_EQ(b.blitter.rom_read(0x10), 0x9ABC);
    b.blitter.video_control_write(0x0300, 0xFFFF);
    EXPECT_EQ(b.blitter.rom_read(0x3FFFFF), 0xDEF0);
    // Bank 3 with the window's highest words lies past the ROM: zero, and no fault.
    EXPECT_EQ(b.blitter.rom_read(0x4FFFFF), 0);
    EXPECT_EQ(b.blitter.rom_read(0xFFFFFFFF), 0);
}

TEST(dma_blitter_windows, shift_register_transfers_copy_one_row_of_cells) {
    blitter_rig rig;
    uint16_t* cells = rig.blitter.vram();
    for (uint32_t i = 0; i < dma_blitter::vram_cells; ++i) cells[i] = uint16_t(i * 7);

    std::vector<uint16_t> shift(1024);
    rig.blitter.to_shift_register(0x2000 << 3, shift.data());
    EXPECT_EQ(shift[0], uint16_t(0x2000 * 7));
    EXPECT_EQ(shift[1023], uint16_t((0x2000 + 1023) * 7));
    // A row starting too close to the end is moved back so all 1024 cells exist.
    rig.blitter.to_shift_register(0x7FFF0 << 3, shift.data());
    EXPECT_EQ(shift[0], uint16_t(0x7FC00 * 7));
    EXPECT_EQ(shift[1023], uint16_t(0x7FFFF * 7));

    for (uint32_t i = 0; i < 1024; ++i) shift[i] = uint16_t(0x8000 | i);
    rig.blitter.from_shift_register(0x400 << 3, shift.data());
    EXPECT_EQ(cells[0x3FF], uint16_t(0x3FF * 7));
    EXPECT_EQ(cells[0x400], 0x8000);
    EXPECT_EQ(cells[0x7FF], 0x83FF);
    EXPECT_EQ(cells[0x800], uint16_t(0x800 * 7));
}

TEST(dma_blitter_windows, scanline_reads_one_row_from_the_column_address) {
    blitter_rig rig;
    uint16_t* cells = rig.blitter.vram();
    for (uint32_t x = 0; x < 512; ++x) cells[3 * 512 + x] = uint16_t(0x8000 | (3 << 9) | x);  // bit 15 set

    running_machine& m = rig.machine;
    bitmap_t<uint16_t> bitmap;
    bitmap.allocate(24, 4);
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0xFFFF);
    tms34010_display_params p;
    p.rowaddr = 0x203;  // only the row bits inside video RAM count
    p.coladdr = 0xFE;   // column 508: the row wraps after 4 pixels
    p.heblnk = 10;
    p.hsblnk = 30;      // past the bitmap's width: stops at its edge
    rig.blitter.scanline_update(m.screen(), bitmap, 2, p);

    std::vector<uint16_t> line(bitmap.row(2), bitmap.row(2) + 24);
    std::vector<uint16_t> expected(24, 0xFFFF);
    for (int x = 10; x < 24; ++x) expected[size_t(x)] = uint16_t(((3 << 9) | ((508 + x - 10) & 0x1FF)) & 0x7FFF);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(bitmap.pix(1, 12), 0xFFFF);
    EXPECT_EQ(bitmap.pix(3, 12), 0xFFFF);
}

}  // namespace
