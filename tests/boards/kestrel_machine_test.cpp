// Board A's own behaviour behind the board interface: the memory map, palette colours, the
// sound-command handshake, input and DIP words, NVRAM, hashes and the frame loop.
#include <gtest/gtest.h>

#include <cmath>

#include "boards/board_factory.h"
#include "cores/tms34010/registers.h"
#include "kestrel_fixture.h"

namespace {

// Addresses are bit addresses, so consecutive 16-bit words are 16 apart: word i of CMOS is at cmos
// + 16 * i, and inputs + 0x10 is the second input word.
constexpr uint32_t main_ram = 0x01000000, cmos = 0x01400000, inputs = 0x01600000, palette = 0x01800000;
constexpr uint32_t blitter_regs = 0x01A80000, sound_status = 0x01D00000, sound_control = 0x01D01030;
constexpr uint32_t io_base = 0xC0000000;

// Reference 32-bit FNV-1a over the bytes in order; the board's rom_hash and ram_hash must equal it
// on the byte sequences the hash test builds.
uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 0x811C9DC5u;
    for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

// One attosecond is 1e-18 seconds, so an emu_time of {0, 10'000'000'000'000} is 10 microseconds.
double seconds(const emu_time& t) { return double(t.seconds) + double(t.attoseconds) * 1e-18; }

TEST(KestrelMachine, StartsWithTheBoardsOwnTiming) {
    auto board = make_kestrel();
    EXPECT_EQ(board->frame_width(), 400);
    EXPECT_EQ(board->frame_height(), 254);
    // Both checks pin the same rate: a frame period of 0.01827925 s gives about 54.7068 frames per
    // second.
    EXPECT_NEAR(board->frame_rate(), 1.0 / 0.01827925, 1e-9);
    EXPECT_NEAR(board->frame_rate(), 54.7068, 1e-4);
    EXPECT_EQ(board->sample_rate(), 48000);
    // No frame has run yet, so the whole 400 x 254 buffer is still zero.
    for (int i = 0; i < 400 * 254; ++i) ASSERT_EQ(board->frame_buffer()[i], 0u);
}

TEST(KestrelMachine, MemoryMapReadsWhatWasWritten) {
    // Bytes 4 and 5 form the little-endian word 0x1234, which the graphics window shows at
    // 0x02000000 + 0x20, because byte 4 is bit 0x20.
    std::vector<uint8_t> graphics(0x10, 0);
    graphics[4] = 0x34;
    graphics[5] = 0x12;
    auto board = make_kestrel(idle_program, graphics);
    struct case_t {
        const char* what;
        uint32_t address;
        uint16_t data, mask, expected;
    };
    // The expected value is what a peek returns after the poke. A masked write keeps the other
    // lane, which is zero in fresh RAM: 0xAB55 under mask 0xFF00 reads 0xAB00. Ranges that drop
    // writes read 0xFFFF.
    const case_t cases[] = {
        {"main RAM word", main_ram + 0x10, 0xBEEF, 0xFFFF, 0xBEEF},
        {"main RAM high lane only", main_ram + 0x3FFFF0, 0xAB55, 0xFF00, 0xAB00},
        {"CMOS last word", cmos + 0x1FFF0, 0x1234, 0xFFFF, 0x1234},
        {"CMOS low lane only", cmos, 0x5678, 0x00FF, 0x0078},
        {"palette", palette + 0x7FFF0, 0x7FFF, 0xFFFF, 0x7FFF},
        {"CMOS write-enable range is dropped", 0x01480000, 0x1111, 0xFFFF, 0xFFFF},
        {"unmapped", 0x03F00000 + 0x08000000, 0x1111, 0xFFFF, 0xFFFF},
        {"sound board range below the control port", 0x01D01020, 0x0123, 0xFFFF, 0xFFFF},
        {"sound control reads as unmapped", sound_control, 0x0100, 0x00FF, 0xFFFF},
        {"ignored range", 0x01D81060, 0x1111, 0xFFFF, 0xFFFF},
        {"blitter SCALE_X (slot 10)", blitter_regs + 0xA0, 0x0180, 0xFFFF, 0x0180},
    };
    for (const case_t& c : cases) {
        board->poke(c.address, c.data, c.mask);
        EXPECT_EQ(board->peek(c.address), c.expected) << c.what;
    }
    // Writes outside the RAM-like ranges must not have landed in RAM or CMOS either.
    EXPECT_EQ(board->peek(main_ram), 0);

    // Video RAM (bank select clear: the high bytes of two cells) and the graphics ROM window.
    board->poke(0x100, 0x4321, 0xFFFF);
    EXPECT_EQ(board->peek(0x100), 0x4321);
    // Bit 0x100 is byte 0x20, one 8-bit pixel per cell. With bank select clear, the low byte 0x21
    // goes into the high byte of cell 0x20, giving 0x2100.
    EXPECT_EQ(board->blitter().vram()[0x20], 0x2100);
    EXPECT_EQ(board->peek(0x02000000 + 0x20), 0x1234);
    // The video control register answers at both of its addresses.
    board->poke(0x01F00010, 0x0020, 0xFFFF);
    EXPECT_TRUE(board->blitter().video_bank_select());
    board->poke(0x01B00000, 0x0000, 0xFFFF);
    EXPECT_FALSE(board->blitter().video_bank_select());

    // The program ROM at both of its windows, little-endian words.
    const uint16_t first = board->peek(kestrel_rom_base);
    // The idle loop is assembled at the ROM base, so the first word is not the 0xFF fill.
    EXPECT_NE(first, 0xFFFF);
    EXPECT_EQ(board->peek(0x1F800000), first);
    // The vector .long 0xFF800000 sits at 0xFFFFFFE0 as two little-endian words: the low word
    // 0x0000 there, the high word 0xFF80 sixteen bits later.
    EXPECT_EQ(board->peek(0xFFFFFFE0), 0x0000);  // reset vector low word
    EXPECT_EQ(board->peek(0xFFFFFFF0), 0xFF80);

    // The processor's own I/O registers.
    board->poke(io_base + 16 * tms34010::INTENB, 0x0002, 0xFFFF);
    EXPECT_EQ(board->peek(io_base + 16 * tms34010::INTENB), 0x0002);
    EXPECT_EQ(board->cpu().io_read(tms34010::INTENB), 0x0002);
}

TEST(KestrelMachine, PaletteWordsBecomeColours) {
    auto board = make_kestrel();
    struct case_t {
        uint16_t word;
        uint32_t colour;
    };
    // Each word holds three 5-bit channels: red in bits 10-14, green in 5-9 and blue in 0-4, with
    // bit 15 ignored. A channel c becomes (c << 3) | (c >> 2), so 0x0421 gives 0x08 per channel
    // and 0x4210 (16 each) gives 0x84. Alpha is always 0xFF.
    const case_t cases[] = {
        {0x7FFF, 0xFFFFFFFF}, {0x0421, 0xFF080808}, {0x8000, 0xFF000000},
        {0x7C00, 0xFFFF0000}, {0x03E0, 0xFF00FF00}, {0x001F, 0xFF0000FF}, {0x4210, 0xFF848484},
    };
    for (const case_t& c : cases) {
        // Offset 0x50 bits is word 5, so palette entry 5.
        board->poke(palette + 0x50, c.word, 0xFFFF);
        EXPECT_EQ(board->colour_table()[5], c.colour) << std::hex << c.word;
    }
    // A byte write recomputes the colour from the merged word.
    board->poke(palette + 0x50, 0x0000, 0xFFFF);
    // Only the high byte 0x7C lands, so the word becomes 0x7C00 and the colour is pure red; the
    // 0x1F of the low lane is dropped.
    board->poke(palette + 0x50, 0x7C1F, 0xFF00);
    EXPECT_EQ(board->colour_table()[5], 0xFFFF0000u);
    EXPECT_EQ(board->colour_table()[6], 0u);  // untouched entries stay transparent black
}

TEST(KestrelMachine, SoundCommandNeedsBothLanesAndHandsShakesFor128Reads) {
    auto board = make_kestrel();
    EXPECT_EQ(board->peek(sound_status), 0xFFFF);

    // A write through the low lane alone is ignored: no command is counted and the status stays
    // idle.
    board->poke(sound_control, 0x0042, 0x00FF);
    EXPECT_EQ(board->sound().command_count(), 0u);
    EXPECT_EQ(board->peek(sound_status), 0xFFFF);

    // A full-word write with bit 8 clear latches 0x42 and holds the sound processor in reset.
    board->poke(sound_control, 0x0042, 0xFFFF);
    EXPECT_TRUE(board->sound().cpu().held_in_reset());
    EXPECT_EQ(board->sound().command_count(), 1u);
    // Runs 10 microseconds so the latched command becomes visible on the sound side.
    board->machine().run_until(board->machine().time_now() + emu_time{0, 10'000'000'000'000});
    EXPECT_EQ(board->sound().command_latch(), 0x42);
    // A peek looks without using up the processor's busy reads.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(board->peek(sound_status), 0) << "peek " << i;
    // Reads of the next status word use up the busy count: 128 of them return 0, and then the
    // status reads 0xFFFF again.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(board->read(sound_status + 0x10), 0u) << "read " << i;
    EXPECT_EQ(board->peek(sound_status), 0xFFFF);

    board->poke(sound_control, 0x0107, 0xFFFF);  // bit 8 set releases the sound processor
    EXPECT_FALSE(board->sound().cpu().held_in_reset());
    // sound_wait reports the 128 busy reads that the handshake took.
    EXPECT_EQ(board->sound_wait(), 128);
    board->reset();
    EXPECT_EQ(board->peek(sound_status), 0xFFFF);
}

// The board's reset pulses the sound board's reset line: a sound processor the program left
// held in reset (bit 8 of the sound control word clear) runs again after F3.
TEST(KestrelMachine, ResetRestartsASoundBoardTheProgramHeld) {
    auto board = make_kestrel();
    // A word with bit 8 clear holds the sound processor in reset.
    board->poke(sound_control, 0x0000, 0xFFFF);
    ASSERT_TRUE(board->sound().cpu().held_in_reset());
    board->reset();
    EXPECT_FALSE(board->sound().cpu().held_in_reset());
}

TEST(KestrelMachine, DipWords) {
    auto board = make_kestrel();
    struct case_t {
        dip_settings dips;
        uint16_t word;
    };
    const case_t cases[] = {
        {{}, 0x8FFD},
        {{false, false, 1, false}, 0x7B5D},
        {{false, true, 2, true}, 0x77FD},
        {{false, true, 0, true}, 0x7FFD},
        {{false, true, 7, true}, 0x7FFD},
        {{true, false, 1, true}, 0x8B7D},
    };
    for (const case_t& c : cases) {
        board->set_dips(c.dips);
        // The DIP switches read as the fourth input word, inputs + 0x30. Country values 0 and 7
        // give the same word here.
        EXPECT_EQ(board->peek(inputs + 0x30), c.word) << c.dips.free_play << c.dips.four_players << c.dips.country;
    }
}

TEST(KestrelMachine, ControlsPackIntoActiveLowWords) {
    auto board = make_kestrel();
    board->set_inputs(player_inputs{});
    // The inputs are active low: with nothing pressed, all three words read 0xFFFF.
    EXPECT_EQ(board->peek(inputs + 0x00), 0xFFFF);
    EXPECT_EQ(board->peek(inputs + 0x10), 0xFFFF);
    EXPECT_EQ(board->peek(inputs + 0x20), 0xFFFF);

    struct case_t {
        int byte, word, bit;
    };
    const case_t cases[] = {
        {0, 0, 0},  {6, 0, 6},  {9, 0, 8},   {15, 0, 14}, {18, 2, 0},  {24, 2, 6},  {27, 2, 8},
        {33, 2, 14}, {8, 1, 0}, {17, 1, 1},  {7, 1, 2},   {37, 1, 4},  {16, 1, 5},  {36, 1, 6},
        {26, 1, 7}, {35, 1, 8}, {25, 1, 9},  {34, 1, 10}, {39, 1, 11}, {38, 1, 12},
    };
    for (const case_t& c : cases) {
        player_inputs in;
        // player_inputs is filled as a flat array of one-byte controls. Setting byte c.byte must
        // clear exactly bit c.bit of word c.word and leave the other words at 0xFFFF. For example,
        // byte 9 turns word 0 into 0xFEFF.
        reinterpret_cast<uint8_t*>(&in)[c.byte] = 1;
        board->set_inputs(in);
        for (int w = 0; w < 3; ++w) {
            const uint16_t expected = w == c.word ? uint16_t(0xFFFF & ~(1u << c.bit)) : 0xFFFF;
            EXPECT_EQ(board->peek(inputs + 16 * uint32_t(w)), expected) << "byte " << c.byte << " word " << w;
        }
    }
    // Everything pressed: only the unused bits stay set.
    player_inputs all;
    std::fill_n(reinterpret_cast<uint8_t*>(&all), sizeof all, uint8_t(1));
    board->set_inputs(all);
    // The bits still set, 0x8080 and 0xE008, are those that no control byte maps to.
    EXPECT_EQ(board->peek(inputs + 0x00), 0x8080);
    EXPECT_EQ(board->peek(inputs + 0x10), 0xE008);
    EXPECT_EQ(board->peek(inputs + 0x20), 0x8080);
}

TEST(KestrelMachine, NvramRoundTripAndShortLoads) {
    auto board = make_kestrel();
    // Each of the 8192 words gets a distinct value, i * 7919 truncated to 16 bits, so a misplaced
    // word would show.
    for (uint32_t i = 0; i < 8192; ++i) board->poke(cmos + 16 * i, uint16_t(i * 7919), 0xFFFF);
    const std::vector<uint8_t> saved = board->save_nvram();
    ASSERT_EQ(saved.size(), 16384u);
    EXPECT_EQ(saved[2], uint8_t(7919));  // word 1, low byte first
    EXPECT_EQ(saved[3], uint8_t(7919 >> 8));

    board->load_nvram(saved);
    EXPECT_EQ(board->save_nvram(), saved);

    // Three bytes make one whole word, 0xBBAA. Word 1 keeps its earlier value, so a short load
    // changes only what it covers.
    board->load_nvram({0xAA, 0xBB, 0xCC});  // the odd trailing byte is ignored
    EXPECT_EQ(board->peek(cmos), 0xBBAA);
    EXPECT_EQ(board->peek(cmos + 16), uint16_t(7919));
    std::vector<uint8_t> oversize(40000, 0x11);
    // Only the first 16384 bytes are used; the last CMOS word still takes 0x1111 from them.
    board->load_nvram(oversize);
    EXPECT_EQ(board->peek(cmos + 0x1FFF0), 0x1111);
    // An empty load leaves CMOS as it was.
    board->load_nvram({});
    EXPECT_EQ(board->peek(cmos), 0x1111);
    board->reset();
    EXPECT_EQ(board->peek(cmos), 0x1111);  // CMOS survives a reset
}

TEST(KestrelMachine, HashesCoverTheirBytesInOrder) {
    board_a_images images;
    images.program = {1, 2, 3};
    images.sound_program = {4, 5};
    images.sound_u12 = {6};
    images.sound_u13 = {7, 8};
    kestrel_machine board(std::move(images));

    // The ROM hash covers the program ROM padded to its full size with 0xFF, followed by the sound
    // program, u12 and u13 as given, in that order.
    std::vector<uint8_t> roms(kestrel_machine::program_rom_size, 0xFF);
    roms[0] = 1, roms[1] = 2, roms[2] = 3;
    for (uint8_t b : {4, 5, 6, 7, 8}) roms.push_back(b);
    EXPECT_EQ(board.rom_hash(), fnv1a(roms));

    std::vector<uint8_t> ram(kestrel_machine::main_ram_words * 2, 0);
    EXPECT_EQ(board.ram_hash(), fnv1a(ram));
    // main_ram + 16 is word 1, which hashes as bytes 2 and 3, low byte first.
    board.poke(main_ram + 16, 0x0201, 0xFFFF);
    ram[2] = 0x01, ram[3] = 0x02;
    EXPECT_EQ(board.ram_hash(), fnv1a(ram));
}

TEST(KestrelMachine, RunFrameEndsAtVblankEvenWithTheProcessorHeldInReset) {
    auto board = make_kestrel();
    // With the main processor held in reset, only the screen's timing can end the frame.
    board->cpu().set_line(line_reset, line_assert);
    const emu_time start = board->machine().time_now();
    board->run_frame();
    EXPECT_EQ(board->frame_count(), 1u);
    // The run covers at most one frame period, with 0.5 ms of slack.
    EXPECT_LE(seconds(board->machine().time_now() - start), 0.01827925 + 0.0005);
    board->run_frame();
    EXPECT_EQ(board->frame_count(), 2u);
}

TEST(KestrelMachine, RunFrameGivesUpAfterATenthOfASecondWithoutVblank) {
    auto board = make_kestrel();
    // A zero frame period means no vblank ever comes, so frame_rate reports 0 and run_frame stops
    // after 0.1 s of emulated time without counting a frame.
    board->machine().screen().set_frame(506, 289, rectangle{100, 499, 20, 273}, time_zero);
    EXPECT_EQ(board->frame_rate(), 0.0);
    const emu_time start = board->machine().time_now();
    board->run_frame();
    EXPECT_EQ(board->frame_count(), 0u);
    EXPECT_NEAR(seconds(board->machine().time_now() - start), 0.1, 0.0005);
}

TEST(KestrelMachine, FrameBufferFollowsANewVisibleArea) {
    auto board = make_kestrel();
    board->poke(palette, 0x001F, 0xFFFF);  // colour 0 blue: the whole blank picture shows it
    board->run_frame();
    ASSERT_EQ(board->frame_width(), 400);
    EXPECT_EQ(board->frame_buffer()[0], 0xFF0000FFu);

    // Same totals (252 + 1 clocks x 2 pixels, 289 lines), visible 120-479 x 30-249.
    const std::pair<int, uint16_t> timing[] = {{tms34010::HTOTAL, 252}, {tms34010::VTOTAL, 288},
                                               {tms34010::HEBLNK, 60},  {tms34010::HSBLNK, 240},
                                               {tms34010::VEBLNK, 30},  {tms34010::VSBLNK, 250}};
    for (auto [reg, value] : timing) board->poke(io_base + 16 * uint32_t(reg), value, 0xFFFF);
    board->run_frame();
    board->run_frame();
    EXPECT_EQ(board->frame_width(), 360);
    EXPECT_EQ(board->frame_height(), 220);
    EXPECT_NEAR(board->frame_rate(), 4'000'000.0 / (253.0 * 289.0), 1e-9);
    for (int i = 0; i < 360 * 220; ++i) ASSERT_EQ(board->frame_buffer()[i], 0xFF0000FFu) << i;
}

TEST(KestrelMachine, VisibleAreaBeyondTheBitmapReadsAsColourZero) {
    auto board = make_kestrel();
    board->poke(palette, 0x03E0, 0xFFFF);
    // Pixels 100-599 make the frame 500 wide, past the bitmap's edge. Those pixels read as colour
    // 0, set to green here. The period 18'279'250'000'000'000 attoseconds is the board's
    // 0.01827925 s.
    board->machine().screen().set_frame(506, 289, rectangle{100, 599, 20, 273}, emu_time{0, 18'279'250'000'000'000});
    board->run_frame();
    ASSERT_EQ(board->frame_width(), 500);
    EXPECT_EQ(board->frame_buffer()[499], 0xFF00FF00u);

    // Sixteen-bit timing registers can describe a visible area of gigapixels: the frame stays
    // within the largest bitmap instead of asking for tens of gigabytes.
    board->machine().screen().set_frame(131072, 65536, rectangle{0, 131071, 0, 65535},
                                        emu_time{0, 18'279'250'000'000'000});
    board->run_frame();
    // The huge area is clamped to max_bitmap_extent in both dimensions.
    EXPECT_EQ(board->frame_width(), screen_device::max_bitmap_extent);
    EXPECT_EQ(board->frame_height(), screen_device::max_bitmap_extent);
}

TEST(KestrelMachine, StatisticsLineAndTheFactory) {
    auto board = make_kestrel();
    // Bit 8 set releases the sound processor, and the write counts as one command, so the
    // statistics line shows cmds=1.
    board->poke(sound_control, 0x0101, 0xFFFF);
    board->run_frame();
    EXPECT_EQ(board->debug_stats(), "frames=1 dma=0 snd: cmds=1 oki=0 ym=0 dac=0");
    EXPECT_EQ(board->main_device(), nullptr);
    EXPECT_EQ(board->sound_device(), nullptr);

    std::string status;
    // A board_images holding board A's image set must build a kestrel_machine.
    std::unique_ptr<arcade_machine> built = build_machine(board_images(board_a_images{}), status);
    ASSERT_NE(dynamic_cast<kestrel_machine*>(built.get()), nullptr);
}

}  // namespace
