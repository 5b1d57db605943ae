// Test helpers for board A: program ROM images assembled from TMS34010 source, and a board
// built around one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asm34010/asm34010.h"
#include "boards/kestrel_machine.h"

// The program ROM occupies the top MiB of the TMS34010's address space.
constexpr uint32_t kestrel_rom_base = 0xFF800000u;

// A 1 MiB program ROM (0xFF where nothing is assembled) holding the program's segments; the
// source must place its code at or above kestrel_rom_base and may set vectors with .org.
inline std::vector<uint8_t> kestrel_program_rom(const std::string& source) {
    const asm34010::program program = asm34010::assemble(source, kestrel_rom_base);
    std::vector<uint8_t> rom(kestrel_machine::program_rom_size, 0xFF);
    for (const asm34010::segment& segment : program.segments) {
        for (size_t i = 0; i < segment.words.size(); ++i) {
            const size_t offset = ((segment.address - kestrel_rom_base) >> 3) + 2 * i;
            rom.at(offset) = uint8_t(segment.words[i]);
            rom.at(offset + 1) = uint8_t(segment.words[i] >> 8);
        }
    }
    return rom;
}

// A program that only spins, so the main processor stays out of the way of a test.
inline const char* const idle_program =
    "idle: jruc idle\n"
    "  .org 0xFFFFFFE0\n"
    "  .long 0xFF800000\n";

inline std::unique_ptr<kestrel_machine> make_kestrel(const std::string& source = idle_program,
                                                     std::vector<uint8_t> graphics = {}) {
    board_a_images images;
    images.program = kestrel_program_rom(source);
    images.graphics = std::move(graphics);
    return std::make_unique<kestrel_machine>(std::move(images));
}
