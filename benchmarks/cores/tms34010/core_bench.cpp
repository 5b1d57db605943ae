// Emulated speed of the TMS34010 core on a busy arithmetic / move / branch loop, driven by
// the scheduler in 1 ms steps over a flat RAM bus. Board A needs 6.25 M cycles per second
// (50 MHz / 8); the target is at least 30 times that, 187.5 emulated MHz, on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "asm34010/asm34010.h"
#include "cores/tms34010/tms34010.h"
#include "emu/running_machine.h"
#include "ram_bus.h"

namespace {


constexpr const char* busy_loop =
    "  .long start\n"          // reset vector (mirrored at the top of memory)
    "  .org 0x1000\n"
    "start: movi 0x100000, sp\n  setf 16, 0, 0\n  setf 32, 0, 1\n"
    "  movi buffer, a1\n  clr a2\n  clr a3\n  clr a5\n"
    "outer: movi 1000, a0\n"
    "loop: add a2, a3\n"
    "  addk 1, a2\n"
    "  move a3, *a1, 1\n"
    "  move *a1+, a4, 0\n"
    "  subk 16, a1\n"
    "  xor a4, a5\n"
    "  sll 1, a5\n"
    "  cmp a2, a3\n"
    "  jrne skip\n"
    "  nop\n"
    "skip: dsj a0, loop\n"
    "  jruc outer\n"
    "buffer: .long 0, 0\n";

void BM_tms34010_busy_loop(benchmark::State& state) {
    running_machine machine;
    ram_bus bus;
    tms34010_cpu cpu{"maincpu", 50'000'000};
    auto program = asm34010::assemble(busy_loop, 0);
    bus.load(program);
    cpu.set_machine(machine);
    cpu.set_bus(bus);
    // As on board A, work memory is reached through the core's direct pages, not the bus.
    cpu.set_direct_window(0, uint32_t(bus.words.size()), bus.words.data(), bus.words.data());
    machine.add_cpu(cpu);
    cpu.start();
    cpu.reset();

    uint64_t start = cpu.cycles_done();
    emu_time step{0, 1'000'000'000'000'000};  // 1 ms
    for (auto _ : state) machine.run_until(machine.base_time() + step);
    double cycles = double(cpu.cycles_done() - start);
    state.counters["emulated_MHz"] = benchmark::Counter(cycles / 1e6, benchmark::Counter::kIsRate);
    state.counters["realtime_x"] = benchmark::Counter(cycles / 6.25e6, benchmark::Counter::kIsRate);
    // With callgrind's instruction count of a run, host instructions per emulated one.
    state.counters["instructions"] = double(cpu.instructions_done());
}
BENCHMARK(BM_tms34010_busy_loop)->Unit(benchmark::kMicrosecond);

// A program waiting for its display interrupt (here every 1/60 s) in a loop that polls RAM,
// as a game does once its frame's work is done: the loop is charged a slice at a time.
constexpr const char* idle_loop =
    "  .long start\n"
    "  .org 0x1000\n"
    "start: movi 0x100000, sp\n"
    "  movi 0x0002, a0\n  move a0, @0xC0000110, 0\n"  // INTENB: X1
    "  eint\n"
    "frame: move @count, a1, 0\n"
    "wait: move @count, a0, 0\n  cmp a0, a1\n  jreq wait\n"
    "  jruc frame\n"
    "tick: move @count, a0, 0\n  addk 1, a0\n  move a0, @count, 0\n  reti\n"
    "count: .word 0\n";

void BM_tms34010_idle_loop(benchmark::State& state) {
    running_machine machine;
    ram_bus bus;
    tms34010_cpu cpu{"maincpu", 50'000'000};
    auto program = asm34010::assemble(idle_loop, 0);
    bus.load(program);
    bus.cpu = &cpu;
    // External interrupt 1's vector, mirrored from word 0x3C like the reset vector.
    bus.words[0x3C] = uint16_t(program.label("tick"));
    bus.words[0x3D] = uint16_t(program.label("tick") >> 16);
    cpu.set_machine(machine);
    cpu.set_bus(bus);
    cpu.set_direct_window(0, uint32_t(bus.words.size()), bus.words.data(), bus.words.data());
    machine.add_cpu(cpu);
    cpu.start();
    cpu.reset();
    emu_timer* vblank = machine.timer_alloc("vblank", [&cpu](int32_t) { cpu.set_line(0, line_hold); });
    vblank->arm(emu_time::from_cycles(1, 60), 0, emu_time::from_cycles(1, 60));

    uint64_t start = cpu.cycles_done();
    emu_time step{0, 16'666'666'666'666'667};  // a frame
    for (auto _ : state) machine.run_until(machine.base_time() + step);
    double cycles = double(cpu.cycles_done() - start);
    state.counters["realtime_x"] = benchmark::Counter(cycles / 6.25e6, benchmark::Counter::kIsRate);
    state.counters["instructions"] = double(cpu.instructions_done());
}
BENCHMARK(BM_tms34010_idle_loop)->Unit(benchmark::kMicrosecond);

}  // namespace
