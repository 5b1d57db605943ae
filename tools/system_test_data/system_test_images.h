// Board A's system-test program assembled into the five images the board is built from.
// Shared by the system_test_data tool (which writes them as a data folder), the tests and
// the benchmarks (which build a board from them directly).
//
// The source folder holds main.asm (TMS34010, placed in the program ROM at 0xFF800000),
// gfx.asm (graphics ROM as TMS34010 .word data from bit address 0), sound.asm (6809, the
// fixed top 16 KiB of the sound ROM) and u12.asm, u13.asm (sample ROMs as 6809 data).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "roms/board_images.h"
#include "tools/asm34010/asm34010.h"
#include "tools/asm6809/asm6809.h"

namespace system_test_images {

constexpr uint32_t program_rom_base = 0xFF800000;  // bit address
constexpr size_t program_rom_size = 0x100000;
constexpr size_t sound_rom_size = 0x20000;
constexpr size_t sound_fixed_offset = 0x1C000;  // the 6809's $C000-$FFFF

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// TMS34010 words placed at byte (bit address - base) / 8, low byte first; the image grows to
// hold every segment when `size` is 0.
inline std::vector<uint8_t> tms_image(const std::string& source, uint32_t base, size_t size, uint8_t fill) {
    const asm34010::program program = asm34010::assemble(source, base);
    std::vector<uint8_t> image(size, fill);
    for (const asm34010::segment& segment : program.segments) {
        const size_t offset = (segment.address - base) >> 3;
        const size_t end = offset + 2 * segment.words.size();
        if (end > image.size()) {
            if (size) throw std::runtime_error("segment beyond the image");
            image.resize(end, fill);
        }
        for (size_t i = 0; i < segment.words.size(); ++i) {
            image[offset + 2 * i] = uint8_t(segment.words[i]);
            image[offset + 2 * i + 1] = uint8_t(segment.words[i] >> 8);
        }
    }
    return image;
}

inline asm6809::result assemble_6809(const std::string& source, const std::string& name) {
    asm6809::result result = asm6809::assemble(source);
    if (!result.ok()) {
        std::string text = name + ":";
        for (const std::string& error : result.errors) text += "\n  " + error;
        throw std::runtime_error(text);
    }
    return result;
}

// A 6809 memory image cut to the end of its highest segment.
inline std::vector<uint8_t> data_image(const std::string& source, const std::string& name) {
    const asm6809::result result = assemble_6809(source, name);
    std::vector<uint8_t> memory(0x10000, 0x00);
    result.load(memory.data());
    size_t end = 0;
    for (const asm6809::segment& segment : result.segments)
        end = std::max(end, size_t(segment.origin) + segment.bytes.size());
    memory.resize(end);
    return memory;
}

inline std::vector<uint8_t> sound_program(const std::string& source) {
    const asm6809::result result = assemble_6809(source, "sound.asm");
    std::vector<uint8_t> memory(0x10000, 0xFF);
    result.load(memory.data());
    std::vector<uint8_t> rom(sound_rom_size, 0xFF);
    std::copy(memory.begin() + 0xC000, memory.end(), rom.begin() + sound_fixed_offset);
    return rom;
}

// Throws std::runtime_error (or the assembler's error) when a source cannot be read or
// assembled.
inline board_a_images build(const std::filesystem::path& source) {
    board_a_images images;
    images.program = tms_image(read_text(source / "main.asm"), program_rom_base, program_rom_size, 0xFF);
    images.graphics = tms_image(read_text(source / "gfx.asm"), 0, 0, 0x00);
    images.sound_program = sound_program(read_text(source / "sound.asm"));
    images.sound_u12 = data_image(read_text(source / "u12.asm"), "u12.asm");
    images.sound_u13 = data_image(read_text(source / "u13.asm"), "u13.asm");
    return images;
}

}  // namespace system_test_images
