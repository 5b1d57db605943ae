// The ROM files that make up each game's set. A file is recognised by the CRC-32 of its
// whole contents, never by its name: the display names only appear in "missing" messages
// and may carry notes no real file name has. Table order matters: it is the order of
// loading, the byte-lane order and, for program versions, the order of preference.
#pragma once

#include <array>
#include <cstdint>

struct rom_file {
    const char* name;
    uint32_t crc;
};

// A board-B graphics ROM with its byte offset in the graphics image; the low two bits of
// the placement are the byte lane within each 32-bit group.
struct placed_rom_file {
    rom_file file;
    uint32_t placement;
};

// One board-B program version: its even-byte and odd-byte program ROMs.
struct program_version {
    const char* label;
    rom_file even;
    rom_file odd;
};

// Board A (games 0 to 2). Program: even-byte ROM, odd-byte ROM. Graphics: entry 4g+j is
// byte lane j of 2 MiB group g. Sound: u3 (sound program), u12, u13 (ADPCM samples).
extern const std::array<rom_file, 2> dunkora_program;
extern const std::array<rom_file, 2> dunkorate_program;
extern const std::array<rom_file, 2> dunkorase_program;
extern const std::array<rom_file, 16> dunkora_graphics;
extern const std::array<rom_file, 16> dunkorate_graphics;
extern const std::array<rom_file, 16> dunkorase_graphics;
extern const std::array<rom_file, 3> dunkora_sound;
extern const std::array<rom_file, 3> dunkorate_sound;
extern const std::array<rom_file, 3> dunkorase_sound;

// The image files of the dunkorate source repository, from which its graphics image can
// be built when the sixteen graphics ROMs are missing.
extern const std::array<rom_file, 4> repository_images;

// Board B (games 3 and 4): shared image and sound ROMs, per-game program versions
// (preferred first). Sound entry k fills the k-th quarter of the sound image.
extern const std::array<program_version, 2> skyloft_versions;
extern const std::array<program_version, 2> maxloft_versions;
extern const std::array<placed_rom_file, 20> skyloft_images;
extern const std::array<rom_file, 4> skyloft_sound;
