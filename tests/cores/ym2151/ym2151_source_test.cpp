// The YM2151 as a stream source: its rate and its two timers running in emulated time.
#include <gtest/gtest.h>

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
