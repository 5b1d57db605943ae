// Speed of the ADSP-2105 core in emulated instructions per second on a sound program's
// inner loop: a FIR filter whose multiply-accumulate reads a sample and a coefficient in
// the same instruction through two circular buffers, inside DO UNTIL, with the result
// rounded, saturated and written back between blocks. The sound board runs the chip at
// 10 MHz (one instruction per cycle); the aim is at least 25 times that on one host core.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "asm2105/asm2105.h"
#include "cores/adsp2105/adsp2105.h"
#include "emu/running_machine.h"

namespace {

const char* const fir_program = R"(
        .const TAPS = 32
        .dm
        .org 0x0000
samples: .space TAPS
        .org 0x0100
        .var 0x0100
        .pm
        .org 0x0000
start:  L0 = TAPS; I0 = samples; M0 = 1;
        L4 = TAPS; I4 = coeffs; M4 = 1;
        I1 = 0x0200; M1 = 1; L1 = 64;
        AY0 = 0x0123;
block:  MR = 0, MX0 = DM(I0, M0), MY0 = PM(I4, M4);
        CNTR = TAPS - 1;
        DO tap UNTIL CE;
tap:        MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4);
        MR = MR + MX0 * MY0 (RND);
        IF MV SAT MR;
        AR = MR1 + AY0;
        DM(I0, M0) = AR;
        DM(I1, M1) = MR1;
        JUMP block;
coeffs: .var16 0x0400, 0x0800, 0x0C00, 0x1000, 0x1400, 0x1800, 0x1C00, 0x2000
        .var16 0x2000, 0x1C00, 0x1800, 0x1400, 0x1000, 0x0C00, 0x0800, 0x0400
        .var16 -0x0400, -0x0800, -0x0C00, -0x1000, -0x1400, -0x1800, -0x1C00, -0x2000
        .var16 -0x2000, -0x1C00, -0x1800, -0x1400, -0x1000, -0x0C00, -0x0800, -0x0400
)";

class null_bus final : public mem_bus {
public:
    uint32_t read(uint32_t) override { return 0xFFFF; }
    void write(uint32_t, uint32_t, uint32_t) override {}
};

void adsp2105_fir(benchmark::State& state) {
    const asm2105::result program = asm2105::assemble(fir_program);
    if (!program.ok()) throw std::runtime_error(program.errors.front());
    // Program and data RAM as a board hands them to the core: direct pages.
    std::vector<uint32_t> pm = program.pm;
    std::vector<uint16_t> dm = program.dm;
    null_bus bus;
    running_machine machine;
    adsp2105_cpu cpu("vocade", 10000000);
    cpu.set_program_bus(bus);
    cpu.set_data_bus(bus);
    cpu.set_program_window(0, 0x4000, pm.data());
    cpu.set_data_window(0, 0x4000, dm.data());
    cpu.set_machine(machine);
    machine.add_cpu(cpu);
    cpu.start();
    cpu.reset();

    const emu_time step = emu_time::from_cycles(100000, 10000000);  // 10 ms of emulated time
    emu_time target = time_zero;
    const uint64_t start_cycles = cpu.cycles_done();
    for (auto _ : state) {
        target = target + step;
        machine.run_until(target);
    }
    // One instruction per cycle.
    state.SetItemsProcessed(int64_t(cpu.cycles_done() - start_cycles));
}

}  // namespace

BENCHMARK(adsp2105_fir)->Unit(benchmark::kMicrosecond);
