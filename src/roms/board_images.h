// The memory images a board is built from, arranged by the ROM store and handed over to
// the board's constructor, which takes ownership. The boards also accept other sizes (the
// data folder passes files as they are) and pad or cut them themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class arcade_machine;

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

// How the ROM store builds a board from its images. The boards library is built on top of
// this one, so it cannot be called directly: the program installs the real constructors at
// start-up (and tests install their own to look at the images). A constructor that is not
// installed, or that returns nothing, makes loading fail with a status text.
struct board_constructors {
    static std::function<std::unique_ptr<arcade_machine>(board_a_images&&)> kestrel;
    static std::function<std::unique_ptr<arcade_machine>(board_b_images&&)> osprey;
};
