// Stream sources: lazy generation up to the emulated time, the carry of fractional samples,
// and the two DAC kinds.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "emu/running_machine.h"
#include "emu/sound_stream.h"
#include "time_helpers.h"
#include "toy_cpu.h"

namespace {

// Writes 1, 2, 3, ... so a test sees how many samples each update produced and that they
// continue where the previous call stopped.
class counting_source final : public stream_source {
public:
    std::vector<size_t> calls;

protected:
    void generate(float* out, size_t count) override {
        calls.push_back(count);
        for (size_t i = 0; i < count; ++i) out[i] = float(++next_);
    }

private:
    int next_ = 0;
};

TEST(sound_stream, update_generates_up_to_now_once_and_continues) {
    running_machine machine;
    counting_source source;
    source.update();  // not configured yet: no time source, nothing happens
    EXPECT_TRUE(source.buffer().empty());

    source.configure(machine, 10'000, 0.5f);
    EXPECT_EQ(source.gain(), 0.5f);
    machine.run_until(microseconds(1000));
    source.update();
    source.update();  // same emulated time: nothing more
    machine.run_until(microseconds(1500));
    source.update();

    EXPECT_EQ(source.calls, (std::vector<size_t>{10, 5}));
    std::vector<float> expected(15);
    std::iota(expected.begin(), expected.end(), 1.0f);
    EXPECT_EQ(source.buffer(), expected);
    EXPECT_EQ(source.last_update(), microseconds(1500));
}

TEST(sound_stream, carry_keeps_fractional_samples_between_updates) {
    running_machine machine;
    counting_source source;
    source.configure(machine, 1000, 1.0f);
    // 1.5 samples per update: 1, 2, 1, 2, ... with the half sample carried over.
    for (int k = 1; k <= 8; ++k) {
        machine.run_until(microseconds(1500 * k));
        source.update();
    }
    EXPECT_EQ(source.calls, (std::vector<size_t>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_NEAR(source.carry(), 0.0, 1e-9);
}

TEST(sound_stream, configure_starts_counting_at_the_current_time) {
    running_machine machine;
    machine.run_until(microseconds(5000));
    counting_source source;
    source.configure(machine, 1000, 1.0f);
    machine.run_until(microseconds(7000));
    source.update();
    EXPECT_EQ(source.buffer().size(), 2u);
}

TEST(sound_stream, catching_up_to_never_generates_nothing) {
    running_machine machine;
    counting_source source;
    source.configure(machine, 48'000, 1.0f);
    source.update_to(time_never);  // would be 4.8 * 10^13 samples
    EXPECT_TRUE(source.buffer().empty());
    EXPECT_EQ(source.last_update(), time_never);
}

TEST(dac8_source, write_inside_a_slice_changes_only_later_samples) {
    running_machine machine;
    toy_cpu cpu("cpu", 1'000'000);
    cpu.set_machine(machine);
    machine.add_cpu(cpu);
    dac8_source dac;
    dac.configure(machine, 48'000, 1.0f);
    // At 500 us, in the middle of the processor's slice.
    cpu.at_cycle(500, [&] { dac.set_value(0.75f); });
    machine.run_until(microseconds(1000));
    dac.update();

    ASSERT_EQ(dac.buffer().size(), 48u);
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(dac.buffer()[i], i < 24 ? 0.0f : 0.75f) << "sample " << i;
}

TEST(dac_queue_source, consumes_the_queue_then_holds_the_last_value) {
    running_machine machine;
    dac_queue_source dac;
    dac.configure(machine, 1000, 1.0f);
    dac.push(16384);
    dac.push(-32768);
    dac.push(8192);
    machine.run_until(microseconds(5000));
    dac.update();
    EXPECT_EQ(dac.buffer(), (std::vector<float>{0.5f, -1.0f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(dac.queued(), 0u);

    // Values queued later follow on; a disabled DAC is silent and consumes nothing.
    dac.clear_buffer();
    dac.push(-16384);
    machine.run_until(microseconds(7000));
    dac.update();
    EXPECT_EQ(dac.buffer(), (std::vector<float>{-0.5f, -0.5f}));

    dac.clear_buffer();
    dac.push(100);
    dac.set_enabled(false);
    machine.run_until(microseconds(9000));
    dac.update();
    EXPECT_EQ(dac.buffer(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(dac.queued(), 1u);
}

}  // namespace
