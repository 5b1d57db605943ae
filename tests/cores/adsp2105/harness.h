// Test harness for the ADSP-2105: flat 16 Ki-word program and data memories behind two
// counting buses (optionally also handed to the core as direct pages), a program assembled
// at test time, and a processor stepped one instruction at a time or run by its machine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm2105/asm2105.h"
#include "cores/adsp2105/adsp2105.h"
#include "cores/adsp2105/disasm.h"
#include "emu/diagnostics.h"
#include "emu/running_machine.h"

template <typename Word>
class flat_bus final : public mem_bus {
public:
    explicit flat_bus(uint32_t width_mask) : width_mask_(width_mask) {}
    uint32_t read(uint32_t address) override {
        ++reads;
        return memory[address & 0x3FFF];
    }
    void write(uint32_t address, uint32_t data, uint32_t mask) override {
        ++writes;
        Word& word = memory[address & 0x3FFF];
        word = Word(((word & ~mask) | (data & mask)) & width_mask_);
    }

    std::vector<Word> memory = std::vector<Word>(0x4000);
    uint64_t reads = 0;
    uint64_t writes = 0;

private:
    uint32_t width_mask_;
};

class adsp2105_rig {
public:
    static constexpr uint32_t clock = 10000000;

    // `direct`: the whole of both memories is also a direct window, as a board's RAM is.
    explicit adsp2105_rig(const std::string& source, bool direct = true) {
        program = asm2105::assemble(source);
        for (const std::string& error : program.errors) ADD_FAILURE() << error;
        // Every instruction of every test program also checks the disassembler: its text for
        // the word assembles back to the same word.
        for (const asm2105::instruction& i : program.instructions) {
            uint32_t again = 0;
            std::string error;
            const std::string text = adsp2105_disassemble(i.word);
            EXPECT_TRUE(asm2105::assemble_instruction(text, again, error) && again == i.word)
                << "line " << i.line << " '" << i.text << "' -> " << text << " -> " << error;
        }
        pbus.memory = program.pm;
        for (size_t a = 0; a < 0x4000; ++a) dbus.memory[a] = program.dm[a];
        cpu.set_program_bus(pbus);
        cpu.set_data_bus(dbus);
        if (direct) {
            cpu.set_program_window(0, 0x4000, pbus.memory.data());
            cpu.set_data_window(0, 0x4000, dbus.memory.data());
        }
        cpu.set_machine(machine);
        machine.add_cpu(cpu);
        cpu.start();
        cpu.reset();
    }

    adsp2105::registers& regs() { return cpu.state(); }
    uint16_t reg(adsp2105::dreg r) { return cpu.state().r[r]; }
    uint16_t address_of(const std::string& label) const { return uint16_t(program.symbol(label)); }
    uint16_t& dm(uint32_t address) { return dbus.memory[address & 0x3FFF]; }
    uint16_t& dm(const std::string& label, int offset = 0) { return dm(uint32_t(address_of(label) + offset)); }
    uint32_t& pm(uint32_t address) { return pbus.memory[address & 0x3FFF]; }

    // Runs `cycles` cycles through the machine's scheduler.
    void run_cycles(uint64_t cycles) {
        machine.run_until(emu_time::from_cycles(cpu.cycles_done() + cycles, clock));
    }
    // One instruction (with any interrupt entry before it).
    void step() { cpu.run_to(emu_time::from_cycles(cpu.cycles_done() + 1, clock)); }

    // Steps until PC reaches `label`; fails the test after `max_steps` instructions.
    void run_to(const std::string& label = "done", int max_steps = 100000) {
        const uint16_t target = address_of(label);
        for (int i = 0; i < max_steps; ++i) {
            if (cpu.pc() == target) return;
            step();
        }
        ADD_FAILURE() << "never reached '" << label << "'\n" << describe();
    }

    // Registers and the instruction at PC, for failure messages.
    std::string describe() {
        using namespace adsp2105;
        const registers& r = cpu.state();
        return string_format(
            "PC=%04X AX0=%04X AX1=%04X AY0=%04X AY1=%04X AR=%04X AF=%04X MX0=%04X MY0=%04X MR=%02X:%04X:%04X "
            "MF=%04X SI=%04X SE=%04X SR=%04X:%04X ASTAT=%02X MSTAT=%02X SSTAT=%02X CNTR=%04X  next: %s",
            r.pc, r.r[AX0], r.r[AX1], r.r[AY0], r.r[AY1], r.r[AR], r.r[AF], r.r[MX0], r.r[MY0], r.r[MR2] & 0xFF,
            r.r[MR1], r.r[MR0], r.r[MF], r.r[SI], r.r[SE], r.r[SR1], r.r[SR0], r.astat, r.mstat, r.sstat, r.cntr,
            adsp2105_disassemble(pbus.memory[r.pc]).c_str());
    }

    flat_bus<uint32_t> pbus{0xFFFFFF};
    flat_bus<uint16_t> dbus{0xFFFF};
    running_machine machine;
    adsp2105_cpu cpu{"vocade", clock};
    asm2105::result program;
};
