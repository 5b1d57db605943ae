// What keeping the machine's state costs per frame on board A: the full-state hash (as the
// hash log and online checks take it), a rewind snapshot (as the program records every frame)
// and a whole state file (F8), each against the frame's own emulation time. Two programs: the
// system test (a typical frame: a sprite moved, sound playing) and the busy state-test program
// (a worst case: about a quarter of video RAM and 128 KB of main RAM rewritten every frame).
//
//   build/benchmarks/bench_boards --benchmark_filter=MachineState
//
// op_us and frame_us are means per frame; op_percent is op_us as a share of frame_us. For the
// rewind record: MiB_per_10s is what ten seconds of the program take in the ring, interval the
// frames between records the ring settled on, history_s how far back its default 96 MiB reach.
#include <benchmark/benchmark.h>

#include <chrono>

#include "boards/kestrel_machine.h"
#include "boards/machine_state.h"
#include "boards/rewind_ring.h"
#include "system_test_data/system_test_images.h"

namespace {

namespace fs = std::filesystem;

enum program { system_test, busy };
enum operation { hash, snapshot, state_file };

board_a_images images_of(program p) {
    const fs::path boards = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards";
    board_a_images images = system_test_images::build(boards / "system_test");
    if (p == busy) {
        images.program = system_test_images::tms_image(system_test_images::read_text(boards / "state_program" / "main.asm"),
                                                       system_test_images::program_rom_base,
                                                       system_test_images::program_rom_size, 0xFF);
        images.sound_program =
            system_test_images::sound_program(system_test_images::read_text(boards / "state_program" / "sound.asm"));
    }
    return images;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MachineState(benchmark::State& state) {
    const auto which = program(state.range(0));
    const auto op = operation(state.range(1));
    kestrel_machine board(images_of(which));
    board.set_dips(dip_settings{});
    board.reset();
    std::vector<float> audio;
    // The steady state of a game played for a while: the program's default ring, its arena
    // filled and being reused (a first pass through fresh memory costs a page fault every few
    // frames), its recording interval settled.
    rewind_ring ring;
    for (int i = 0; i < 60; ++i) board.run_frame();
    for (int i = 0; i < (op == snapshot ? 3000 : 0); ++i) {
        board.run_frame();
        ring.record(board);
    }
    machine_state_hash(board);

    double frame_time = 0, op_time = 0;
    size_t ring_frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        board.run_frame();
        audio.clear();
        board.fetch_audio(audio);
        frame_time += seconds_since(start);

        start = std::chrono::steady_clock::now();
        switch (op) {
        case hash: benchmark::DoNotOptimize(machine_state_hash(board)); break;
        case snapshot: ring.record(board); break;
        case state_file: benchmark::DoNotOptimize(save_machine_state(board, "dunkora").size()); break;
        }
        const double spent = seconds_since(start);
        op_time += spent;
        state.SetIterationTime(spent);
        ring_frames = ring.frames();
    }
    const double n = double(state.iterations());
    state.counters["frame_us"] = frame_time / n * 1e6;
    state.counters["op_us"] = op_time / n * 1e6;
    state.counters["op_percent"] = 100.0 * op_time / frame_time;
    if (op == snapshot) {
        // What ten seconds of this program take in the ring (547 frames at 54.7 Hz), and how far
        // back the default budget reaches.
        state.counters["MiB_per_10s"] =
            double(ring.recorded_bytes()) / double(ring_frames) * 547 / double(ring.interval()) / (1 << 20);
        state.counters["interval"] = double(ring.interval());
        state.counters["history_s"] = double(ring_frames * ring.interval()) / board.frame_rate();
    }
}
BENCHMARK(BM_MachineState)
    ->ArgNames({"program", "op"})
    ->ArgsProduct({{system_test, busy}, {hash, snapshot, state_file}})
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
