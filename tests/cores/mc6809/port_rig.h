// A MC6809E rig like the sound board's: RAM and ROM as direct pages, ports on a bus that logs
// every access with its emulated time, a command latch behind the IRQ, and interrupt handlers
// that report through a port.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm6809/asm6809.h"
#include "cores/mc6809/mc6809.h"
#include "emu/running_machine.h"

inline constexpr uint32_t clock_hz = 2000000;

// RAM 0x0000-0x1FFF and ROM 0x8000-0xFFFF are direct pages, as on the sound board; ports at
// 0x2000-0x3FFF go through the bus, which logs every access with its emulated time. 0x3000 is
// a command latch: reading it acknowledges the IRQ; a write to 0x2800 acknowledges FIRQ and
// NMI; a write to 0x2C00 raises IRQ at once. 0x4000-0x7FFF is one of two ROM banks, held
// apart from the rest in host memory, chosen by bit 0 of a write to 0x3400; with direct pages
// (banked_window set) the write moves the processor's window, as the board's bank latch does.
class port_bus final : public mem_bus {
public:
    struct access {
        bool write;
        uint16_t address;
        uint8_t data;
        emu_time when;
        bool operator==(const access&) const = default;
    };

    uint32_t read(uint32_t address) override {
        const uint16_t a = uint16_t(address);
        const uint8_t data = a == 0x3000 ? latch : in_bank(a) ? banks[bank][a - bank_start] : memory[a];
        if (a == 0x3000 && cpu) cpu->set_line(mc6809e_device::irq_line, line_clear);
        if (is_port(a)) log.push_back({false, a, data, machine->time_now()});
        return data;
    }
    void write(uint32_t address, uint32_t data, uint32_t) override {
        const uint16_t a = uint16_t(address);
        memory[a] = uint8_t(data);
        if (a == 0x2800 && cpu) {
            cpu->set_line(mc6809e_device::firq_line, line_clear);
            cpu->set_line(mc6809e_device::nmi_line, line_clear);
        }
        if (a == 0x2C00 && cpu) cpu->set_line(mc6809e_device::irq_line, line_assert);
        if (a == 0x3400) {
            bank = data & 1;
            if (banked_window && cpu) cpu->set_direct_window(bank_start, bank_bytes, banks[bank].data());
        }
        if (is_port(a)) log.push_back({true, a, uint8_t(data), machine->time_now()});
    }

    static bool is_port(uint16_t address) { return address >= 0x2000 && address < 0x4000; }
    static bool in_bank(uint16_t address) { return address >= bank_start && address < bank_start + bank_bytes; }
    static constexpr uint16_t bank_start = 0x4000;
    static constexpr uint32_t bank_bytes = 0x4000;

    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    std::vector<access> log;
    uint8_t latch = 0;
    std::vector<uint8_t> banks[2] = {std::vector<uint8_t>(bank_bytes, 0), std::vector<uint8_t>(bank_bytes, 0)};
    unsigned bank = 0;
    bool banked_window = false;
    running_machine* machine = nullptr;
    mc6809e_device* cpu = nullptr;
};

// One processor on its own machine; timers raise lines at given times, as the board's latch
// timer does. Without direct pages every byte, RAM and ROM included, goes through the bus.
struct rig_options {
    bool skip = true;
    bool direct_pages = true;
};

struct rig {
    rig(const std::string& source, rig_options options) {
        asm6809::result program = asm6809::assemble(source);
        for (const std::string& error : program.errors) ADD_FAILURE() << error;
        program.load(bus.memory.data());
        bus.machine = &machine;
        bus.cpu = &cpu;
        cpu.set_bus(bus);
        if (options.direct_pages) {
            EXPECT_TRUE(cpu.set_direct_window(0x0000, 0x2000, bus.memory.data(), bus.memory.data()));
            EXPECT_TRUE(cpu.set_direct_window(0x8000, 0x8000, bus.memory.data() + 0x8000));
        }
        cpu.set_idle_skip(options.skip);
        cpu.set_machine(machine);
        machine.add_cpu(cpu);
        cpu.start();
        cpu.reset();
    }

    void schedule(int line, uint64_t at_cycle) {
        emu_timer* timer = machine.timer_alloc("test.raise" + std::to_string(at_cycle), [this](int32_t line) {
            if (line == mc6809e_device::irq_line) ++bus.latch;
            cpu.set_line(line, line_assert);
        });
        timer->arm(emu_time::from_cycles(at_cycle, clock_hz), line, time_never);
    }

    // Runs to `end_us` in steps of `step_cycles`, so slices end at many points of the loop.
    void run(uint64_t end_us, uint64_t step_cycles) {
        for (uint64_t c = step_cycles; c < end_us * 2; c += step_cycles)
            machine.run_until(emu_time::from_cycles(c, clock_hz));
        machine.run_until(emu_time::from_cycles(end_us * 2, clock_hz));
    }

    port_bus bus;
    running_machine machine;
    mc6809e_device cpu{"adpcm:cpu", clock_hz};
};

// Vectors and handlers shared by the programs: every handler counts into $0010 (IRQ, reading
// the latch into $0011), $0012 (FIRQ) or $0013 (NMI), sets the flag at $0001 and writes its
// count to the port at $2800 so the test sees when it ran.
inline const char* const handlers = R"(
irq:    lda $3000
        sta $0011
        inc $0010
        bra signal
firq:   inc $0012
        bra signal
nmi:    inc $0013
signal: lda #1
        sta $0001
        sta $2800
        rti
        org $FFF6
        fdb firq,irq,0,nmi,start
)";
