// The YM2151 as a stream source: its rate and its two timers running in emulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cores/ym2151/ym2151_source.h"
#include "emu/running_machine.h"

namespace {

struct ym_source_rig {
    static constexpr uint32_t clock = 3'579'545;

    ym_source_rig() {
        ym.configure(machine, clock, 0.1f);
        ym.set_interrupt_callback([this](int state) { irq.push_back({machine.time_now(), state}); });
    }
    void reg(uint8_t address, uint8_t data) {
        ym.write(0, address);
        ym.write(1, data);
    }
    emu_time after_clocks(uint64_t clocks) const { return emu_time::from_cycles(clocks, clock); }

    struct change {
        emu_time when;
        int state;
        bool operator==(const change&) const = default;
    };
    running_machine machine;
    ym2151_source ym;
    std::vector<change> irq;
};

TEST(ym2151_source, runs_at_one_sample_per_64_clocks) {
    ym_source_rig rig;
    EXPECT_EQ(rig.ym.rate(), 55930.0);
    rig.machine.run_until(emu_time::from_attoseconds(attoseconds_per_second / 10));
    rig.ym.update();
    EXPECT_EQ(rig.ym.buffer().size(), 5593u);
}

TEST(ym2151_source, timers_interrupt_at_their_emulated_times) {
    struct timer_case { const char* name; uint8_t control; uint8_t address, value; uint8_t flag; uint64_t clocks; };
    const timer_case cases[] = {
        {"A", 0x05, 0x10, 0xFA, 0x01, 64 * (1024 - 1000)},
        {"B", 0x0A, 0x12, 0xC8, 0x02, 1024 * (256 - 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ym_source_rig rig;
        rig.reg(c.address, c.value);
        rig.reg(0x14, c.control);  // load and IRQ enable
        const emu_time due = rig.after_clocks(c.clocks);

        rig.machine.run_until(due - emu_time{0, 1000});
        EXPECT_TRUE(rig.irq.empty());
        EXPECT_EQ(rig.ym.read(1), 0x00);
        rig.machine.run_until(due);
        EXPECT_EQ(rig.irq, (std::vector<ym_source_rig::change>{{due, 1}}));
        EXPECT_EQ(rig.ym.read(1), c.flag);

        // Acknowledging the flag drops the IRQ; the timer has reloaded and fires again one
        // period later.
        rig.reg(0x14, uint8_t(c.control | 0x30));
        EXPECT_EQ(rig.irq.back(), (ym_source_rig::change{due, 0}));
        rig.machine.run_until(rig.after_clocks(2 * c.clocks));
        EXPECT_EQ(rig.irq.back(), (ym_source_rig::change{rig.after_clocks(2 * c.clocks), 1}));

        // Unloading the timer stops it.
        rig.reg(0x14, 0x30);
        rig.machine.run_until(rig.after_clocks(10 * c.clocks));
        EXPECT_EQ(rig.irq.size(), 4u);
    }
}

}  // namespace

namespace {

// Speech-style CSM: every timer A overflow keys all operators on. The key-on must reach the
// output at the overflow's emulated time, not at the last time something updated the stream.
TEST(ym2151_source, csm_key_on_sounds_from_the_overflow_time) {
    ym_source_rig rig;
    rig.reg(0x20, 0xC7);  // channel 0: algorithm 7, both outputs
    rig.reg(0x28, 0x4A);
    for (uint8_t op = 0; op < 4; ++op) {
        const uint8_t slot = uint8_t(op * 8);
        rig.reg(uint8_t(0x40 + slot), 0x01);
        rig.reg(uint8_t(0x60 + slot), op == 3 ? 0 : 127);  // only C2 heard
        rig.reg(uint8_t(0x80 + slot), 0x1F);              // instant attack
        rig.reg(uint8_t(0xE0 + slot), 0x01);              // slow release after the pulse
    }
    rig.reg(0x10, 0x00);  // timer A: 1024 × 64 clocks, about 18.3 ms
    rig.reg(0x11, 0x00);
    rig.reg(0x14, 0x81);  // CSM, load A
    const emu_time overflow = rig.after_clocks(64 * 1024);
    const size_t before = size_t(overflow.as_double() * rig.ym.rate());

    rig.machine.run_until(overflow + rig.after_clocks(64 * 200));
    rig.ym.update();
    const std::vector<float>& out = rig.ym.buffer();
    ASSERT_GT(out.size(), before + 100);
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i << " precedes the overflow";
    float peak = 0.0f;
    for (size_t i = before; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    EXPECT_GT(peak, 0.05f);
}

}  // namespace
