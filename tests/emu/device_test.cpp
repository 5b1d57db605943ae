// Processor input lines: reset and halt, held interrupts, and the slice cut that lets an
// interrupted processor react at the time the line was raised.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "emu/device.h"
#include "emu/running_machine.h"
#include "emu/toy_cpu.h"
#include "emu/time_helpers.h"

namespace {

using line_log = std::vector<std::pair<int, int>>;

TEST(CpuLines, ResetIsCalledOnceWhileHeldAndReleasingLetsTheProcessorRun) {
    running_machine m;
    toy_cpu cpu("cpu", 1'000'000);
    cpu.set_machine(m);
    m.add_cpu(cpu);

    cpu.set_line(line_reset, line_assert);
    cpu.set_line(line_reset, line_hold);  // any non-zero state asserts
    EXPECT_EQ(cpu.resets, 1);
    EXPECT_TRUE(cpu.held_in_reset());
    m.run_until(microseconds(30));
    EXPECT_EQ(cpu.executed, 0u);

    cpu.set_line(line_reset, line_clear);
    EXPECT_FALSE(cpu.held_in_reset());
    m.run_until(microseconds(50));
    EXPECT_EQ(cpu.executed, 20u);

    cpu.set_line(line_reset, line_assert);
    EXPECT_EQ(cpu.resets, 2);
    EXPECT_TRUE(cpu.inputs.empty());  // reset and halt never reach the core's input lines
}

TEST(CpuLines, ResetOrHaltFromInsideTheOwnSliceStopsAtOnce) {
    for (int line : {line_reset, line_halt}) {
        SCOPED_TRACE(line);
        running_machine m;
        toy_cpu cpu("cpu", 1'000'000);
        cpu.set_machine(m);
        m.add_cpu(cpu);
        cpu.at_cycle(10, [&] { cpu.set_line(line, line_assert); });
        m.run_until(microseconds(50));
        EXPECT_EQ(cpu.executed, 10u);
        EXPECT_EQ(cpu.cycles_done(), 10u);  // the stopped processor does not cut the others' slice
        // ... and catches up with the machine in the next one without running.
        m.run_until(microseconds(100));
        EXPECT_EQ(cpu.executed, 10u);
        EXPECT_EQ(cpu.cycles_done(), 100u);
        EXPECT_EQ(cpu.cpu_time(), microseconds(100));
    }
}

TEST(CpuLines, HoldIsReleasedWhenTheInterruptIsTaken) {
    toy_cpu cpu("cpu", 1'000'000);
    std::vector<int> acknowledged;
    cpu.interrupt_acknowledge = [&](int line) {
        acknowledged.push_back(line);
        return uint32_t(0xF000 + line);
    };

    cpu.set_line(0, line_hold);
    cpu.set_line(1, line_assert);
    EXPECT_EQ(cpu.inputs, (line_log{{0, line_assert}, {1, line_assert}}));  // a hold reaches the core as assert

    EXPECT_EQ(cpu.take_interrupt(0), 0xF000u);
    EXPECT_EQ(cpu.take_interrupt(1), 0xF001u);
    EXPECT_EQ(cpu.line_state(0), line_clear);
    EXPECT_EQ(cpu.line_state(1), line_assert);  // an asserted line stays until cleared
    EXPECT_EQ(cpu.inputs, (line_log{{0, line_assert}, {1, line_assert}, {0, line_clear}}));
    EXPECT_EQ(acknowledged, (std::vector<int>{0, 1}));

    cpu.interrupt_acknowledge = nullptr;
    EXPECT_EQ(cpu.take_interrupt(1), 0u);
}

TEST(CpuLines, LinesOutsideTheFortyAreIgnored) {
    toy_cpu cpu("cpu", 1'000'000);
    for (int line : {-1, 40, 1000}) {
        cpu.set_line(line, line_assert);
        EXPECT_EQ(cpu.line_state(line), 0);
        EXPECT_EQ(cpu.take_interrupt(line), 0u);
    }
    EXPECT_TRUE(cpu.inputs.empty());
    cpu.set_line(39, line_assert);
    EXPECT_EQ(cpu.inputs, (line_log{{39, line_assert}}));
}

// The main processor raises the sound processor's interrupt at cycle 10: the main processor's
// slice is cut so the sound processor runs only to that point and sees the line in time.
TEST(CpuLines, RaisingAnotherProcessorsLineCutsTheRunningSlice) {
    struct raise_case {
        int state;
        std::vector<uint64_t> main_slices, sound_slices;
    };
    const raise_case cases[] = {
        {line_assert, {0, 10}, {0, 10}},
        {line_hold, {0, 10}, {0, 10}},
        {line_clear, {0}, {0}},  // clearing a line changes nothing in the schedule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        running_machine m;
        toy_cpu main("main", 1'000'000), sound("sound", 1'000'000);
        main.set_machine(m);
        sound.set_machine(m);
        m.add_cpu(main);
        m.add_cpu(sound);
        main.at_cycle(10, [&] { sound.set_line(0, c.state); });
        m.run_until(microseconds(50));
        EXPECT_EQ(main.slice_starts, c.main_slices);
        EXPECT_EQ(sound.slice_starts, c.sound_slices);
        EXPECT_EQ(sound.line_state(0), c.state);
        EXPECT_EQ(main.cycles_done(), 50u);
        EXPECT_EQ(sound.cycles_done(), 50u);
    }
}

}  // namespace
