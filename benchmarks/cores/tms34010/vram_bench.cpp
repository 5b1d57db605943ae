// Host cost of PIXBLT and FILL into board A's video RAM, the way games draw backgrounds and
// sprites: a program repeats one instruction on 8-bit pixels (256 x 32, 128 words a row)
// with the video bank select set, counting the finished ones, one emulated frame an
// iteration. The iteration count is fixed so that a callgrind run does the same work every
// time; host instructions per word are pixel_array's inclusive count over words_drawn, from
//
//   valgrind --tool=callgrind --toggle-collect='tms34010_device::pixel_array*'
//       build/benchmarks/bench_cores_tms34010 --benchmark_filter=Vram
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "boards/kestrel_machine.h"
#include "system_test_data/system_test_images.h"

namespace {

constexpr uint32_t words_per_instruction = 128 * 32;

// PSIZE 8, a 4096-bit pitch (512 cells a row) for both XY spaces, OFFSET 0, CONTROL as given,
// video bank select on and a palette bank for the writes; `once` runs before the loop, `each`
// before every instruction (PIXBLT and FILL leave their addresses moved).
std::string program(uint16_t control, const std::string& once, const std::string& each, const std::string& instruction) {
    return "start: movi 0x01100000, sp\n  dint\n"
           "  movk 8, a0\n  move a0, @0xC0000150, 0\n"
           "  movi " + std::to_string(control) + ", a0\n  move a0, @0xC00000B0, 0\n"
           "  movi 0x1000, a1\n  lmo a1, a0\n  move a0, @0xC0000140, 0\n  move a0, @0xC0000130, 0\n"
           "  clr b4\n  movi 0x20, a0\n  move a0, @0x01B00000, 0\n"
           "  movi 0x0102, a0\n  move a0, @0x01A80080, 0\n"
           "  movi 4096, b1\n  movi 4096, b3\n  clr b8\n  clr a9\n" + once +
           "  movi 0x5A5A5A5A, b9\n"
           "loop: movi 0x00200100, b7\n" + each + "  " + instruction + "\n  addk 1, a9\n  jruc loop\n"
           "  .org 0xFFFFFFE0\n  .long start\n";
}

void run(benchmark::State& state, const std::string& source) {
    board_a_images images =
        system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test");
    images.program = system_test_images::tms_image(source, system_test_images::program_rom_base,
                                                   system_test_images::program_rom_size, 0xFF);
    kestrel_machine board(std::move(images));
    board.set_dips(dip_settings{});
    board.reset();
    for (auto _ : state) board.run_frame();
    const double words = double(board.cpu().state().r[9]) * words_per_instruction;
    state.counters["words_drawn"] = words;
    state.counters["words_per_second"] = benchmark::Counter(words, benchmark::Counter::kIsRate);
}

void BM_VramFillXy(benchmark::State& state) {
    run(state, program(0, "", "  movi 0x00100010, b2\n", "fill XY"));
}
BENCHMARK(BM_VramFillXy)->Iterations(40)->Unit(benchmark::kMillisecond);

// Video RAM to video RAM, rows 300-331 to rows 100-131.
void BM_VramPixbltXyXy(benchmark::State& state) {
    run(state, program(0, "", "  movi 0x012C0000, b0\n  movi 0x00640010, b2\n", "pixblt XY, XY"));
}
BENCHMARK(BM_VramPixbltXyXy)->Iterations(40)->Unit(benchmark::kMillisecond);

// A sprite sheet in main RAM, every other pixel 0, drawn with transparency.
void BM_VramPixbltLXyTransparent(benchmark::State& state) {
    run(state, program(0x20, "  movi 0x01200000, b2\n  movi 0x00200100, b7\n  movi 0x5A005A00, b9\n  fill L\n",
                       "  movi 0x01200000, b0\n  movi 0x00100010, b2\n", "pixblt L, XY"));
}
BENCHMARK(BM_VramPixbltLXyTransparent)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
