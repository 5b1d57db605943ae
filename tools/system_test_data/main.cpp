// Builds board A's system-test program into a data folder the program and the headless
// runner load like a game's own images:
//
//   system_test_data SOURCE_DIR BASE_DIR [SHORTNAME]
//
// SOURCE_DIR holds main.asm (TMS34010), gfx.asm (graphics ROM, TMS34010 .word data),
// sound.asm (6809) and u12.asm, u13.asm (sample ROMs, 6809 fcb data); the images go to
// BASE_DIR/data/SHORTNAME/ (default "dunkora") as program.bin, gfx.bin and sound/u3.bin,
// u12.bin, u13.bin.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/asm34010/asm34010.h"
#include "tools/asm6809/asm6809.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t program_rom_base = 0xFF800000;  // bit address
constexpr size_t program_rom_size = 0x100000;
constexpr size_t sound_rom_size = 0x20000;
constexpr size_t sound_fixed_offset = 0x1C000;  // the 6809's $C000-$FFFF

std::string read_text(const fs::path& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_image(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// TMS34010 words placed at byte (bit address - base) / 8, low byte first; the image grows to
// hold every segment when `size` is 0.
std::vector<uint8_t> tms_image(const std::string& source, uint32_t base, size_t size, uint8_t fill) {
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

asm6809::result assemble_6809(const std::string& source, const std::string& name) {
    asm6809::result result = asm6809::assemble(source);
    if (!result.ok()) {
        std::string text = name + ":";
        for (const std::string& error : result.errors) text += "\n  " + error;
        throw std::runtime_error(text);
    }
    return result;
}

// A 6809 memory image cut to the end of its highest segment.
std::vector<uint8_t> data_image(const std::string& source, const std::string& name) {
    const asm6809::result result = assemble_6809(source, name);
    std::vector<uint8_t> memory(0x10000, 0x00);
    result.load(memory.data());
    size_t end = 0;
    for (const asm6809::segment& segment : result.segments)
        end = std::max(end, size_t(segment.origin) + segment.bytes.size());
    memory.resize(end);
    return memory;
}

std::vector<uint8_t> sound_program(const std::string& source) {
    const asm6809::result result = assemble_6809(source, "sound.asm");
    std::vector<uint8_t> memory(0x10000, 0xFF);
    result.load(memory.data());
    std::vector<uint8_t> rom(sound_rom_size, 0xFF);
    std::copy(memory.begin() + 0xC000, memory.end(), rom.begin() + sound_fixed_offset);
    return rom;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: system_test_data SOURCE_DIR BASE_DIR [SHORTNAME]\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path folder = fs::path(argv[2]) / "data" / (argc == 4 ? argv[3] : "dunkora");
    try {
        write_image(folder / "program.bin",
                    tms_image(read_text(source / "main.asm"), program_rom_base, program_rom_size, 0xFF));
        write_image(folder / "gfx.bin", tms_image(read_text(source / "gfx.asm"), 0, 0, 0x00));
        write_image(folder / "sound" / "u3.bin", sound_program(read_text(source / "sound.asm")));
        write_image(folder / "sound" / "u12.bin", data_image(read_text(source / "u12.asm"), "u12.asm"));
        write_image(folder / "sound" / "u13.bin", data_image(read_text(source / "u13.asm"), "u13.asm"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
