// The ADPCM sound board on its own machine: a sound program assembled at test time into the
// fixed top 16 KiB of the program ROM, sample ROMs the test fills, and the board's mixer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm6809/asm6809.h"
#include "boards/harrow_adpcm_sound.h"
#include "emu/running_machine.h"
#include "emu/sound_mixer.h"

class harrow_rig {
public:
    static constexpr int64_t attoseconds_per_microsecond = 1'000'000'000'000;

    // Idles with interrupts masked unless the test brings its own program.
    static constexpr const char* idle_program = R"(
        org $C000
start   bra start
        org $FFFE
        fdb start
)";

    harrow_rig() : program(harrow_adpcm_sound::program_rom_size, 0xFF),
                   sample1(harrow_adpcm_sound::sample_image_size, 0), sample2(harrow_adpcm_sound::sample_image_size, 0) {}

    // Assembles `source` (origins in the fixed region 0xC000-0xFFFF) into the program ROM.
    void assemble(const std::string& source) {
        assembled = asm6809::assemble(source);
        for (const std::string& error : assembled.errors) ADD_FAILURE() << error;
        for (const asm6809::segment& segment : assembled.segments) {
            ASSERT_GE(segment.origin, 0xC000) << "program outside the fixed ROM window";
            std::copy(segment.bytes.begin(), segment.bytes.end(), program.begin() + 0x1C000 + (segment.origin - 0xC000));
        }
    }

    // Attaches the ROMs and powers the board up the way board A does.
    void boot() {
        board.attach(program, sample1, sample2, mixer.sources());
        board.reset();
        board.hold_reset(true);
        board.hold_reset(false);
    }

    void run_until_us(int64_t us) { machine.run_until(emu_time::from_attoseconds(us * attoseconds_per_microsecond)); }
    uint8_t read(uint16_t address) { return uint8_t(board.bus().read(address)); }
    void write(uint16_t address, uint8_t data) { board.bus().write(address, data, 0xFF); }
    int irq() const { return board.cpu().line_state(mc6809e_device::irq_line); }
    int firq() const { return board.cpu().line_state(mc6809e_device::firq_line); }

    // A byte of the 1 MiB sample space as the board holds it: the first sample ROM, then the
    // second.
    uint8_t& sample_byte(uint32_t offset) {
        return offset < harrow_adpcm_sound::sample_image_size ? sample1.at(offset)
                                                               : sample2.at(offset - harrow_adpcm_sound::sample_image_size);
    }

    // Phrase table entry `phrase` of the table at sample-space offset `table` (where the OKI's
    // address 0 lands with the bank in use).
    void set_phrase(uint32_t table, int phrase, uint32_t start, uint32_t end) {
        const uint8_t entry[6] = {uint8_t(start >> 16), uint8_t(start >> 8), uint8_t(start),
                                  uint8_t(end >> 16), uint8_t(end >> 8), uint8_t(end)};
        for (int i = 0; i < 6; ++i) sample_byte(table + phrase * 8 + i) = entry[i];
    }

    running_machine machine;
    sound_mixer mixer{machine};
    harrow_adpcm_sound board{machine};
    std::vector<uint8_t> program, sample1, sample2;
    asm6809::result assembled;
};
