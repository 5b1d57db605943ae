// The framework's own cost per emulated frame: board A's screen timing, a main and a sound
// processor that do no work of their own, and a few dozen timers of the kinds the boards use
// (per-scanline, periodic sample clocks, one-shots for DMA and latches).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "emu/device.h"
#include "emu/running_machine.h"
#include "emu/screen.h"

namespace {

// Burns its slice in fixed steps, like a core whose instructions all take the same time.
class idle_cpu final : public cpu_device {
public:
    idle_cpu(const char* name, uint32_t clock, uint32_t clocks_per_cycle, int32_t step)
        : cpu_device(name, clock), clocks_per_cycle_(clocks_per_cycle), step_(step) {
        set_icount(&icount_);
    }
    uint64_t clocks_to_cycles(uint64_t clocks) const override {
        return (clocks + clocks_per_cycle_ - 1) / clocks_per_cycle_;
    }
    uint64_t cycles_to_clocks(uint64_t cycles) const override { return cycles * clocks_per_cycle_; }
    void execute_run() override {
        while (icount_ > 0) {
            benchmark::DoNotOptimize(icount_);
            icount_ -= step_;
        }
    }

private:
    int32_t icount_ = 0;
    uint64_t clocks_per_cycle_;
    int32_t step_;
};

struct bench_board {
    running_machine machine;
    idle_cpu main{"maincpu", 50'000'000, 8, 4};
    idle_cpu sound{"adpcm:cpu", 2'000'000, 1, 3};
    emu_timer* scanline = nullptr;
    int64_t fired = 0;

    bench_board() {
        main.set_machine(machine);
        sound.set_machine(machine);
        machine.add_cpu(main);
        machine.add_cpu(sound);
        screen_device& screen = machine.screen();
        screen.set_video_timing(8'000'000, 506, 100, 500, 289, 20, 274);

        // The main processor's per-scanline timer: re-armed for the next line each time.
        scanline = machine.timer_alloc("bench", [this](int32_t line) {
            ++fired;
            screen_device& s = machine.screen();
            const int32_t next = (line + 1) % s.height();
            scanline->arm(s.time_until(next, 0), next);
        });
        scanline->arm(screen.time_until(0, 0), 0);

        // Thirty periodic timers from 20 us (a sample clock) to a few milliseconds; every
        // eighth one also posts a one-shot, as a DMA completion or a latch would.
        for (int i = 0; i < 30; ++i) {
            const emu_time period = emu_time::from_attoseconds(int64_t(20'000'000'000'000) * (1 + i * i));
            const bool posts = i % 8 == 0;
            emu_timer* t = machine.timer_alloc("bench", [this, posts](int32_t) {
                ++fired;
                if (posts) machine.fire_once(emu_time{0, 3'000'000'000'000}, [this](int32_t) { ++fired; });
            });
            t->arm(period, i, period);
        }
    }
};

void BM_RunOneFrame(benchmark::State& state) {
    bench_board board;
    const emu_time frame = board.machine.screen().frame_period();
    for (auto _ : state) board.machine.run_until(board.machine.base_time() + frame);
    state.SetItemsProcessed(state.iterations());
    state.counters["timers_per_frame"] =
        benchmark::Counter(double(board.fired) / double(state.iterations()));
}
BENCHMARK(BM_RunOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
