// The 6809's memory map on the ADPCM sound board: ROM and sample banking, the command latch
// and its IRQ, the chip ports with their counters, and the reset paths.
#include <gtest/gtest.h>

#include "harrow_adpcm_sound_rig.h"

namespace {

class harrow_map : public ::testing::Test {
protected:
    void SetUp() override {
        rig.assemble(harrow_rig::idle_program);
        // Bank markers: first and last byte of each 32 KiB bank and of the fixed window.
        for (int bank = 0; bank < 4; ++bank) {
            rig.program[bank * 0x8000] = uint8_t(0xB0 + bank);
            rig.program[bank * 0x8000 + 0x7FFF] = uint8_t(0xE0 + bank);
        }
        rig.program[0x1C001] = 0xC1;  // the idle program's byte 0 is its branch
    }

    harrow_rig rig;
};

TEST_F(harrow_map, program_rom_banks_and_fixed_window) {
    rig.boot();
    struct { uint8_t bank; uint16_t address; uint8_t expected; } cases[] = {
        {0, 0x4000, 0xB0}, {1, 0x4000, 0xB1}, {2, 0xBFFF, 0xE2}, {3, 0xBFFF, 0xE3},
        {5, 0x4000, 0xB1}, {7, 0xBFFF, 0xE3},  // banks 4-7 repeat 0-3
        {0, 0xC001, 0xC1}, {6, 0xC001, 0xC1}, {2, 0xFFFF, uint8_t(rig.program[0x1FFFF])},
    };
    for (const auto& c : cases) {
        rig.write(0x2000, uint8_t(0xF8 | c.bank));
        EXPECT_EQ(rig.board.rom_bank(), c.bank);
        EXPECT_EQ(rig.read(c.address), c.expected) << "bank " << int(c.bank) << " address " << std::hex << c.address;
    }
    rig.write(0x2000, 0);
    rig.write(0x4000, 0x00);  // ROM ignores writes
    rig.write(0xC001, 0x00);
    EXPECT_EQ(rig.read(0x4000), 0xB0);
    EXPECT_EQ(rig.read(0xC001), 0xC1);
}

TEST_F(harrow_map, ram_ports_and_unmapped_reads) {
    rig.boot();
    rig.write(0x0000, 0x12);
    rig.write(0x1FFF, 0x34);
    EXPECT_EQ(rig.read(0x0000), 0x12);
    EXPECT_EQ(rig.read(0x1FFF), 0x34);
    // Write-only ports, the YM2151's even address and the hole at 0x3800 read all ones.
    for (uint16_t address : {0x2000, 0x23FF, 0x2400, 0x2800, 0x2BFF, 0x3400, 0x3800, 0x3BFF, 0x3C00, 0x3FFF})
        EXPECT_EQ(rig.read(address), 0xFF) << std::hex << address;
    EXPECT_EQ(rig.read(0x2401), 0x00);  // YM2151 status: no timer flags
    EXPECT_EQ(rig.read(0x27FF), 0x00);  // mirrored through the range
    EXPECT_EQ(rig.read(0x2C00), 0xF0);  // OKI status: no voice plays
}

TEST_F(harrow_map, command_latch_raises_irq_until_read) {
    rig.boot();
    rig.board.write_command(0x42);
    EXPECT_EQ(rig.irq(), 0);  // latched by the timer, at the next step of the machine
    rig.run_until_us(10);
    EXPECT_EQ(rig.board.command_latch(), 0x42);
    EXPECT_EQ(rig.irq(), 1);

    rig.board.write_command(0x43);  // before the program read it: overwritten, IRQ stays
    rig.run_until_us(20);
    EXPECT_EQ(rig.irq(), 1);
    rig.write(0x3000, 0x99);  // writes to the latch are ignored
    EXPECT_EQ(rig.read(0x3000), 0x43);
    EXPECT_EQ(rig.irq(), 0);
    EXPECT_EQ(rig.read(0x33FF), 0x43);  // the byte stays
    EXPECT_EQ(rig.board.command_count(), 2u);
}

TEST_F(harrow_map, chip_writes_are_counted_and_the_dac_is_offset_binary) {
    rig.boot();
    rig.write(0x2400, 0x14);
    rig.write(0x2401, 0x00);
    rig.write(0x2C00, 0x78);
    struct { uint8_t data; float value; } dac_cases[] = {{0x00, -1.0f}, {0x40, -0.5f}, {0x80, 0.0f}, {0xFF, 127.0f / 128.0f}};
    EXPECT_EQ(rig.board.dac().value(), 0.0f);  // silent until written
    for (const auto& c : dac_cases) {
        rig.write(0x2BFF, c.data);
        EXPECT_EQ(rig.board.dac().value(), c.value) << int(c.data);
    }
    rig.write(0x3C00, 0x55);  // accepted, no effect
    EXPECT_EQ(rig.board.ym_write_count(), 2u);
    EXPECT_EQ(rig.board.oki_write_count(), 1u);
    EXPECT_EQ(rig.board.dac_write_count(), 4u);
    EXPECT_EQ(rig.board.command_count(), 0u);
}

TEST_F(harrow_map, sample_banks_move_the_lower_half_of_the_oki_space) {
    // Each 128 KiB block of the 1 MiB sample space holds its own number.
    for (uint32_t offset = 0; offset < 0x100000; offset += 0x100) rig.sample_byte(offset) = uint8_t(offset >> 17);
    rig.sample_byte(0x1FF00) = 0;
    rig.boot();
    const uint8_t block_of_bank[8] = {2, 2, 1, 0, 7, 6, 5, 4};
    for (uint8_t bank = 0; bank < 8; ++bank) {
        rig.write(0x3400, uint8_t(0xF8 | bank));
        EXPECT_EQ(rig.board.sample_bank(), bank);
        EXPECT_EQ(rig.board.read_sample(0x00000), block_of_bank[bank]) << "bank " << int(bank);
        EXPECT_EQ(rig.board.read_sample(0x1FF00), block_of_bank[bank]) << "bank " << int(bank);
        // The upper half is always the last 128 KiB of the first sample ROM.
        EXPECT_EQ(rig.board.read_sample(0x20000), 3);
        EXPECT_EQ(rig.board.read_sample(0x3FF00), 3);
    }
}

TEST_F(harrow_map, a_bank_change_reaches_a_voice_already_playing) {
    // The same phrase table in banks 3 (block 0) and 2 (block 1); the phrase data rises in
    // bank 3 (nibbles +7) and falls in bank 2 (nibbles -7).
    for (uint32_t block : {0x00000u, 0x20000u}) {
        rig.set_phrase(block, 1, 0x1000, 0x1FFF);
        for (uint32_t i = 0x1000; i < 0x2000; ++i) rig.sample_byte(block + i) = block ? 0xFF : 0x77;
    }
    rig.boot();
    rig.write(0x3400, 3);
    rig.write(0x2C00, 0x81);
    rig.write(0x2C00, 0x10);
    rig.run_until_us(2000);
    rig.write(0x3400, 2);
    const size_t switched = rig.board.oki().buffer().size();
    rig.run_until_us(4000);
    rig.board.oki().update();

    const std::vector<float>& out = rig.board.oki().buffer();
    ASSERT_GT(switched, 4u);
    ASSERT_GT(out.size(), switched + 4);
    for (size_t i = 1; i < switched; ++i) EXPECT_GE(out[i], out[i - 1]) << i;
    EXPECT_LT(out[switched], out[switched - 1]);
    for (size_t i = switched + 1; i < out.size(); ++i) EXPECT_LE(out[i], out[i - 1]) << i;
    EXPECT_EQ(rig.read(0x2C00), 0xF1);
}

TEST_F(harrow_map, reset_line_and_board_reset) {
    rig.set_phrase(0x40000, 1, 0x100, 0x1FF);  // bank 0's window
    rig.boot();
    rig.write(0x2000, 5);
    rig.board.write_command(0x11);
    rig.board.hold_reset(true);
    EXPECT_EQ(rig.board.rom_bank(), 0);
    EXPECT_TRUE(rig.board.cpu().held_in_reset());
    rig.run_until_us(10);
    EXPECT_EQ(rig.irq(), 0);  // the command waiting for the latch is dropped
    EXPECT_EQ(rig.board.command_latch(), 0x00);
    rig.board.hold_reset(false);
    EXPECT_FALSE(rig.board.cpu().held_in_reset());

    // Timer A overflowing with its IRQ enabled holds FIRQ; a voice plays and a start command
    // is half received. reset() clears all of it.
    rig.write(0x2400, 0x10);
    rig.write(0x2401, 0xFF);
    rig.write(0x2400, 0x11);
    rig.write(0x2401, 0x03);
    rig.write(0x2400, 0x14);
    rig.write(0x2401, 0x05);
    rig.run_until_us(100);
    EXPECT_EQ(rig.firq(), 1);
    rig.write(0x3400, 0);
    rig.write(0x2C00, 0x81);
    rig.write(0x2C00, 0x10);
    rig.write(0x2C00, 0x81);
    EXPECT_EQ(rig.read(0x2C00), 0xF1);
    rig.board.reset();
    EXPECT_EQ(rig.firq(), 0);
    EXPECT_EQ(rig.read(0x2C00), 0xF0);
    EXPECT_EQ(rig.board.oki().pending_phrase(), -1);
}

TEST_F(harrow_map, an_idle_board_is_silent) {
    rig.boot();
    rig.run_until_us(20'000);
    std::vector<float> out;
    rig.mixer.fetch_audio(out);
    EXPECT_EQ(out, std::vector<float>(960, 0.0f));
    ASSERT_EQ(rig.mixer.sources().size(), 3u);
    EXPECT_EQ(rig.mixer.sources()[0], &rig.board.ym2151());
    EXPECT_EQ(rig.mixer.sources()[1], &rig.board.dac());
    EXPECT_EQ(rig.mixer.sources()[2], &rig.board.oki());
}

}  // namespace
