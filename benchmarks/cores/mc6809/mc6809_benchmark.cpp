// Speed of the MC6809E core in emulated MHz on a busy loop under the scheduler, with memory
// on direct pages as the sound board maps its ROM and RAM (direct:1) or all through the bus
// (direct:0). The sound board runs it at 2 MHz; the aim is at least 100 times that on one host
// core. For host instructions per emulated instruction run it under callgrind and divide
// execute_run's inclusive count by the "instructions" counter.
#include <benchmark/benchmark.h>

#include <array>
#include <stdexcept>

#include "asm6809/asm6809.h"
#include "cores/mc6809/mc6809.h"
#include "emu/running_machine.h"

namespace {

class ram_bus final : public mem_bus {
public:
    uint32_t read(uint32_t address) override { return memory[address & 0xFFFF]; }
    void write(uint32_t address, uint32_t data, uint32_t) override { memory[address & 0xFFFF] = uint8_t(data); }
    std::array<uint8_t, 65536> memory{};
};

// A mix like a sound driver's inner loops: indexed loads and stores, arithmetic, a counter
// and branches, a subroutine call per pass.
const char* const busy_loop = R"(
        org $1000
start:  lds #$0800
outer:  ldx #$2000
        ldb #100
loop:   lda ,x+
        adda #3
        sta -1,x
        decb
        bne loop
        bsr mix
        bra outer
mix:    ldd $2000
        addd #$0101
        std $2000
        rts
        org $FFFE
        fdb start
)";

void mc6809_busy_loop(benchmark::State& state) {
    asm6809::result program = asm6809::assemble(busy_loop);
    if (!program.ok()) throw std::runtime_error(program.errors.front());
    ram_bus bus;
    program.load(bus.memory.data());
    running_machine machine;
    mc6809e_device cpu("adpcm:cpu", 2000000);
    cpu.set_bus(bus);
    if (state.range(0) != 0) cpu.set_direct_window(0x0000, 0x10000, bus.memory.data(), bus.memory.data());
    cpu.set_machine(machine);
    machine.add_cpu(cpu);
    cpu.start();
    cpu.reset();

    const emu_time step = emu_time::from_cycles(20000, 2000000);  // 10 ms of emulated time
    emu_time target = time_zero;
    uint64_t start_cycles = cpu.cycles_done();
    for (auto _ : state) {
        target = target + step;
        machine.run_until(target);
    }
    double cycles = double(cpu.cycles_done() - start_cycles);
    state.counters["emulated_MHz"] = benchmark::Counter(cycles / 1e6, benchmark::Counter::kIsRate);
    state.counters["instructions"] = double(cpu.instructions_done());
}

}  // namespace

BENCHMARK(mc6809_busy_loop)->Arg(0)->Arg(1)->ArgName("direct")->Unit(benchmark::kMicrosecond);
