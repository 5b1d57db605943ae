// Board A running its system-test program: emulated frames per second, and the speed as a
// multiple of the board's own 54.7 Hz (the target is at least 10x on one core).
#include <benchmark/benchmark.h>

#include "boards/kestrel_machine.h"
#include "system_test_data/system_test_images.h"

namespace {

void BM_KestrelSystemTestFrames(benchmark::State& state) {
    kestrel_machine board(
        system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test"));
    board.set_dips(dip_settings{});
    board.reset();
    const player_inputs no_controls{};
    std::vector<float> audio;
    // Past the test screen and the sound commands: the steady state of a running game.
    for (int i = 0; i < 60; ++i) board.run_frame();
    for (auto _ : state) {
        board.set_inputs(no_controls);
        board.run_frame();
        audio.clear();
        board.fetch_audio(audio);
        benchmark::DoNotOptimize(audio.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["real_time_multiple"] =
        benchmark::Counter(double(state.iterations()) / board.frame_rate(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KestrelSystemTestFrames)->Unit(benchmark::kMillisecond);

}  // namespace
