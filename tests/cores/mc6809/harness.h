// Test harness for the MC6809E: a flat 64 KiB bus, a program assembled at test time, and a
// processor that can be stepped one instruction at a time or run by its running_machine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "asm6809/asm6809.h"
#include "cores/mc6809/mc6809.h"
#include "emu/diagnostics.h"
#include "emu/running_machine.h"

class flat_bus final : public mem_bus {
public:
    uint32_t read(uint32_t address) override {
        ++reads;
        return memory[address & 0xFFFF];
    }
    void write(uint32_t address, uint32_t data, uint32_t mask) override {
        ++writes;
        last_write_mask = mask;
        memory[address & 0xFFFF] = uint8_t(data);
    }

    std::array<uint8_t, 65536> memory{};
    uint64_t reads = 0;
    uint64_t writes = 0;
    uint32_t last_write_mask = 0;
};

// Assembles `source`, loads it, points the reset vector at the label "start" (or the first
// byte assembled, unless the program sets 0xFFFE itself) and resets the processor.
class mc6809_harness {
public:
    static constexpr uint32_t clock = 2000000;

    explicit mc6809_harness(const std::string& source) {
        program = asm6809::assemble(source);
        for (const std::string& error : program.errors) ADD_FAILURE() << error;
        program.load(bus.memory.data());
        if (bus.memory[0xFFFE] == 0 && bus.memory[0xFFFF] == 0) {
            uint16_t start = program.symbols.count("start") ? uint16_t(program.symbol("start"))
                             : program.segments.empty()    ? 0
                                                           : program.segments.front().origin;
            bus.memory[0xFFFE] = uint8_t(start >> 8);
            bus.memory[0xFFFF] = uint8_t(start);
        }
        cpu.set_bus(bus);
        cpu.set_machine(machine);
        machine.add_cpu(cpu);
        cpu.start();
        cpu.reset();
    }

    mc6809_registers& regs() { return cpu.registers(); }
    uint16_t address_of(const std::string& label) const { return uint16_t(program.symbol(label)); }
    uint8_t byte_at(uint16_t address) const { return bus.memory[address]; }
    uint16_t word_at(uint16_t address) const {
        return uint16_t(bus.memory[address] << 8 | bus.memory[uint16_t(address + 1)]);
    }

    // One instruction (with any interrupt entry before it); returns the cycles it took.
    uint64_t step() {
        uint64_t before = cpu.cycles_done();
        cpu.run_to(emu_time::from_cycles(before + 1, clock));
        return cpu.cycles_done() - before;
    }

    // Steps until PC reaches `label`; fails the test after `max_steps` instructions.
    void run_to_label(const std::string& label = "done", int max_steps = 100000) {
        uint16_t target = address_of(label);
        for (int i = 0; i < max_steps; ++i) {
            if (regs().pc == target) return;
            step();
        }
        ADD_FAILURE() << "never reached '" << label << "'\n" << describe();
    }

    // Registers and the instruction at PC, for failure messages.
    std::string describe() const {
        const mc6809_registers& r = cpu.registers();
        uint8_t bytes[5];
        for (int i = 0; i < 5; ++i) bytes[i] = bus.memory[uint16_t(r.pc + i)];
        return string_format("PC=%04X A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X  next: %s",
                             r.pc, r.a, r.b, r.x, r.y, r.u, r.s, r.dp, r.cc,
                             mc6809_disassemble(r.pc, bytes).text.c_str());
    }

    flat_bus bus;
    running_machine machine;
    mc6809e_device cpu{"adpcm:cpu", clock};
    asm6809::result program;
};
