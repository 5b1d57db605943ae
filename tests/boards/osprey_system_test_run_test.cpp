// Board B's system-test program (tests/boards/system_test_osprey/) run for 60 frames by the
// headless runner: its picture against the golden PNG, the tone measured in the WAV, the
// latch round trip in main RAM, CMOS through its write-enable latch, and the sound program's
// counters in the sound processor's data RAM. Two runs must agree frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "system_test_fixture.h"

namespace {

using namespace system_test;

constexpr int32_t rate = output_rate;

const headless_run& the_run() {
    static headless_run run(osprey_base_folder(), "skyloft");
    return run;
}

TEST(OspreySystemTestRun, RunnerReportsTheVocadeCounters) {
    const headless_run& r = the_run();
    ASSERT_EQ(r.status, 0) << r.output;
    // Ten blits; four bytes each way; a transfer every 32 samples at 39062.5 Hz for the
    // time since the sound program started.
    EXPECT_NE(r.output.find("frames=60 dma=10 vocade in=4 out=4 dacirq="), std::string::npos) << r.output;
}

TEST(OspreySystemTestRun, PictureMatchesTheGoldenImage) {
    expect_golden_picture(the_run(), "osprey_system_test_golden.png");
}

TEST(OspreySystemTestRun, MainProgramResults) {
    const headless_run& r = the_run();
    const std::vector<uint8_t> ram = r.file("ram.bin");
    ASSERT_EQ(ram.size(), 524288u);
    struct result {
        const char* what;
        size_t word;
        uint16_t expected;
    };
    const result results[] = {
        {"test screen drawn", 0x0, 0x1234},
        {"display interrupts", 0x1, 60},
        {"blitter interrupts", 0x2, 10},
        {"IN0", 0x3, 0xFFFF},
        {"IN2", 0x4, 0xFFFF},
        {"DIP word (free play, country 0)", 0x5, 0x8F7D},
        {"IN1", 0x6, 0xFFFF},
        {"boot count", 0x8, 1},
        {"graphics ROM bank 2 through the window", 0xA, 0xC0DE},
        {"video control read back", 0xB, 0x0200},
        {"video RAM read with bank select", 0xD, 0x0101},
        // The latch round trip: status before each byte (both latches read), then the
        // sound program's answer, the byte's complement.
        {"status before byte 1", 0x10, 0x0C00},
        {"answer to 0x11", 0x11, 0xEE},
        {"status before byte 2", 0x12, 0x0C00},
        {"answer to 0x22", 0x13, 0xDD},
        {"answer to 0x33", 0x15, 0xCC},
        {"answer to 0xC4", 0x17, 0x3B},
    };
    for (const result& c : results) EXPECT_EQ(word_at(ram, c.word), c.expected) << c.what;

    const std::vector<uint8_t> cmos = r.file("cmos.nv");
    ASSERT_EQ(cmos.size(), 49152u);
    EXPECT_EQ(word_at(cmos, 0), 1);
    EXPECT_EQ(word_at(cmos, 1), 0x5AA5) << "written after its enable";
    EXPECT_EQ(word_at(cmos, 2), 0) << "written without an enable";
}

TEST(OspreySystemTestRun, SoundProgramCountedItsInterrupts) {
    const headless_run& r = the_run();
    const std::vector<uint8_t> ram = r.file("sound_ram.bin");
    ASSERT_EQ(ram.size(), 4096u);
    EXPECT_EQ(word_at(ram, 0x14), 0x5150) << "the booted program started";
    EXPECT_EQ(word_at(ram, 0x12), 4) << "bytes from the main board";
    const uint16_t received[] = {0x11, 0x22, 0x33, 0xC4};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(word_at(ram, 0x20 + i), received[i]);
    // 60 frames are 1.0968 s; the program starts a few milliseconds in and its timer
    // interrupts every 10 ms.
    EXPECT_NEAR(word_at(ram, 0x10), 109, 2) << "timer interrupts";
    // The 64-sample buffer wraps 39062.5 / 64 times a second.
    const double seconds = 60 / 54.7068;
    EXPECT_NEAR(word_at(ram, 0x11), seconds * 39062.5 / 64, 8) << "autobuffer wraps";
}

TEST(OspreySystemTestRun, TheToneHasItsFrequencyAndLevel) {
    const headless_run& r = the_run();
    ASSERT_GT(r.audio.size(), size_t(rate));
    const std::vector<int16_t> tone(r.audio.begin() + rate / 4, r.audio.begin() + rate);
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < tone.size(); ++i) {
        crossings += (tone[i - 1] < 0) != (tone[i] < 0);
        peak = std::max(peak, std::abs(int(tone[i])));
    }
    // 10 MHz / (2 x 8 x 16) samples a second, 32 samples a period; 0x800 at a gain of 6.
    EXPECT_NEAR(crossings / 2.0 / (double(tone.size()) / rate), 10e6 / 256 / 32, 2.0);
    EXPECT_NEAR(peak, 0x800 / 32768.0 * 6.0 * 32767, 2);
}

TEST(OspreySystemTestRun, TwoRunsAgreeFrameByFrame) {
    const headless_run& first = the_run();
    const headless_run second(osprey_base_folder(), "skyloft");
    ASSERT_EQ(second.status, 0);
    const std::vector<uint8_t> a = first.file("hashes.txt"), b = second.file("hashes.txt");
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 60);
    EXPECT_TRUE(a == b) << "the full-state hashes differ between two runs";
    EXPECT_EQ(first.output, second.output);
}

}  // namespace
