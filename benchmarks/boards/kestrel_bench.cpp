// Board A running its system-test program and its busy program: emulated frames per second,
// and the speed as a multiple of the board's own 54.7 Hz. The system test mostly waits in
// polling loops; the busy program (tests/boards/busy_test) loads the board like a game: 65
// blits a frame, 64 of them scaled sprites, a FILL and a PIXBLT, arithmetic in the time left,
// eight YM2151 channels, four OKI voices and the DAC at about 17.5 kHz.
#include <benchmark/benchmark.h>

#include "boards/kestrel_machine.h"
#include "system_test_data/system_test_images.h"

namespace {

void run_frames(benchmark::State& state, const char* program) {
    kestrel_machine board(
        system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / program));
    board.set_dips(dip_settings{});
    board.reset();
    const player_inputs no_controls{};
    std::vector<float> audio;
    // Past the set-up and the first sound: the steady state of a running game.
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

void BM_KestrelSystemTestFrames(benchmark::State& state) { run_frames(state, "system_test"); }
BENCHMARK(BM_KestrelSystemTestFrames)->Unit(benchmark::kMillisecond);

void BM_KestrelBusyFrames(benchmark::State& state) { run_frames(state, "busy_test"); }
BENCHMARK(BM_KestrelBusyFrames)->Unit(benchmark::kMillisecond);

}  // namespace
