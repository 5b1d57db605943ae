// The benchmarks' memory: 16 Mbit of flat RAM at bit address 0, the vectors at the top of
// memory mirroring its first words, and the processor's I/O registers when `cpu` is set.
#pragma once

#include <cstdint>
#include <vector>

#include "asm34010/asm34010.h"
#include "cores/tms34010/tms34010.h"
#include "emu/mem_bus.h"

struct ram_bus final : mem_bus {
    std::vector<uint16_t> words = std::vector<uint16_t>(1u << 20);
    uint32_t read(uint32_t address) override {
        if (address < (1u << 24)) return words[address >> 4];
        if (address >= 0xFFFFFC00u) return words[(address >> 4) & 0x3F];  // vectors mirror word 0
        return 0xFFFF;
    }
    void write(uint32_t address, uint32_t data, uint32_t mask) override {
        if (address < (1u << 24)) {
            uint16_t& w = words[address >> 4];
            w = uint16_t((w & ~mask) | (data & mask));
        } else if (cpu && address >= 0xC0000000u && address < 0xC0000200u) {
            cpu->io_write(int((address - 0xC0000000u) >> 4), uint16_t(data), uint16_t(mask));
        }
    }
    tms34010_device* cpu = nullptr;

    // Places an assembled program; its first long (the reset vector) also goes to word 0x3E,
    // which the mirror shows at 0xFFFFFFE0.
    void load(const asm34010::program& program) {
        for (const auto& segment : program.segments)
            for (size_t i = 0; i < segment.words.size(); ++i) words[(segment.address >> 4) + i] = segment.words[i];
        words[0x3E] = program.segments[0].words[0];
        words[0x3F] = program.segments[0].words[1];
    }
};
