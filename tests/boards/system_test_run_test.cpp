// Board A's system-test program run for 60 frames by the headless runner: its picture against
// the golden PNG, its sound (YM2151 tone, OKI phrase, DAC ramps) measured in the WAV, and its
// results in main RAM, CMOS and the sound processor's RAM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "system_test_fixture.h"

namespace {

using namespace system_test;

constexpr int32_t rate = output_rate;

const headless_run& the_run() {
    static headless_run run(base_folder(), "dunkora");
    return run;
}

// Pitch by counting sign changes; good to a few hertz over a tenth of a second.
double pitch(const std::vector<int16_t>& samples) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings / 2.0 / (double(samples.size()) / rate);
}

int peak(const std::vector<int16_t>& samples) {
    int p = 0;
    for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
    return p;
}

TEST(SystemTestRun, RunnerReportsStatisticsAndHashes) {
    const headless_run& r = the_run();
    ASSERT_EQ(r.status, 0) << r.output;
    // Blits: 27 for the test screen, then an erase and a draw each frame; sound: the reset
    // hold, the release and three commands; 58 YM2151 writes, two OKI bytes, 4 x 256 + 1 DAC.
    EXPECT_NE(r.output.find("frames=60 dma=147 snd: cmds=5 oki=2 ym=58 dac=1025\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ram_hash="), std::string::npos);
    EXPECT_NE(r.output.find(" rom_hash="), std::string::npos);
}

TEST(SystemTestRun, PictureMatchesTheGoldenImage) {
    expect_golden_picture(the_run(), "system_test_golden.png");
}

TEST(SystemTestRun, ProgramResultsInMainRamAndCmos) {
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
        {"blitter interrupts", 0x2, 147},
        {"IN0 with nothing pressed", 0x3, 0xFFFF},
        {"IN1", 0x4, 0xFFFF},
        {"IN2", 0x5, 0xFFFF},
        {"default DIP word", 0x6, 0x8FFD},
        {"sprite x after 60 frames of 2 pixels", 0x7, 140},
        {"boot count", 0x8, 1},
        {"busy answers of the sound status", 0x9, 128},
        {"graphics ROM through its window", 0xA, 0xC0DE},
        {"VCOUNT in the display interrupt", 0xB, 0},
        {"video RAM read with bank select", 0xD, 0x0101},
    };
    for (const result& c : results) EXPECT_EQ(word_at(ram, c.word), c.expected) << c.what;

    const std::vector<uint8_t> cmos = r.file("cmos.nv");
    ASSERT_EQ(cmos.size(), 16384u);
    EXPECT_EQ(word_at(cmos, 0), 1);
    EXPECT_EQ(word_at(cmos, 1), 0x5AA5);
    EXPECT_EQ(word_at(cmos, 2), 60);
    EXPECT_EQ(word_at(cmos, 3), 0);
}

TEST(SystemTestRun, SoundProgramAnsweredEveryCommand) {
    const std::vector<uint8_t> ram = the_run().file("sound_ram.bin");
    ASSERT_EQ(ram.size(), 8192u);
    EXPECT_EQ(ram[0x0000], 4) << "commands seen by the 6809 (0 on release, then 1, 2, 3)";
    EXPECT_EQ(ram[0x0001], 3) << "last command";
    EXPECT_EQ(ram[0x0003], 0x00) << "YM2151 status: no timer flags";
    EXPECT_EQ(ram[0x0004], 0xF1) << "OKI status: voice 1 playing";
    EXPECT_EQ(ram[0x0010], 0xA5);
    EXPECT_EQ(ram[0x0011], 0x11);
    EXPECT_EQ(ram[0x0012], 4) << "ramps played";
}

TEST(SystemTestRun, SoundHasTheToneThePhraseAndTheRamps) {
    const headless_run& r = the_run();
    // 60 frames of 1 / 54.7068 s at 48 kHz.
    EXPECT_NEAR(double(r.audio.size()), 60.0 / 54.7068 * rate, 2 * rate / 54.7);
    // Command 1 at frame 3: a 440 Hz sine from the YM2151 until command 2 at frame 20.
    EXPECT_NEAR(pitch(r.span(0.10, 0.30)), 440.0, 3.0);
    EXPECT_GT(peak(r.span(0.10, 0.30)), 500);
    // Command 2: the OKI's 16-sample triangle, about 473 Hz, for 0.3 s.
    EXPECT_NEAR(pitch(r.span(0.40, 0.60)), 7575.76 / 16.0, 3.0);
    EXPECT_GT(peak(r.span(0.40, 0.60)), 50);
    EXPECT_EQ(peak(r.span(0.68, 0.70)), 0) << "the phrase ended";

    // Command 3: four DAC ramps of 256 steps of 7 us. Each ramp rises; between them the level
    // falls from the top to the bottom (over one or two output samples, as resampled).
    std::vector<int16_t> tail = r.span(0.70, 1.0);
    size_t first = 0, last = 0;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::abs(tail[i]) > 200) {
            if (!first) first = i;
            last = i;
        }
    ASSERT_GT(last, first);
    EXPECT_NEAR(double(last - first) / rate, 4 * 256 * 7e-6, 0.0005);
    int wraps = 0, rising = 0;
    for (size_t i = first + 1; i < last; ++i) {
        wraps += tail[i - 1] > 2000 && tail[i] < tail[i - 1] && tail[i + 1] < -2000;
        rising += tail[i] >= tail[i - 1];
    }
    EXPECT_EQ(wraps, 3);
    EXPECT_GT(rising, int(last - first) * 9 / 10);
    EXPECT_EQ(peak(r.span(0.76, 1.0)), 0) << "the DAC rests at its middle";
}

TEST(SystemTestRun, GameThatCannotLoadExitsWithItsStatus) {
    temp_folder empty;
    std::string output;
    const int status = run(quoted(tool("dunkora_headless")) + " --base " + quoted(empty.path()) + " dunkora", output);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("dunkora.zip"), std::string::npos) << output;
    EXPECT_EQ(run(quoted(tool("dunkora_headless")) + " --base " + quoted(empty.path()) + " nosuchgame 2>/dev/null", output), 1);
}

}  // namespace
