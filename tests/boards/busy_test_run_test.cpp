// Board A's busy program (tests/boards/busy_test) run for 300 frames by the headless runner:
// it must really load the board as it is meant to, or the benchmarks built on it measure
// something else. Every frame its blitter queue ran to the end, the processor had time left
// for arithmetic, the picture shows the balls and every sound source is heard.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "system_test_fixture.h"

namespace {

using namespace system_test;

constexpr int frames = 300;

const headless_run& the_run() {
    static headless_run run(busy_base_folder(), "dunkora", frames);
    return run;
}

TEST(BusyTestRun, EveryFrameRunsItsWholeLoad) {
    const headless_run& r = the_run();
    ASSERT_EQ(r.status, 0) << r.output;
    // 65 blits a frame; the sound board's release; 28 YM2151 writes a channel; two bytes a
    // voice start (four voices, about 20 times each); about 17 500 DAC writes a second.
    EXPECT_NE(r.output.find("frames=300 dma=19500 snd: cmds=2 oki=160 ym=448 dac=95668\n"), std::string::npos)
        << r.output;
    const std::vector<uint8_t> ram = r.file("ram.bin");
    ASSERT_EQ(ram.size(), 524288u);
    EXPECT_EQ(word_at(ram, 0x0), 0x1234) << "set up";
    EXPECT_EQ(word_at(ram, 0x1), frames) << "display interrupts";
    EXPECT_EQ(word_at(ram, 0x2), 65 * frames) << "blitter completion interrupts";
    EXPECT_EQ(word_at(ram, 0x3), frames) << "frames handled";
    EXPECT_GT(word_at(ram, 0x4), 1000) << "arithmetic passes in a frame";
    EXPECT_EQ(word_at(ram, 0x5), 0) << "frames whose queue overran";
}

TEST(BusyTestRun, PictureShowsTheBallsAndSoundNeverStops) {
    const headless_run& r = the_run();
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(decode_png(r.file("frame.png"), pixels, w, h));
    const uint32_t background = pixels[0];
    size_t covered = 0;
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * w + x];
            covered += p != background;
            colours.insert(p);
        }
    EXPECT_GT(covered, size_t(w) * 240 / 5) << "balls cover a fifth of the area at least";
    EXPECT_GT(colours.size(), 20u) << "the balls' shading";

    // YM2151 chord, OKI voices and DAC sawtooth together: loud in every tenth of a second.
    for (double t = 0.1; t + 0.1 <= frames / 54.7068; t += 0.1) {
        int peak = 0;
        for (int16_t s : r.span(t, t + 0.1)) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 1000) << "at " << t << " s";
    }
}

}  // namespace
