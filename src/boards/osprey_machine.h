// Board B, the "Osprey Unit": the shared main board (main_board.h) with a 32 MiB graphics ROM,
// 48 KiB of CMOS behind a write-enable latch, eight I/O control words, and the Vocade sound
// board, which the game reaches through a data latch and a status word it polls.
//
// The board is the TMS34010's memory bus (memory map in osprey_machine_bus.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/main_board.h"
#include "boards/vocade_audio.h"
#include "roms/board_images.h"

class osprey_machine final : public main_board {
public:
    static constexpr size_t graphics_rom_size = 0x2000000;  // 32 MiB
    static constexpr size_t cmos_words = 0x6000;            // 48 KiB

    explicit osprey_machine(board_b_images&& images);
    ~osprey_machine() override;

    // --- arcade_machine slots of board B's own (osprey_machine.cpp) ---
    void reset() override;
    void set_dips(const dip_settings& dips) override;
    std::string debug_stats() override;
    device_t* main_device() override { return &cpu_; }
    device_t* sound_device() override { return &sound_.cpu(); }
    uint32_t rom_hash() override;
    const char* board_name() const override { return "osprey"; }
    void visit_state(state_io& io) override;
    uint16_t peek(uint32_t bit_address) override;

    // --- mem_bus: the TMS34010's memory map (osprey_machine_bus.cpp) ---
    uint32_t read(uint32_t address) override;
    void write(uint32_t address, uint32_t data, uint32_t mask) override;

    // --- Inspection (tools and tests) ---
    vocade_audio& sound() { return sound_; }
    bool cmos_write_enabled() const { return cmos_write_enable_; }
    uint16_t io_control(int n) const { return io_control_[size_t(n) & 7]; }

private:
    void write_io_control(uint32_t n, uint16_t data, uint16_t mask);

    vocade_audio sound_;
    uint32_t rom_hash_ = 0;  // of the ROMs as loaded
    bool cmos_write_enable_ = false;
    std::array<uint16_t, 8> io_control_{};
};
