// The main board both arcade boards are built on: a TMS34010 at 50 MHz with 512 KiB of main
// RAM, a 1 MiB program ROM, battery-backed CMOS, a 15-bit palette, four input words and the
// DMA blitter with its video RAM and graphics ROM. The two boards differ in their memory map,
// their sound board and a few sizes and clocks (main_board_config); everything they do alike
// lives here: the frame loop, the picture taken at VBLANK, the palette, the input packing,
// NVRAM and the hashes.
//
// A board derives from this part, supplies the memory map (read/write), its sound board and
// the slots that differ (reset, DIP switches, statistics, ROM hash, state visit).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/arcade_machine.h"
#include "boards/dma_blitter.h"
#include "cores/tms34010/tms34010.h"
#include "emu/mem_bus.h"
#include "emu/running_machine.h"
#include "emu/screen.h"
#include "emu/sound_mixer.h"

struct main_board_config {
    size_t graphics_rom_size;
    size_t cmos_words;
    // First shown column of the 506 dots of a line (board B shows one column later).
    int32_t first_visible_column;
    // The TMS34010's video clock and pixels per clock.
    uint32_t video_clock;
    int pixels_per_clock;
    // How the blitter reaches the graphics ROM.
    blitter_rom_form rom_form;
};

class main_board : public arcade_machine, public mem_bus {
public:
    static constexpr uint32_t main_clock = 50'000'000;
    static constexpr size_t program_rom_size = 0x100000;  // 1 MiB
    static constexpr size_t main_ram_words = 0x40000;     // 512 KiB
    static constexpr size_t palette_words = 0x8000;
    static constexpr uint32_t main_ram_start = 0x01000000, main_ram_end = 0x01400000;  // bit addresses
    static constexpr uint32_t vram_end = 0x00400000;  // video RAM from bit address 0
    static constexpr uint32_t program_high_start = 0xFF800000;

    main_board(const main_board&) = delete;
    main_board& operator=(const main_board&) = delete;

    // --- arcade_machine slots both boards share ---
    void run_frame() override;
    int32_t frame_width() const override { return frame_width_; }
    int32_t frame_height() const override { return frame_height_; }
    // The picture of the last VBLANK, converted when first asked for.
    const uint32_t* frame_buffer() const override {
        if (frame_pending_) convert_frame();
        return frame_.data();
    }
    double frame_rate() const override;
    void set_inputs(const player_inputs& inputs) override;
    int32_t sample_rate() const override { return sound_mixer::output_rate; }
    void fetch_audio(std::vector<float>& out) override { mixer_.fetch_audio(out); }
    std::vector<uint8_t> save_nvram() override;
    void load_nvram(const std::vector<uint8_t>& data) override;
    uint32_t main_pc() override { return cpu_.pc(); }
    uint32_t ram_hash() override;
    uint16_t peek(uint32_t bit_address) override { return uint16_t(read(bit_address)); }
    void poke(uint32_t bit_address, uint16_t data, uint16_t mask) override { write(bit_address, data, mask); }

    // --- mem_bus row moves: video RAM, the same on both boards ---
    bool moves_words(uint32_t address, uint32_t count) const override {
        return uint64_t(address) + 16ull * count <= vram_end;
    }
    void read_words(uint32_t address, uint32_t count, uint16_t* out) override;
    void write_words(uint32_t address, uint32_t count, const uint16_t* data, const uint16_t* masks) override;

    // --- Inspection (tools and tests) ---
    running_machine& machine() { return machine_; }
    tms34010_cpu& cpu() { return cpu_; }
    dma_blitter& blitter() { return blitter_; }
    const std::vector<uint16_t>& main_ram() const { return main_ram_; }
    const std::vector<uint16_t>& cmos() const { return cmos_; }
    const std::vector<uint32_t>& colour_table() const { return colour_table_; }
    uint16_t input_word(int index) const { return inputs_[size_t(index) & 3]; }
    uint64_t frame_count() const { return frame_count_; }

protected:
    // Both boards' DIP words: bits 10-11 the country, bits 12-15 the coinage (bits 12-14 clear
    // and 15 set is free play).
    static uint16_t with_country_and_coinage(uint16_t word, const dip_settings& dips) {
        word = uint16_t(word & ~0x0C00);
        word |= dips.country == 1 ? 0x0800 : dips.country == 2 ? 0x0400 : 0x0C00;
        if (dips.free_play) word = uint16_t((word & ~0x7000) | 0x8000);
        return word;
    }

    // Builds the machine, the main processor and the blitter; the board attaches its sound
    // board afterwards (its processor runs second) and resets.
    main_board(const main_board_config& config, std::vector<uint8_t>&& program, std::vector<uint8_t>&& graphics);
    ~main_board() override;

    static uint16_t merge(uint16_t old, uint32_t data, uint32_t mask) { return uint16_t((old & ~mask) | (data & mask)); }
    static bool within(uint32_t address, uint32_t start, uint32_t end) { return address - start < end - start; }
    static uint32_t word_of(uint32_t address, uint32_t start) { return (address - start) >> 4; }

    void write_main_ram(uint32_t index, uint32_t data, uint32_t mask) {
        main_ram_[index] = merge(main_ram_[index], data, mask);
        main_ram_dirty_.mark_word16(index);
    }
    void write_cmos(uint32_t index, uint32_t data, uint32_t mask) {
        cmos_[index] = merge(cmos_[index], data, mask);
        cmos_dirty_.mark_word16(index);
    }
    // Stores the word and recomputes its colour.
    void write_palette(uint32_t index, uint16_t data, uint16_t mask);
    // One FNV-1a run over the program ROM, for the board to continue over its sound ROMs.
    uint32_t program_rom_hash() const { return program_rom_hash_; }
    static uint32_t fnv1a(uint32_t hash, const uint8_t* bytes, size_t count);

    // The state both boards hold, in the order board A has always written it: the machine,
    // processor and blitter first; then (after the board's sound board and mixer) the
    // memories and input words; then (after the board's own values) the frame count and the
    // colour table, with the picture taken again from the screen bitmap on load.
    void visit_devices(state_io& io);
    void visit_memories(state_io& io);
    void visit_frame(state_io& io);

    // Declared first: everything below refers to its time base.
    running_machine machine_;
    tms34010_cpu cpu_;
    dma_blitter blitter_;
    sound_mixer mixer_;

    uint32_t program_rom_hash_ = 0;
    std::vector<uint16_t> program_words_;  // the program ROM, held only as the bus reads it

    std::vector<uint16_t> main_ram_;
    dirty_blocks main_ram_dirty_{main_ram_words * sizeof(uint16_t)};
    std::vector<uint16_t> cmos_;
    std::vector<uint16_t> palette_;
    std::vector<uint32_t> colour_table_;
    // What changed since the state was last hashed or recorded.
    dirty_blocks cmos_dirty_;
    dirty_blocks palette_dirty_{palette_words * sizeof(uint16_t)};
    dirty_blocks colour_table_dirty_{palette_words * sizeof(uint32_t)};
    // IN0, IN1, IN2, DIP.
    std::array<uint16_t, 4> inputs_{};

private:
    // At VBLANK (and after a state was loaded) the picture is taken: its size and area are
    // fixed, and its pixels are converted only when the frame buffer is read or a colour it
    // shows changes. Should the screen redraw the bitmap first, the picture's pixels are kept
    // aside. Runs that never look at the picture (skipped pictures, fast-forward, benchmarks)
    // convert nothing.
    void take_frame();
    void keep_picture();
    void convert_frame() const;
    bool picture_within_bitmap() const;

    mutable std::vector<uint32_t> frame_;
    mutable std::vector<uint16_t> converted_;  // the bitmap pixels frame_ was last converted from
    mutable bool convert_all_ = true;          // palette or frame size changed since
    mutable bool frame_pending_ = false;       // frame_ lags the picture taken
    mutable bool picture_kept_ = false;        // its pixels are in kept_, no longer in the bitmap
    std::vector<uint16_t> kept_;
    rectangle frame_area_;  // the screen's visible area when it was taken
    int32_t frame_width_ = 400;
    int32_t frame_height_ = 254;
    uint64_t frame_count_ = 0;
};
