// The scheduler with two toy processors: timer order, slice cuts, slice length and the time
// accounting of processors that run, overshoot, stop or cannot run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/device.h"
#include "emu/running_machine.h"
#include "emu/toy_cpu.h"
#include "emu/time_helpers.h"

namespace {

constexpr uint32_t one_mhz = 1'000'000;  // one cycle per microsecond keeps the numbers readable

struct fired {
    std::string name;
    emu_time when;
    bool operator==(const fired&) const = default;
};

TEST(Scheduler, TimersFireInDueOrderThenArmingOrderAcrossBothLists) {
    running_machine m;
    std::vector<fired> log;
    auto logger = [&](const char* name) { return [&log, &m, name](int32_t) { log.push_back({name, m.time_now()}); }; };
    emu_timer* a = m.timer_alloc("test", logger("a"));
    emu_timer* b = m.timer_alloc("test", logger("b"));
    emu_timer* late = m.timer_alloc("test", logger("late"));

    b->arm(microseconds(10));
    m.fire_once(microseconds(10), logger("pool"));
    a->arm(microseconds(10));
    late->arm(microseconds(30));
    m.fire_once(microseconds(5), logger("early"));
    b->arm(microseconds(10));  // re-arming moves b behind everything armed before

    m.run_until(microseconds(20));

    const std::vector<fired> want{{"early", microseconds(5)},
                                  {"pool", microseconds(10)},
                                  {"a", microseconds(10)},
                                  {"b", microseconds(10)}};
    EXPECT_EQ(log, want);
    EXPECT_TRUE(late->armed());
    EXPECT_EQ(late->time_left(), microseconds(10));
}

TEST(Scheduler, PeriodicTimerRestartsFromEachDueTimeAndOneShotsDisarm) {
    running_machine m;
    const emu_time period{0, 16'666'666'666'666'666};
    std::vector<emu_time> times, starts;
    emu_timer* periodic = m.timer_alloc("test", [&](int32_t param) {
        EXPECT_EQ(param, 7);
        times.push_back(m.time_now());
        starts.push_back(periodic->start());
    });
    int zero_period_fires = 0;
    emu_timer* once = m.timer_alloc("test", [&](int32_t) { ++zero_period_fires; });

    periodic->arm(period, 7, period);
    once->arm(microseconds(100), 0, time_zero);
    m.run_until(period + period + period + microseconds(1));

    const std::vector<emu_time> want{period, period + period, period + period + period};
    EXPECT_EQ(times, want);
    EXPECT_EQ(starts, want);
    EXPECT_EQ(periodic->due(), period + period + period + period);
    EXPECT_EQ(zero_period_fires, 1);
    EXPECT_FALSE(once->armed());
    EXPECT_EQ(once->due(), time_never);
    EXPECT_EQ(once->time_left(), time_never);
}

TEST(Scheduler, ArmingWithNeverDisarms) {
    running_machine m;
    int fires = 0;
    emu_timer* t = m.timer_alloc("test", [&](int32_t) { ++fires; });
    t->arm(microseconds(5));
    t->arm(time_never);
    m.run_until(microseconds(10));
    EXPECT_EQ(fires, 0);
    EXPECT_FALSE(t->armed());
    EXPECT_EQ(m.next_due(), nullptr);
    EXPECT_EQ(t->time_since_start(), microseconds(10));
}

// The machine remembers the next timer due between changes; this checks it against a plain
// search after every arming, firing and re-arming from callbacks, with many equal due times.
TEST(Scheduler, NextDueMatchesAFullSearchThroughRandomArming) {
    running_machine m;
    std::vector<emu_timer*> timers;
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto delay = [&]() { return random(5) == 4 ? time_never : microseconds(random(4)); };
    auto expected_next = [&]() {
        emu_timer* best = nullptr;
        for (emu_timer* t : timers)
            if (t->armed() && (!best || t->due() < best->due() || (t->due() == best->due() && t->order() < best->order())))
                best = t;
        return best;
    };
    int fires = 0;
    for (int i = 0; i < 12; ++i) {
        timers.push_back(m.timer_alloc("test", [&](int32_t) {
            ++fires;
            if (random(3) == 0) timers[random(12)]->arm(delay(), 0, random(4) == 0 ? microseconds(2) : time_zero);
        }));
    }
    for (int step = 0; step < 3000; ++step) {
        if (random(3) == 0)
            m.run_until(m.base_time() + microseconds(random(3)));
        else
            timers[random(12)]->arm(delay(), 0, random(4) == 0 ? microseconds(1) : time_zero);
        ASSERT_EQ(m.next_due(), expected_next()) << "step " << step;
    }
    EXPECT_GT(fires, 500);
}

// A processor arms a timer in the middle of its slice: the slice is cut, the processors after
// it in the list run only to the cut time, and the timer fires before anything runs past it.
TEST(Scheduler, TimerArmedMidSliceCutsTheSlice) {
    struct cut_case {
        const char* what;
        bool second_arms;     // which processor arms the timer
        bool use_sync_point;  // sync_point instead of a 5 us one-shot
        emu_time fires_at;
        uint64_t other_cycles_at_fire;  // where the processor that did not arm stands then
    };
    const cut_case cases[] = {
        {"first cpu, one-shot", false, false, microseconds(15), 15},
        {"first cpu, sync point", false, true, microseconds(10), 10},
        // The first processor already ran its whole slice and is not rewound.
        {"second cpu, one-shot", true, false, microseconds(15), 40},
        {"second cpu, sync point", true, true, microseconds(10), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        running_machine m;
        toy_cpu first("first", one_mhz), second("second", one_mhz);
        m.add_cpu(first);
        m.add_cpu(second);
        toy_cpu& arming = c.second_arms ? second : first;
        toy_cpu& other = c.second_arms ? first : second;

        emu_time fired_at = time_never;
        uint64_t arming_cycles = 0, other_cycles = 0;
        auto callback = [&](int32_t) {
            fired_at = m.time_now();
            arming_cycles = arming.cycles_done();
            other_cycles = other.cycles_done();
        };
        arming.at_cycle(10, [&] {
            if (c.use_sync_point)
                m.sync_point(callback);
            else
                m.fire_once(microseconds(5), callback);
        });

        m.run_until(microseconds(40));

        EXPECT_EQ(fired_at, c.fires_at);
        EXPECT_EQ(arming_cycles, c.fires_at.to_cycles(one_mhz));
        EXPECT_EQ(other_cycles, c.other_cycles_at_fire);
        ASSERT_GE(arming.slice_starts.size(), 2u);
        EXPECT_EQ(arming.slice_starts[1], 10u);  // the cut ended the first slice at the arming point
        if (!c.second_arms) {
            // The second processor's first slice ended where the first was cut.
            ASSERT_GE(second.slice_starts.size(), 2u);
            EXPECT_EQ(second.slice_starts[1], 10u);
        }
        // Nobody loses or gains time overall.
        EXPECT_EQ(first.cycles_done(), first.executed);
        EXPECT_EQ(second.cycles_done(), second.executed);
        EXPECT_EQ(m.base_time(), microseconds(40));
    }
}

TEST(Scheduler, TimerDueAfterTheLongestSliceDoesNotCut) {
    running_machine m;
    toy_cpu cpu("cpu", one_mhz);
    m.add_cpu(cpu);
    cpu.at_cycle(10, [&] { m.fire_once(microseconds(45), [](int32_t) {}); });  // due at 55 us
    m.run_until(microseconds(50));
    EXPECT_EQ(cpu.slices, 1);
    EXPECT_EQ(cpu.cycles_done(), 50u);
}

TEST(Scheduler, RunUntilTheCurrentTimeOnlyFiresDueTimers) {
    running_machine m;
    toy_cpu cpu("cpu", one_mhz);
    m.add_cpu(cpu);
    m.run_until(microseconds(20));
    const int slices = cpu.slices;

    int now_fires = 0, later_fires = 0;
    m.fire_once(time_zero, [&](int32_t) { ++now_fires; });
    m.fire_once(microseconds(1), [&](int32_t) { ++later_fires; });
    m.run_until(microseconds(20));
    m.run_until(microseconds(10));  // the past: nothing runs either

    EXPECT_EQ(now_fires, 1);
    EXPECT_EQ(later_fires, 0);
    EXPECT_EQ(cpu.slices, slices);
    EXPECT_EQ(m.base_time(), microseconds(20));
    EXPECT_EQ(cpu.cycles_done(), 20u);
}

TEST(Scheduler, SlicesNeverExceedFiftyMicroseconds) {
    running_machine m;
    toy_cpu fast("fast", 8'000'000), slow("slow", one_mhz);
    m.add_cpu(fast);
    m.add_cpu(slow);
    m.run_until(microseconds(1000));
    EXPECT_EQ(fast.longest_slice, 400);
    EXPECT_EQ(slow.longest_slice, 50);
    EXPECT_EQ(slow.slices, 20);
    EXPECT_EQ(fast.cycles_done(), 8000u);
    EXPECT_EQ(slow.cycles_done(), 1000u);
}

TEST(Scheduler, TimeNowInsideASliceCountsTheCyclesUsed) {
    // 50 MHz with one cycle per 8 clocks, like the TMS34010: 1 ms is 6250 cycles.
    running_machine m;
    toy_cpu gsp("gsp", 50'000'000, 8);
    m.add_cpu(gsp);
    emu_time seen = time_never;
    gsp.at_cycle(1000, [&] { seen = m.time_now(); });  // 8000 clocks = 160 us
    m.run_until(microseconds(1000));
    EXPECT_EQ(gsp.cycles_done(), 6250u);
    EXPECT_EQ(gsp.executed, 6250u);
    EXPECT_EQ(gsp.cpu_time(), microseconds(1000));
    EXPECT_EQ(seen, microseconds(160));
    EXPECT_EQ(m.time_now(), microseconds(1000));
}

TEST(Scheduler, OvershootIsCountedAndCaughtUpNextSlice) {
    running_machine m;
    toy_cpu coarse("coarse", one_mhz, 1, 7), fine("fine", one_mhz);
    m.add_cpu(coarse);
    m.add_cpu(fine);
    m.run_until(microseconds(50));
    EXPECT_EQ(coarse.cycles_done(), 56u);  // eight 7-cycle steps to cover 50
    EXPECT_EQ(coarse.cpu_time(), microseconds(56));
    EXPECT_EQ(fine.cycles_done(), 50u);  // an overshoot does not hold the others back
    m.run_until(microseconds(100));
    EXPECT_EQ(coarse.cycles_done(), 105u);
    EXPECT_EQ(coarse.executed, coarse.cycles_done());
}

TEST(Scheduler, StoppedProcessorsStillAdvanceInTime) {
    struct stop_case {
        const char* what;
        int line;
    };
    for (const auto& c : {stop_case{"halted", line_halt}, stop_case{"held in reset", line_reset}}) {
        SCOPED_TRACE(c.what);
        running_machine m;
        toy_cpu stopped("stopped", one_mhz), other("other", one_mhz);
        stopped.set_machine(m);
        m.add_cpu(stopped);
        m.add_cpu(other);
        stopped.set_line(c.line, line_assert);
        m.run_until(microseconds(120));
        EXPECT_EQ(stopped.executed, 0u);
        EXPECT_EQ(stopped.cycles_done(), 120u);
        EXPECT_EQ(stopped.cpu_time(), microseconds(120));
        EXPECT_EQ(other.cycles_done(), 120u);

        stopped.set_line(c.line, line_clear);
        m.run_until(microseconds(150));
        EXPECT_EQ(stopped.executed, 30u);
        EXPECT_EQ(stopped.cycles_done(), 150u);
    }
}

TEST(Scheduler, ProcessorsThatCannotRun) {
    running_machine m;
    cpu_device no_counter("no counter", one_mhz);  // has no down-counter
    toy_cpu no_clock("no clock", 0);
    m.add_cpu(no_counter);
    m.add_cpu(no_clock);
    m.run_until(microseconds(75));
    EXPECT_EQ(no_counter.cycles_done(), 75u);
    EXPECT_EQ(no_counter.cpu_time(), microseconds(75));
    EXPECT_EQ(no_clock.executed, 0u);
    EXPECT_TRUE(no_clock.cpu_time().is_never());
    EXPECT_EQ(m.base_time(), microseconds(75));
}

TEST(Scheduler, OneRunGrantsAtMostTwoToTheThirtyMinusOneCycles) {
    toy_cpu cpu("cpu", 4'000'000'000u, 1, 1024);
    cpu.run_to(emu_time{1, 0});  // 4 * 10^9 cycles wanted
    EXPECT_EQ(cpu.slices, 1);
    EXPECT_EQ(cpu.slice_starts.size(), 1u);
    EXPECT_EQ(cpu.longest_slice, 1'073'741'823);
    EXPECT_EQ(cpu.cycles_done(), 1'073'741'824u);  // the last 1024-cycle step overshoots by one
}

TEST(Scheduler, OneShotPoolIsReusedEvenFromItsOwnCallbacks) {
    running_machine m;
    std::vector<emu_time> chain;
    // Each link schedules the next from inside its own callback and then still uses its own
    // captured state: the pool must not hand out (and overwrite) the timer whose callback is
    // running. The long text keeps the callable's state on the heap, where a sanitizer sees it.
    const std::string tag(64, 'x');
    std::function<void(int32_t)> link = [&chain, &m, &link, tag](int32_t left) {
        if (left > 0) m.fire_once(microseconds(1), link, left - 1);
        if (tag.size() == 64) chain.push_back(m.time_now());
    };
    m.fire_once(microseconds(1), link, 4);
    m.run_until(microseconds(10));
    const std::vector<emu_time> want{microseconds(1), microseconds(2), microseconds(3), microseconds(4),
                                     microseconds(5)};
    EXPECT_EQ(chain, want);
    const size_t warmed = m.one_shot_count();
    EXPECT_LE(warmed, 2u);

    for (int i = 0; i < 50; ++i) {
        m.fire_once(microseconds(1), [](int32_t) {});
        m.fire_once(microseconds(2), [](int32_t) {});
        m.run_until(m.base_time() + microseconds(3));
    }
    EXPECT_EQ(m.one_shot_count(), std::max<size_t>(warmed, 2));
}

}  // namespace
