// Board A, the "Kestrel Unit": a TMS34010 at 50 MHz with 512 KiB of main RAM, a 1 MiB
// program ROM, battery-backed CMOS, a 15-bit palette, four input words, the DMA blitter with
// its video RAM, and the ADPCM sound board behind a one-byte command latch.
//
// The board is the TMS34010's memory bus: every access of the processor lands in read() or
// write() below (memory map in kestrel_machine_bus.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boards/arcade_machine.h"
#include "boards/dma_blitter.h"
#include "boards/harrow_adpcm_sound.h"
#include "cores/tms34010/tms34010.h"
#include "emu/mem_bus.h"
#include "emu/running_machine.h"
#include "emu/sound_mixer.h"
#include "roms/board_images.h"

class kestrel_machine final : public arcade_machine, public mem_bus {
public:
    static constexpr uint32_t main_clock = 50'000'000;
    static constexpr size_t program_rom_size = 0x100000;   // 1 MiB
    static constexpr size_t graphics_rom_size = 0xC00000;  // 12 MiB
    static constexpr size_t main_ram_words = 0x40000;      // 512 KiB
    static constexpr size_t cmos_words = 0x2000;           // 16 KiB
    static constexpr size_t palette_words = 0x8000;
    // Reads of the sound-status port that answer "busy" after each sound command.
    static constexpr int32_t sound_busy_reads = 128;

    explicit kestrel_machine(board_a_images&& images);
    ~kestrel_machine() override;
    kestrel_machine(const kestrel_machine&) = delete;
    kestrel_machine& operator=(const kestrel_machine&) = delete;

    // --- arcade_machine (kestrel_machine.cpp) ---
    void reset() override;
    void run_frame() override;
    int32_t frame_width() const override { return frame_width_; }
    int32_t frame_height() const override { return frame_height_; }
    const uint32_t* frame_buffer() const override { return frame_.data(); }
    double frame_rate() const override;
    void set_inputs(const player_inputs& inputs) override;
    void set_dips(const dip_settings& dips) override;
    int32_t sample_rate() const override { return sound_mixer::output_rate; }
    void fetch_audio(std::vector<float>& out) override { mixer_.fetch_audio(out); }
    std::vector<uint8_t> save_nvram() override;
    void load_nvram(const std::vector<uint8_t>& data) override;
    std::string debug_stats() override;
    uint32_t main_pc() override { return cpu_.pc(); }
    device_t* main_device() override { return nullptr; }
    device_t* sound_device() override { return nullptr; }
    uint32_t ram_hash() override;
    uint32_t rom_hash() override;
    const char* board_name() const override { return "kestrel"; }
    void visit_state(state_io& io) override;
    uint16_t peek(uint32_t bit_address) override;
    void poke(uint32_t bit_address, uint16_t data, uint16_t mask) override { write(bit_address, data, mask); }

    // --- mem_bus: the TMS34010's memory map (kestrel_machine_bus.cpp) ---
    uint32_t read(uint32_t address) override;
    void write(uint32_t address, uint32_t data, uint32_t mask) override;

    // --- Inspection (tools and tests) ---
    running_machine& machine() { return machine_; }
    tms34010_cpu& cpu() { return cpu_; }
    dma_blitter& blitter() { return blitter_; }
    harrow_adpcm_sound& sound() { return sound_; }
    const std::vector<uint16_t>& main_ram() const { return main_ram_; }
    const std::vector<uint16_t>& cmos() const { return cmos_; }
    const std::vector<uint32_t>& colour_table() const { return colour_table_; }
    uint16_t input_word(int index) const { return inputs_[size_t(index) & 3]; }
    int32_t sound_wait() const { return sound_wait_; }
    uint64_t frame_count() const { return frame_count_; }

private:
    void convert_frame();
    // The frame buffer from the screen bitmap as it stands (after a state was loaded).
    void reconvert_frame();
    void map_direct_windows();
    void write_palette(uint32_t index, uint16_t data, uint16_t mask);
    void write_sound_control(uint16_t data, uint16_t mask);

    // Declared first: everything below refers to its time base.
    running_machine machine_;
    tms34010_cpu cpu_;
    dma_blitter blitter_;
    harrow_adpcm_sound sound_;
    sound_mixer mixer_;

    std::vector<uint8_t> program_rom_;
    std::vector<uint16_t> program_words_;  // the same ROM as 16-bit words, for the bus
    std::vector<uint8_t> sound_program_;
    std::vector<uint8_t> sound_u12_;
    std::vector<uint8_t> sound_u13_;

    std::vector<uint16_t> main_ram_;
    dirty_blocks main_ram_dirty_{main_ram_words * sizeof(uint16_t)};
    std::vector<uint16_t> cmos_;
    std::vector<uint16_t> palette_;
    std::vector<uint32_t> colour_table_;
    // What changed since the state was last hashed or recorded (main RAM's record is above).
    dirty_blocks cmos_dirty_{cmos_words * sizeof(uint16_t)};
    dirty_blocks palette_dirty_{palette_words * sizeof(uint16_t)};
    dirty_blocks colour_table_dirty_{palette_words * sizeof(uint32_t)};
    // IN0, IN1, IN2, DIP in port order.
    std::array<uint16_t, 4> inputs_{};
    int32_t sound_wait_ = 0;

    std::vector<uint32_t> frame_;
    std::vector<uint16_t> converted_;  // the bitmap pixels frame_ was last converted from
    bool convert_all_ = true;          // palette or frame size changed since
    int32_t frame_width_ = 400;
    int32_t frame_height_ = 254;
    uint64_t frame_count_ = 0;
};
