// Test rig for the TMS34010: a flat bus (2 MiB of RAM at the bottom, 8 KiB at the top of
// memory for the vectors, the core's I/O registers at 0xC0000000), a running_machine with
// its screen, and programs assembled at test time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm34010/asm34010.h"
#include "cores/tms34010/disasm.h"
#include "cores/tms34010/tms34010.h"
#include "emu/running_machine.h"

struct tms34010_test_bus final : mem_bus {
    static constexpr uint32_t top_base = 0xFFFF0000u;
    static constexpr uint32_t io_base = 0xC0000000u;
    std::vector<uint16_t> low = std::vector<uint16_t>(1u << 20);
    std::vector<uint16_t> top = std::vector<uint16_t>(4096);
    tms34010_device* cpu = nullptr;
    struct write_record {
        uint32_t address;
        uint16_t data;
        uint16_t mask;
    };
    std::vector<write_record> writes;
    bool log_writes = false;
    bool row_moves = false;  // PIXBLT and FILL may move the low RAM a row at a time

    uint16_t* word(uint32_t bit_address) {
        if (bit_address < (uint32_t(low.size()) << 4)) return &low[bit_address >> 4];
        if (bit_address >= top_base) return &top[(bit_address - top_base) >> 4];
        return nullptr;
    }
    uint32_t read(uint32_t address) override {
        if (uint16_t* w = word(address)) return *w;
        if (address >= io_base && address < io_base + 0x200) return cpu->io_read(int((address - io_base) >> 4));
        return 0xFFFF;
    }
    void write(uint32_t address, uint32_t data, uint32_t mask) override {
        if (log_writes) writes.push_back({address, uint16_t(data), uint16_t(mask)});
        if (uint16_t* w = word(address)) *w = uint16_t((*w & ~mask) | (data & mask));
        else if (address >= io_base && address < io_base + 0x200)
            cpu->io_write(int((address - io_base) >> 4), uint16_t(data), uint16_t(mask));
    }
    bool moves_words(uint32_t address, uint32_t count) const override {
        return row_moves && uint64_t(address) + 16ull * count <= (uint64_t(low.size()) << 4);
    }
};

class tms34010_rig {
public:
    static constexpr uint32_t clock = 50'000'000;
    static constexpr uint32_t origin = 0x00010000;  // bit address of the program

    running_machine machine;
    tms34010_test_bus bus;
    tms34010_cpu cpu{"maincpu", clock};
    asm34010::program program;

    tms34010_rig() {
        bus.cpu = &cpu;
        cpu.set_machine(machine);
        cpu.set_bus(bus);
        cpu.set_screen(machine.screen());
        cpu.set_pixel_clock(4'000'000);
        cpu.set_pixels_per_clock(2);
        machine.add_cpu(cpu);
        cpu.start();
    }

    // Assembles the program at `origin`, points the reset vector at it and resets.
    void load(const std::string& source) {
        program = asm34010::assemble(source, origin);
        for (const auto& segment : program.segments)
            for (size_t i = 0; i < segment.words.size(); ++i) poke(segment.address + 16 * uint32_t(i), segment.words[i]);
        set_vector(0, origin);
        cpu.reset();
    }
    void set_vector(int trap, uint32_t address) { poke_long(0xFFFFFFE0u - 32u * uint32_t(trap), address); }

    void poke(uint32_t bit_address, uint16_t value) { *bus.word(bit_address) = value; }
    void poke_long(uint32_t bit_address, uint32_t value) {
        poke(bit_address, uint16_t(value));
        poke(bit_address + 16, uint16_t(value >> 16));
    }
    uint16_t peek(uint32_t bit_address) { return *bus.word(bit_address); }
    uint32_t peek_long(uint32_t bit_address) { return peek(bit_address) | (uint32_t(peek(bit_address + 16)) << 16); }
    uint32_t label(const std::string& name) const { return program.label(name); }

    // Runs the scheduler until the program reaches the label (normally "done: jruc done").
    void run_to(const std::string& name, uint64_t max_cycles = 100000) {
        uint32_t target = label(name);
        uint64_t start = cpu.cycles_done();
        while (cpu.pc() != target) {
            ASSERT_LT(cpu.cycles_done() - start, max_cycles) << "never reached " << name << "\n" << dump();
            machine.run_until(machine.base_time() + emu_time::from_cycles(8 * 16, clock));
        }
    }

    // Executes instruction by instruction until the program counter is at the label.
    void step_to(const std::string& name, int max_instructions = 10000) {
        uint32_t target = label(name);
        for (int i = 0; cpu.pc() != target; ++i) {
            ASSERT_LT(i, max_instructions) << "never reached " << name << "\n" << dump();
            step();
        }
    }

    // Executes exactly one instruction (a budget of one cycle) and returns its cycles.
    uint64_t step() {
        uint64_t before = cpu.cycles_done();
        cpu.run_to(emu_time::from_cycles((before + 1) * 8, clock));
        return cpu.cycles_done() - before;
    }

    uint32_t& a(int n) { return cpu.state().r[n]; }
    uint32_t& b(int n) { return cpu.state().r[16 + n]; }
    uint32_t& sp() { return cpu.state().r[15]; }
    uint32_t st() { return cpu.state().st; }

    std::string dump() {
        std::string text;
        uint16_t words[5];
        uint32_t pc = cpu.pc();
        for (int i = 0; i < 5; ++i) words[i] = bus.word(pc + 16 * i) ? peek(pc + 16 * i) : 0;
        text += "next " + std::to_string(pc) + ": " + tms34010_disassemble(pc, words, 5).text + "\n";
        char line[160];
        for (int n = 0; n < 16; ++n) {
            snprintf(line, sizeof line, "A%-2d %08X  B%-2d %08X\n", n, cpu.state().r[n], n, cpu.state().r[16 + n]);
            text += line;
        }
        snprintf(line, sizeof line, "ST %08X PC %08X\n", st(), cpu.pc());
        return text + line;
    }
};

// Status flag shorthands for expectations: "NCZV" letters present = set.
inline uint32_t flags_of(const char* letters) {
    uint32_t st = 0;
    for (const char* c = letters; *c; ++c) {
        if (*c == 'N') st |= 1u << 31;
        if (*c == 'C') st |= 1u << 30;
        if (*c == 'Z') st |= 1u << 29;
        if (*c == 'V') st |= 1u << 28;
    }
    return st;
}
