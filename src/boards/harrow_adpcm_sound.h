// Board A's ADPCM sound board: an MC6809E running the game's sound program, with a YM2151,
// an OKI MSM6295 and an 8-bit DAC. The main board reaches it only through a one-byte command
// latch (which raises the 6809's IRQ) and the 6809's reset line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cores/mc6809/mc6809.h"
#include "cores/okim6295/okim6295.h"
#include "cores/ym2151/ym2151_source.h"
#include "emu/mem_bus.h"
#include "emu/sound_mixer.h"
#include "emu/sound_stream.h"
#include "emu/state_io.h"

class emu_timer;
class running_machine;
class state_io;

class harrow_adpcm_sound {
public:
    static constexpr uint32_t cpu_clock = 2'000'000;
    static constexpr uint32_t ym2151_clock = 3'579'545;
    static constexpr sample_rate oki_rate{1'000'000, 132};
    static constexpr uint32_t dac_rate = 32'000;
    static constexpr float ym2151_gain = 0.1f;
    static constexpr float oki_gain = 0.15f;
    static constexpr float dac_gain = 0.1f;

    static constexpr size_t program_rom_size = 0x20000;  // 128 KiB
    static constexpr size_t sample_image_size = 0x80000;  // each of the two sample ROMs
    static constexpr size_t ram_size = 0x2000;

    // The 6809's view of the board (memory map in harrow_adpcm_sound_bus.cpp).
    class bus_t final : public mem_bus {
    public:
        explicit bus_t(harrow_adpcm_sound& board) : board_(board) {}
        uint32_t read(uint32_t address) override;
        void write(uint32_t address, uint32_t data, uint32_t mask) override;

    private:
        harrow_adpcm_sound& board_;
    };

    explicit harrow_adpcm_sound(running_machine& machine);
    harrow_adpcm_sound(const harrow_adpcm_sound&) = delete;
    harrow_adpcm_sound& operator=(const harrow_adpcm_sound&) = delete;

    // Takes over the ROMs (program cut or padded with 0xFF to 128 KiB, each sample image cut or
    // padded with zeros to 512 KiB), registers the 6809 with the machine (after the main
    // processor), configures the sources and appends them to `sources` in the order YM2151,
    // DAC, OKI. Call once.
    void attach(std::vector<uint8_t> program_rom, std::vector<uint8_t> sample_rom1,
                std::vector<uint8_t> sample_rom2, sound_source_list& sources);

    // Resets the 6809, the YM2151 and the OKI; clears the 6809's interrupt lines and drops a
    // command still waiting to be latched.
    void reset();
    // The main board's reset line to the 6809: held, the processor stays stopped in reset and
    // the ROM bank returns to 0.
    void hold_reset(bool held);
    // A command byte from the main board: latched at the emulated time of the write, which
    // raises the 6809's IRQ until the program reads the latch.
    void write_command(uint8_t data);
    // The 6809, its RAM, banks, latch, the three sound chips and the statistics.
    void visit_state(state_io& io);

    // Statistics.
    uint32_t command_count() const { return command_count_; }
    uint32_t oki_write_count() const { return oki_write_count_; }
    uint32_t ym_write_count() const { return ym_write_count_; }
    uint32_t dac_write_count() const { return dac_write_count_; }

    // Inspection (statistics, tests).
    mc6809e_device& cpu() { return cpu_; }
    const mc6809e_device& cpu() const { return cpu_; }
    bus_t& bus() { return bus_; }
    ym2151_source& ym2151() { return ym2151_; }
    okim6295_source& oki() { return oki_; }
    dac8_source& dac() { return dac_; }
    uint8_t command_latch() const { return latch_; }
    uint8_t rom_bank() const { return rom_bank_; }
    uint8_t sample_bank() const { return sample_bank_; }
    const std::vector<uint8_t>& program_rom() const { return program_rom_; }
    const std::vector<uint8_t>& sample_rom() const { return sample_rom_; }
    // The OKI's 18-bit sample address seen through the sample bank.
    uint8_t read_sample(uint32_t address) const;

private:
    friend class bus_t;

    // 0x2000-0x3FFF: the chip ports and the latch.
    uint8_t read_io(uint16_t address);
    void write_byte(uint16_t address, uint8_t data);
    void latch_command(int32_t data);
    void set_rom_bank(uint8_t bank);
    void map_rom_bank();
    void clear_cpu_lines();

    running_machine& machine_;
    bus_t bus_;
    mc6809e_device cpu_;
    ym2151_source ym2151_;
    okim6295_source oki_;
    dac8_source dac_;

    std::vector<uint8_t> program_rom_;
    std::vector<uint8_t> sample_rom_;
    std::array<uint8_t, ram_size> ram_{};
    dirty_blocks ram_dirty_{ram_size};
    uint8_t rom_bank_ = 0;
    uint8_t sample_bank_ = 0;
    uint8_t latch_ = 0;
    emu_timer* latch_timer_ = nullptr;

    uint32_t command_count_ = 0;
    uint32_t oki_write_count_ = 0;
    uint32_t ym_write_count_ = 0;
    uint32_t dac_write_count_ = 0;
};
