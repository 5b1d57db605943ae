// Board A, the "Kestrel Unit": the shared main board (main_board.h) with a 12 MiB graphics ROM,
// 16 KiB of CMOS, and the ADPCM sound board behind a one-byte command latch.
//
// The board is the TMS34010's memory bus: every access of the processor lands in read() or
// write() below (memory map in kestrel_machine_bus.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boards/harrow_adpcm_sound.h"
#include "boards/main_board.h"
#include "roms/board_images.h"

class kestrel_machine final : public main_board {
public:
    static constexpr size_t graphics_rom_size = 0xC00000;  // 12 MiB
    static constexpr size_t cmos_words = 0x2000;           // 16 KiB
    // Reads of the sound-status port that answer "busy" after each sound command.
    static constexpr int32_t sound_busy_reads = 128;

    explicit kestrel_machine(board_a_images&& images);
    ~kestrel_machine() override;

    // --- arcade_machine slots of board A's own (kestrel_machine.cpp) ---
    void reset() override;
    void set_dips(const dip_settings& dips) override;
    std::string debug_stats() override;
    device_t* main_device() override { return nullptr; }
    device_t* sound_device() override { return nullptr; }
    uint32_t rom_hash() override;
    const char* board_name() const override { return "kestrel"; }
    void visit_state(state_io& io) override;
    uint16_t peek(uint32_t bit_address) override;

    // --- mem_bus: the TMS34010's memory map (kestrel_machine_bus.cpp) ---
    uint32_t read(uint32_t address) override;
    void write(uint32_t address, uint32_t data, uint32_t mask) override;

    // --- Inspection (tools and tests) ---
    harrow_adpcm_sound& sound() { return sound_; }
    int32_t sound_wait() const { return sound_wait_; }

private:
    void write_sound_control(uint16_t data, uint16_t mask);

    harrow_adpcm_sound sound_;
    uint32_t rom_hash_ = 0;  // of the ROMs as loaded, which the sound board then holds sized
    int32_t sound_wait_ = 0;
};
