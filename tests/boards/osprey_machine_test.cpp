// Board B's own behaviour on top of the shared main board: its memory map (I/O word
// selection, the CMOS write-enable latch, the sound latch lanes, the blitter's two
// addresses), the DIP word, the sound board's reset through I/O control word 1, and the
// slots that differ from board A.
#include <gtest/gtest.h>

#include "boards/board_factory.h"
#include "osprey_fixture.h"

namespace {

constexpr uint32_t cmos = 0x01400000, cmos_enable = 0x01480000;
constexpr uint32_t sound_data = 0x01680000;
constexpr uint32_t io_words = 0x01800000;

TEST(OspreyMachine, CmosTakesOnlyTheWriteRightAfterItsEnable) {
    auto board = make_osprey();
    board->poke(cmos, 0x1111, 0xFFFF);
    EXPECT_EQ(board->cmos()[0], 0) << "no enable yet";
    board->poke(cmos_enable + 0x1230, 0, 0xFFFF);
    board->poke(cmos + 0x10, 0x2222, 0xFFFF);
    board->poke(cmos + 0x20, 0x3333, 0xFFFF);
    EXPECT_EQ(board->cmos()[1], 0x2222);
    EXPECT_EQ(board->cmos()[2], 0) << "the enable covers one write";

    // The latch is not on the reset line.
    board->poke(cmos_enable, 0, 0xFFFF);
    board->reset();
    EXPECT_TRUE(board->cmos_write_enabled());
    board->poke(cmos + 0x5FFF0, 0x4444, 0x00FF);
    EXPECT_EQ(board->cmos()[0x5FFF], 0x0044) << "the last word, low lane only";
    EXPECT_EQ(board->save_nvram().size(), 49152u);
}

TEST(OspreyMachine, InputWordsAreSelectedByTheWordNumberAndBit6) {
    auto board = make_osprey();
    player_inputs inputs;
    inputs.player[0][control_left] = 1;  // IN0 bit 2
    inputs.player[2][control_up] = 1;    // IN2 bit 0
    inputs.player[0][control_coin] = 1;  // IN1 bit 0
    board->set_inputs(inputs);
    board->set_dips(dip_settings{});
    const struct {
        uint32_t address;
        uint16_t expected;
    } cases[] = {
        {io_words + 0x00, 0xFFFB}, {io_words + 0x10, 0xFFFE}, {io_words + 0x20, 0x8F7D}, {io_words + 0x30, 0xFFFE},
        {io_words + 0x40, 0x0C00},  // the sound board's status: both latches read
        {io_words + 0x50, 0xFFFF}, {io_words + 0x60, 0xFFFF}, {io_words + 0x70, 0xFFFF},
        {io_words + 0x7FF80, 0xFFFB},  // the I/O words repeat through the range
    };
    for (const auto& c : cases) EXPECT_EQ(board->peek(c.address), c.expected) << std::hex << c.address;
}

TEST(OspreyMachine, DipWordFromTheSettings) {
    auto board = make_osprey();
    const struct {
        dip_settings dips;
        uint16_t expected;
    } cases[] = {
        {{true, true, 0, true}, 0x8F7D},
        {{true, false, 1, false}, 0x8B7D},
        {{false, true, 0, true}, 0x7F7D},
        {{false, false, 2, true}, 0x777D},
    };
    for (const auto& c : cases) {
        board->set_dips(c.dips);
        EXPECT_EQ(board->input_word(3), c.expected);
    }
}

TEST(OspreyMachine, SoundLatchTakesTheLowLaneOnly) {
    auto board = make_osprey();
    board->poke(sound_data, 0x1234, 0xFF00);
    EXPECT_EQ(board->sound().in_count(), 0u) << "high lane only: ignored";
    board->poke(sound_data, 0x1234, 0x00FF);
    EXPECT_EQ(board->sound().in_count(), 1u);
    board->run_frame();
    EXPECT_EQ(board->sound().input_latch(), 0x34);
    EXPECT_EQ(board->peek(io_words + 0x40) & 0x0800, 0) << "not yet read by the sound program";
}

TEST(OspreyMachine, BlitterRegistersAnswerAtBothAddresses) {
    auto board = make_osprey();
    board->poke(0x01A00090, 0x0055, 0xFFFF);  // COLOUR
    EXPECT_EQ(board->peek(0x01A80090), 0x0055);
    board->poke(0x01A80080, 0x1200, 0xFFFF);  // PALETTE
    EXPECT_EQ(board->peek(0x01A00080), 0x1200);
    EXPECT_EQ(board->blitter().register_value(dma_blitter::PALETTE), 0x1200);
    // Board B's video control word: ROM bank from bits 8-9, read back.
    board->poke(0x01B00000, 0x0300, 0xFFFF);
    EXPECT_EQ(board->blitter().rom_bank_base(0), 3u * 0x800000);
    EXPECT_EQ(board->peek(0x01B00000), 0x0300);
}

// Control word 1 bit 4 holds the sound processor; the board resets at the next
// synchronisation point and boots page 0 again, so the processor starts afresh.
TEST(OspreyMachine, SoundResetThroughControlWord1BootsAFreshProgram) {
    auto board = make_osprey();
    board->run_frame();
    vocade_audio& sound = board->sound();
    EXPECT_EQ(sound.data_ram()[0x11], 1) << "started once";
    EXPECT_GT(sound.data_ram()[0x10], 1000);

    // Spoil the loaded program: only a fresh boot mends it.
    const uint32_t first_word = sound.internal_program_ram()[0];
    sound.program_bus().write(0, 0, 0xFFFFFF);
    board->poke(io_words + 0x10, 0x0010, 0xFFFF);
    board->run_frame();
    EXPECT_TRUE(sound.cpu().held_in_reset());
    EXPECT_EQ(sound.internal_program_ram()[0], first_word) << "booted again";
    const uint16_t turns = sound.data_ram()[0x10];
    board->run_frame();
    EXPECT_EQ(sound.data_ram()[0x10], turns) << "held";

    board->poke(io_words + 0x10, 0x0000, 0xFFFF);
    board->run_frame();
    EXPECT_FALSE(sound.cpu().held_in_reset());
    EXPECT_EQ(sound.data_ram()[0x11], 2) << "started again";
    EXPECT_EQ(board->io_control(1), 0);
}

TEST(OspreyMachine, InterfaceSlotsAndTheFactory) {
    auto board = make_osprey();
    board->poke(sound_data, 0x01, 0x00FF);
    board->run_frame();
    EXPECT_EQ(board->debug_stats().rfind("frames=1 dma=0 vocade in=1 out=0 dacirq=0 cyc=", 0), 0u)
        << board->debug_stats();
    EXPECT_EQ(board->main_device(), &board->cpu());
    EXPECT_EQ(board->sound_device(), &board->sound().cpu());
    EXPECT_STREQ(board->board_name(), "osprey");
    EXPECT_EQ(board->frame_width(), 400);
    EXPECT_EQ(board->frame_height(), 254);
    EXPECT_NEAR(board->frame_rate(), 54.7068, 0.0001);

    // The ROM hash covers the sound image.
    board_b_images other;
    other.program = kestrel_program_rom(idle_program);
    other.sound = vocade_rom(counting_sound_program);
    other.sound.back() = 0x0000;
    std::string status;
    std::unique_ptr<arcade_machine> built = build_machine(board_images(std::move(other)), status);
    ASSERT_NE(dynamic_cast<osprey_machine*>(built.get()), nullptr);
    EXPECT_NE(built->rom_hash(), board->rom_hash());
}

}  // namespace
