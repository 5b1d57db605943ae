// Board A built in-process from the system-test program: controls, DIP switches, NVRAM and
// reset as the program sees them, and two boards fed the same inputs staying identical (what
// online play's desynchronisation check relies on).
#include <gtest/gtest.h>

#include "boards/kestrel_machine.h"
#include "system_test_data/system_test_images.h"

namespace {

constexpr uint32_t results = 0x01000000;  // the program's result words, 16 bits apart
constexpr uint32_t cmos = 0x01400000;

// Result word n is read at results + 16 * n. For example, word 7 is at 0x01000070.
uint16_t result(kestrel_machine& board, uint32_t word) { return board.peek(results + 16 * word); }

std::unique_ptr<kestrel_machine> make_board() {
    auto board = std::make_unique<kestrel_machine>(
        system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test"));
    board->set_dips(dip_settings{});
    board->reset();
    return board;
}

// Inputs are set again before each frame, so the same inputs hold for the whole span.
void run_frames(kestrel_machine& board, int frames, const player_inputs& inputs = {}) {
    for (int i = 0; i < frames; ++i) {
        board.set_inputs(inputs);
        board.run_frame();
    }
}

TEST(SystemTestBoard, PlayerOneMovesTheSprite) {
    auto board = make_board();
    run_frames(*board, 10);
    const uint16_t x0 = result(*board, 7);
    // With no input, the x value starts at 20 and gains 2 a frame, giving 40 after 10 frames.
    EXPECT_EQ(x0, 20 + 2 * 10);

    player_inputs right;
    right.player[0][control_right] = 1;
    run_frames(*board, 10, right);
    // Holding right clears only bit 3 of IN0.
    EXPECT_EQ(result(*board, 3), 0xFFF7) << "IN0 as the program read it";
    // Holding right moves 6 a frame, so 40 + 60 = 100. Holding left below moves 4 back a frame, so
    // 100 - 20 = 80.
    EXPECT_EQ(result(*board, 7), x0 + 6 * 10);

    player_inputs left;
    left.player[0][control_left] = 1;
    run_frames(*board, 5, left);
    EXPECT_EQ(result(*board, 7), x0 + 6 * 10 - 4 * 5);
}

TEST(SystemTestBoard, ProgramReadsTheDipAndServiceWords) {
    auto board = make_board();
    board->set_dips(dip_settings{false, false, 1, false});
    player_inputs inputs;
    inputs.test_switch = 1;
    inputs.player[3][control_coin] = 1;
    run_frames(*board, 3, inputs);
    EXPECT_EQ(result(*board, 6), 0x7B5D);
    // Both switches read as cleared bits: bit 4 for TEST and bit 8 for the coin.
    EXPECT_EQ(result(*board, 4), 0xFEEF) << "IN1: TEST (bit 4) and player 4 coin (bit 8)";
}

TEST(SystemTestBoard, CmosCountsStartsAcrossNvramAndReset) {
    auto board = make_board();
    std::vector<uint8_t> nvram = board->save_nvram();
    // The program adds one to the start count it finds in NVRAM, so 41 becomes 42 after the reset.
    nvram[0] = 41;
    board->load_nvram(nvram);
    board->reset();
    run_frames(*board, 5);
    EXPECT_EQ(result(*board, 8), 42);
    EXPECT_EQ(board->save_nvram()[0], 42);
    EXPECT_EQ(board->peek(cmos + 16), 0x5AA5);

    // A reset restarts both programs; CMOS and video RAM keep their contents.
    const uint16_t background = board->blitter().vram()[100 * 512 + 395];
    board->reset();
    run_frames(*board, 5);
    // A second reset counts another start: 43.
    EXPECT_EQ(board->peek(cmos), 43);
    EXPECT_EQ(board->blitter().vram()[100 * 512 + 395], background);
    EXPECT_EQ(board->sound().bus().read(0x0010), 0xA5) << "the sound program started again";
    EXPECT_EQ(board->sound().bus().read(0x0000), 1) << "and has seen only the release command since";
}

TEST(SystemTestBoard, BoardsFedTheSameInputsStayIdentical) {
    auto a = make_board();
    auto b = make_board();
    player_inputs inputs;
    std::vector<float> audio_a, audio_b;
    uint32_t previous_hash = 0;
    for (int frame = 0; frame < 45; ++frame) {
        // Right is released for frames 0-6, held for 7-13, and so on. Both boards get the same
        // value each frame.
        inputs.player[0][control_right] = (frame / 7) % 2;
        a->set_inputs(inputs);
        b->set_inputs(inputs);
        a->run_frame();
        b->run_frame();
        a->fetch_audio(audio_a);
        b->fetch_audio(audio_b);
        // ASSERT stops at the first frame where the boards diverge.
        ASSERT_EQ(a->ram_hash(), b->ram_hash()) << "frame " << frame;
        // Guards against the comparison above passing because RAM never changes.
        EXPECT_NE(a->ram_hash(), previous_hash) << "the program changes RAM every frame";
        previous_hash = a->ram_hash();
    }
    ASSERT_EQ(a->frame_width() * a->frame_height(), b->frame_width() * b->frame_height());
    EXPECT_TRUE(std::equal(a->frame_buffer(), a->frame_buffer() + a->frame_width() * a->frame_height(),
                           b->frame_buffer()));
    // Audio is compared after all 45 frames, from the samples fetched on the last frame.
    EXPECT_EQ(audio_a, audio_b);
    EXPECT_EQ(a->rom_hash(), b->rom_hash());
}

}  // namespace
