// Fixtures for the ROM store tests: synthetic ROM files that carry the real tables' CRC-32
// values, and a stand-in board constructor that keeps the images it is handed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "boards/arcade_machine.h"
#include "roms/board_images.h"
#include "roms/language.h"
#include "roms/rom_tables.h"
#include "support/crc_forge.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"

constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * 1024;

// The synthetic file for a CRC-32 at a given size; the same bytes every time it is asked for.
inline const std::vector<uint8_t>& rom_data(uint32_t crc, size_t size) {
    static std::map<std::pair<uint32_t, size_t>, std::vector<uint8_t>> cache;
    auto [it, added] = cache.try_emplace({crc, size});
    if (added) it->second = forged_rom(size, crc, crc);
    return it->second;
}
inline const std::vector<uint8_t>& rom_data(const rom_file& file, size_t size) {
    return rom_data(file.crc, size);
}

// Adds every entry of a table to an archive under names that have nothing to do with the
// display names: files are found by CRC-32 only.
inline void add_table(zip_builder& zip, std::span<const rom_file> table, size_t size,
                      const std::string& prefix) {
    for (size_t i = 0; i < table.size(); ++i)
        zip.add(prefix + std::to_string(i) + ".bin", rom_data(table[i], size));
}

inline void add_skyloft_images(zip_builder& zip) {
    for (size_t i = 0; i < skyloft_images.size(); ++i)
        zip.add("image" + std::to_string(i) + ".bin", rom_data(skyloft_images[i].file, 1 * MiB));
}

inline void add_version(zip_builder& zip, const program_version& version, size_t size = 512 * KiB) {
    zip.add(std::string(version.label) + "_even.bin", rom_data(version.even, size));
    zip.add(std::string(version.label) + "_odd.bin", rom_data(version.odd, size));
}

// A board that does nothing: the ROM store only needs something to hand back.
class stub_machine final : public arcade_machine {
public:
    void reset() override {}
    void run_frame() override {}
    int32_t frame_width() const override { return 400; }
    int32_t frame_height() const override { return 254; }
    const uint32_t* frame_buffer() const override { return nullptr; }
    double frame_rate() const override { return 0; }
    void set_inputs(const player_inputs&) override {}
    void set_dips(const dip_settings&) override {}
    int32_t sample_rate() const override { return 48000; }
    void fetch_audio(std::vector<float>&) override {}
    std::vector<uint8_t> save_nvram() override { return {}; }
    void load_nvram(const std::vector<uint8_t>&) override {}
    std::string debug_stats() override { return {}; }
    uint32_t main_pc() override { return 0; }
    device_t* main_device() override { return nullptr; }
    device_t* sound_device() override { return nullptr; }
    uint32_t ram_hash() override { return 0; }
    uint32_t rom_hash() override { return 0; }
    uint16_t peek(uint32_t) override { return 0; }
    void poke(uint32_t, uint16_t, uint16_t) override {}
    const char* board_name() const override { return "stub"; }
    void visit_state(state_io&) override {}
};

// Loads games through a store and keeps the images each load gave, by board kind.
class captured_boards {
public:
    // True when the store loaded the game; its images are then kept.
    template <typename Store>
    bool load(Store&& store, int game, std::string& status) {
        std::optional<board_images> images = store.load_images(game, status);
        if (!images) return false;
        if (auto* a = std::get_if<board_a_images>(&*images)) kestrel = std::move(*a);
        if (auto* b = std::get_if<board_b_images>(&*images)) osprey = std::move(*b);
        return true;
    }

    std::optional<board_a_images> kestrel;
    std::optional<board_b_images> osprey;
};

// Sets the interface language for one test and puts it back afterwards.
class language_scope {
public:
    explicit language_scope(bool use_english) : old_(english) { english = use_english; }
    ~language_scope() { english = old_; }

private:
    bool old_;
};
