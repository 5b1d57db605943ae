// Finds the games' ROM files under base path / "roms" (by CRC-32, in ZIP archives or
// loose, in any sub-folder), tells whether each game's set is complete, and loads a game:
// reads its files, arranges them into the board's memory images and constructs the board.
// A second source is base path / "data" / short name, holding already arranged images.
//
// The index is built on first use and never rebuilt: files added to roms/ later are seen
// after a restart. Every failure comes back as a status text in the interface language.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "boards/arcade_machine.h"
#include "roms/board_images.h"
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
    // The constructed board, or nothing with the reason in `status`. Never leaves a
    // partly loaded board behind.
    std::unique_ptr<arcade_machine> load_game(int game, std::string& status);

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
    bool read_source(const rom_source& source, std::vector<uint8_t>& buffer) const;
    std::span<const program_version> versions_of(int game) const;
    const program_version* first_complete_version(int game);
    std::span<const rom_file> kestrel_sound_table(int game);

    std::unique_ptr<arcade_machine> load_kestrel(int game, std::string& status);
    std::unique_ptr<arcade_machine> load_osprey(int game, std::string& status);
    std::unique_ptr<arcade_machine> load_from_data_folder(int game, std::string& status);
    void fill_osprey_sound(std::vector<uint16_t>& sound);
    bool read_kestrel_sound(int game, board_a_images& images, std::string& status);
    std::unique_ptr<arcade_machine> construct(int game, board_a_images&& images, std::string& status);
    std::unique_ptr<arcade_machine> construct(int game, board_b_images&& images, std::string& status);

    std::filesystem::path base_path_;
    rom_index index_;
    bool index_built_ = false;
};
