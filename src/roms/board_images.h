// The memory images a board is built from, arranged by the ROM store and handed over to
// the board's constructor, which takes ownership. The boards also accept other sizes (the
// data folder passes files as they are) and pad or cut them themselves.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

// Board A, the Kestrel Unit.
struct board_a_images {
    std::vector<uint8_t> program;        // 1 MiB: even-byte ROM at even offsets, odd at odd
    std::vector<uint8_t> graphics;       // 12 MiB: four 2 MiB groups of four byte lanes, 4 MiB of zeros
    std::vector<uint8_t> sound_program;  // 128 KiB: u3
    std::vector<uint8_t> sound_u12;      // 512 KiB ADPCM samples
    std::vector<uint8_t> sound_u13;      // 512 KiB ADPCM samples
};

// Board B, the Osprey Unit.
struct board_b_images {
    std::vector<uint8_t> program;   // 1 MiB, as board A
    std::vector<uint8_t> graphics;  // 32 MiB: byte-interleaved image ROMs at their placements
    std::vector<uint16_t> sound;    // 4 Mi words: the four music/speech ROMs, one byte per word
};

// What loading a game gives: the images of the board it runs on, from which the boards'
// factory builds the machine.
using board_images = std::variant<board_a_images, board_b_images>;
