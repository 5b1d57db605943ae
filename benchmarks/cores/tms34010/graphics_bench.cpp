// Host speed of the TMS34010's pixel instructions, in pixels drawn per second of host time:
// a program repeats one FILL or PIXBLT of a 256 x 128 array into a flat RAM bus, counting
// the finished ones, while the scheduler runs it in 1 ms slices of emulated time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "asm34010/asm34010.h"
#include "cores/tms34010/tms34010.h"
#include "emu/running_machine.h"
#include "ram_bus.h"

namespace {


// Frame at bit 0x400000 with a 4096-bit pitch; source pixels at 0x200000, pitch 4096 too.
std::string program(int psize, uint16_t control, const char* set_up, const char* instruction) {
    return "  .long start\n  .org 0x1000\n"
           "start: movi 0x100000, sp\n"
           "  movi " + std::to_string(psize) + ", a0\n  move a0, @0xC0000150, 0\n"
           "  movi " + std::to_string(control) + ", a0\n  move a0, @0xC00000B0, 0\n"
           "  movi 0x1000, a1\n  lmo a1, a0\n  move a0, @0xC0000140, 0\n  move a0, @0xC0000130, 0\n"
           "  move a1, b1\n  move a1, b3\n  movi 0x400000, b4\n"
           "  movi 0x00000000, b5\n  movi 0x01000400, b6\n"
           "  movi 0x12121212, b8\n  movi 0x5A5A5A5A, b9\n  clr a9\n"
           "loop: " + std::string(set_up) + "  movi 0x00800100, b7\n  " + instruction + "\n"
           "  addk 1, a9\n  jruc loop\n";
}

void run(benchmark::State& state, const std::string& source) {
    running_machine machine;
    ram_bus bus;
    tms34010_cpu cpu{"maincpu", 50'000'000};
    bus.cpu = &cpu;
    auto assembled = asm34010::assemble(source, 0);
    bus.load(assembled);
    cpu.set_machine(machine);
    cpu.set_bus(bus);
    machine.add_cpu(cpu);
    cpu.start();
    cpu.reset();

    emu_time step{0, 1'000'000'000'000'000};  // 1 ms
    for (auto _ : state) machine.run_until(machine.base_time() + step);
    int64_t pixels = int64_t(cpu.state().r[9]) * 256 * 128;
    state.SetItemsProcessed(pixels);
    state.counters["emulated_px_per_s"] =
        benchmark::Counter(double(pixels) / (double(state.iterations()) * 1e-3));
}

void BM_fill_xy_replace(benchmark::State& state) {
    run(state, program(int(state.range(0)), 0, "  movi 0x00100003, b2\n", "fill XY"));
}
BENCHMARK(BM_fill_xy_replace)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_fill_l_xor(benchmark::State& state) {
    run(state, program(8, 10 << 10, "  movi 0x400000, b2\n", "fill L"));
}
BENCHMARK(BM_fill_l_xor)->Unit(benchmark::kMicrosecond);

void BM_pixblt_l_l_aligned(benchmark::State& state) {
    run(state, program(int(state.range(0)), 0, "  movi 0x200000, b0\n  movi 0x400000, b2\n", "pixblt L, L"));
}
BENCHMARK(BM_pixblt_l_l_aligned)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_pixblt_xy_xy_unaligned_windowed(benchmark::State& state) {
    run(state, program(4, 3 << 6, "  movi 0xFFF00003, b0\n  movi 0x00200005, b2\n", "pixblt XY, XY"));
}
BENCHMARK(BM_pixblt_xy_xy_unaligned_windowed)->Unit(benchmark::kMicrosecond);

void BM_pixblt_b_xy_transparent(benchmark::State& state) {
    run(state, program(8, 1 << 5, "  movi 0x200000, b0\n  movi 0x00100003, b2\n  clr b8\n", "pixblt B, XY"));
}
BENCHMARK(BM_pixblt_b_xy_transparent)->Unit(benchmark::kMicrosecond);

}  // namespace
