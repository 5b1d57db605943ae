// Test helpers for board B: a board whose main processor spins and whose sound ROM boots an
// ADSP-2105 program assembled from source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boards/osprey_machine.h"
#include "kestrel_fixture.h"
#include "system_test_data/system_test_images.h"

// A sound program that only counts: data word 0x11 its starts, 0x10 its loop turns.
inline const char* const counting_sound_program = R"(
        .org 0
start:  AY0 = DM(0x11); AR = AY0 + 1; DM(0x11) = AR;
loop:   AY0 = DM(0x10); AR = AY0 + 1; DM(0x10) = AR;
        JUMP loop;)";

// A sound ROM of `words` words (0x00FF where nothing is placed) with the program's boot page
// at page 0.
inline std::vector<uint16_t> vocade_rom(const std::string& sound_program, size_t words = 0x400000) {
    std::vector<uint16_t> rom(words, 0x00FF);
    const std::vector<uint8_t> page = system_test_images::boot_page(sound_program);
    std::copy(page.begin(), page.end(), rom.begin());
    return rom;
}

inline std::unique_ptr<osprey_machine> make_osprey(const std::string& sound_program = counting_sound_program,
                                                   const std::string& main_program = idle_program) {
    board_b_images images;
    images.program = kestrel_program_rom(main_program);
    images.sound = vocade_rom(sound_program);
    return std::make_unique<osprey_machine>(std::move(images));
}
