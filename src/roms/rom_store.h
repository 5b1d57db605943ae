// Finds the games' ROM files under base path / "roms" (by CRC-32, in ZIP archives or
// loose, in any sub-folder), tells whether each game's set is complete, and loads a game:
// reads its files and arranges them into the board's memory images (the boards' factory
// builds the machine from them). A second source is base path / "data" / short name,
// holding already arranged images.
//
// The index is built on first use and never rebuilt: files added to roms/ later are seen
// after a restart. Every failure comes back as a status text in the interface language.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "roms/board_images.h"
#include "roms/game_catalogue.h"
#include "roms/rom_index.h"
#include "roms/rom_tables.h"

class rom_store {
public:
    // `base_path` is the program's folder; empty means the current folder. No file access.
    explicit rom_store(std::string base_path);

    // True when the set of game `game` (catalogue number) is complete in the index;
    // otherwise false with `status` replaced by the help message telling what to copy.
    bool check_rom_set(int game, std::string& status);
    // True when the game's data folder holds program.bin and gfx.bin as regular files.
    bool check_data_folder(int game) const;
    // check_rom_set, then check_data_folder. When only the second passes, `status` keeps
    // the help message of the first.
    bool check_game(int game, std::string& status);
    // The game's board images, or nothing with the reason in `status`. Never gives partly
    // loaded images.
    std::optional<board_images> load_images(int game, std::string& status);

    bool rom_present(uint32_t crc);
    bool all_present(std::span<const rom_file> table);
    // Tries the candidates with this CRC-32 in index order; the first whose bytes can be
    // read and match the CRC-32 replaces `buffer`. False when none can.
    bool read_rom(uint32_t crc, std::vector<uint8_t>& buffer);
    // read_rom for a table entry; on failure `status` = "missing " + display name.
    bool read_listed_rom(const rom_file& entry, std::vector<uint8_t>& buffer, std::string& status);

    const rom_index& index();
    std::filesystem::path data_folder(int game) const;

private:
    void ensure_index();

    const program_version* first_complete_version(const game_info& game);
    std::span<const rom_file> kestrel_sound_table(const game_info& game);

    std::optional<board_images> load_kestrel(const game_info& game, std::string& status);
    std::optional<board_images> load_osprey(const game_info& game, std::string& status);
    std::optional<board_images> load_from_data_folder(int game, std::string& status);
    // Board B's sound image; with `loose_folder`, a quarter whose ROM is not in the index is
    // read from loose_folder / "u2.bin" ... "u5.bin" when there.
    void fill_osprey_sound(const game_info& game, std::vector<uint16_t>& sound,
                           const std::filesystem::path* loose_folder = nullptr);
    bool read_kestrel_sound(const game_info& game, board_a_images& images, std::string& status);

    std::filesystem::path base_path_;
    rom_index index_;
    bool index_built_ = false;
};
