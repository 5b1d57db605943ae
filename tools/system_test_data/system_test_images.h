// The boards' system-test programs assembled into the images the boards are built from.
// Shared by the system_test_data tool (which writes them as a data folder), the tests and
// the benchmarks (which build a board from them directly).
//
// Board A's source folder (tests/boards/system_test) holds main.asm (TMS34010, placed in the
// program ROM at 0xFF800000), gfx.asm (graphics ROM as TMS34010 .word data from bit address
// 0), sound.asm (6809, the fixed top 16 KiB of the sound ROM) and u12.asm, u13.asm (sample
// ROMs as 6809 data). Board A's busy program (tests/boards/busy_test) has the same five files.
//
// Board B's (tests/boards/system_test_osprey) holds main.asm (TMS34010) and sound.asm
// (ADSP-2105, booted from page 0 of the sound ROM); its graphics are board A's gfx.asm,
// placed at the start of the 32 MiB ROM and again at byte 0x1000000.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "roms/board_images.h"
#include "tools/asm34010/asm34010.h"
#include "tools/asm2105/asm2105.h"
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

constexpr size_t osprey_high_images = 0x1000000;  // byte offset of the second copy
constexpr size_t osprey_sound_words = 0x400000;
constexpr size_t boot_page_bytes = 4096;

// The ADSP-2105 program as a boot page: four bytes a word (high, middle, low, unused), the
// page's byte 3 telling how many eight-word blocks to load.
inline std::vector<uint8_t> boot_page(const std::string& source) {
    const asm2105::result program = asm2105::assemble(source);
    if (!program.ok()) {
        std::string text = "sound.asm:";
        for (const std::string& error : program.errors) text += "\n  " + error;
        throw std::runtime_error(text);
    }
    size_t words = 0;
    for (size_t a = 0; a < program.pm_used.size(); ++a)
        if (program.pm_used[a]) words = a + 1;
    words = (words + 7) / 8 * 8;
    if (words == 0 || words > boot_page_bytes / 4) throw std::runtime_error("sound.asm: does not fit a boot page");
    std::vector<uint8_t> page(boot_page_bytes, 0xFF);
    for (size_t i = 0; i < words; ++i) {
        page[4 * i] = uint8_t(program.pm[i] >> 16);
        page[4 * i + 1] = uint8_t(program.pm[i] >> 8);
        page[4 * i + 2] = uint8_t(program.pm[i]);
        page[4 * i + 3] = 0;
    }
    page[3] = uint8_t(words / 8 - 1);
    return page;
}

// Board B's images; `sound_u2` gets the first sound ROM's bytes (the boot page), as the data
// folder holds it.
inline board_b_images build_osprey(const std::filesystem::path& source, std::vector<uint8_t>* sound_u2 = nullptr) {
    board_b_images images;
    images.program = tms_image(read_text(source / "main.asm"), program_rom_base, program_rom_size, 0xFF);
    std::vector<uint8_t> graphics = tms_image(read_text(source / ".." / "system_test" / "gfx.asm"), 0, 0, 0x00);
    images.graphics.assign(osprey_high_images, 0x00);
    images.graphics.insert(images.graphics.end(), graphics.begin(), graphics.end());
    std::memcpy(images.graphics.data(), graphics.data(), std::min(graphics.size(), osprey_high_images));
    const std::vector<uint8_t> page = boot_page(read_text(source / "sound.asm"));
    images.sound.assign(osprey_sound_words, 0x00FF);
    std::copy(page.begin(), page.end(), images.sound.begin());
    if (sound_u2) *sound_u2 = page;
    return images;
}

}  // namespace system_test_images
