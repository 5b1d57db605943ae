// The board's per-frame collection: output length from emulated time with its carry, and
// each source stretched onto the frame by linear interpolation, scaled and summed.
#include <gtest/gtest.h>

#include <vector>

#include "emu/running_machine.h"
#include "emu/sound_mixer.h"
#include "emu/sound_stream.h"
#include "time_helpers.h"

namespace {

// Outputs 0, 1, 2, ... at its own rate.
class ramp_source final : public stream_source {
protected:
    void generate(float* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) out[i] = float(next_++);
    }

private:
    int next_ = 0;
};

TEST(sound_mixer, frame_lengths_alternate_and_the_carry_keeps_the_total) {
    running_machine machine;
    sound_mixer mixer(machine);
    // 1/110 s per frame is 436.36... output samples.
    std::vector<float> out;
    size_t total = 0;
    for (int k = 1; k <= 110; ++k) {
        machine.run_until(emu_time::from_attoseconds(attoseconds_per_second / 110 * k));
        out.clear();
        mixer.fetch_audio(out);
        EXPECT_TRUE(out.size() == 436 || out.size() == 437) << out.size() << " in frame " << k;
        total += out.size();
    }
    // Frame times are truncated to attoseconds, so the second ends a hair short of 48000.
    EXPECT_GE(total, 47999u);
    EXPECT_LE(total, 48000u);
}

TEST(sound_mixer, resamples_each_source_onto_the_frame_and_sums_with_gains) {
    running_machine machine;
    sound_mixer mixer(machine);
    ramp_source half_rate;   // 24 samples in 1 ms: stretched to 48
    ramp_source double_rate; // 96 samples in 1 ms: every second one is taken
    dac8_source idle;        // a DAC at 0 between them adds nothing
    half_rate.configure(machine, 24'000, 2.0f);
    double_rate.configure(machine, 96'000, 0.5f);
    mixer.sources() = {&half_rate, &idle, &double_rate};

    std::vector<float> out = {42.0f};  // collection appends
    machine.run_until(microseconds(1000));
    mixer.fetch_audio(out);

    ASSERT_EQ(out.size(), 49u);
    EXPECT_EQ(out[0], 42.0f);
    for (size_t k = 0; k < 48; ++k) {
        // Half rate: positions 0, 0.5, 1, ... interpolate the ramp, clamped to its last value 23.
        const float stretched = std::min(float(k) * 0.5f, 23.0f) * 2.0f;
        const float picked = float(2 * k) * 0.5f;
        EXPECT_FLOAT_EQ(out[1 + k], stretched + picked) << "sample " << k;
    }
    EXPECT_TRUE(half_rate.buffer().empty());
    EXPECT_TRUE(double_rate.buffer().empty());
}

TEST(sound_mixer, a_silent_frame_still_gives_the_frame_length_of_zeros) {
    running_machine machine;
    sound_mixer mixer(machine);
    ramp_source slow;  // 10 Hz: no sample completes within 1 ms
    slow.configure(machine, 10, 1.0f);
    mixer.sources() = {&slow};
    machine.run_until(microseconds(1000));
    std::vector<float> out;
    mixer.fetch_audio(out);
    EXPECT_EQ(out, std::vector<float>(48, 0.0f));

    // A second collection at the same time adds nothing.
    mixer.fetch_audio(out);
    EXPECT_EQ(out.size(), 48u);
}

TEST(sound_mixer, a_dac_change_in_mid_frame_lands_at_its_time) {
    running_machine machine;
    sound_mixer mixer(machine);
    dac8_source dac;
    dac.configure(machine, 32'000, 0.1f);
    mixer.sources() = {&dac};
    machine.run_until(microseconds(500));
    dac.set_value(1.0f);
    machine.run_until(microseconds(1000));
    std::vector<float> out;
    mixer.fetch_audio(out);
    ASSERT_EQ(out.size(), 48u);
    // 16 DAC samples at 0 then 16 at 1, stretched by 1.5: the step sits between outputs 23
    // and 24, with one interpolated sample across it.
    for (size_t k = 0; k <= 22; ++k) EXPECT_EQ(out[k], 0.0f) << k;
    EXPECT_GT(out[23], 0.0f);
    EXPECT_LT(out[23], 0.1f);
    for (size_t k = 24; k < 48; ++k) EXPECT_FLOAT_EQ(out[k], 0.1f) << k;
}

}  // namespace
