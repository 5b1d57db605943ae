// The five games this program plays, fixed at build time. The game number is the position
// in the catalogue (0 to 4): the main menu's selection index and the argument of a game start.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "roms/help_messages.h"
#include "roms/rom_tables.h"

// Which board a game runs on.
enum class board_kind : uint8_t { kestrel, osprey };

// The ROM tables a game's set is checked and loaded from, and the help messages its check
// gives. Board A games use program, graphics and sound (with fallback_sound used when the
// sound set is incomplete, and repository standing in for the graphics); board B games use
// versions, images and sound.
struct game_rom_tables {
    std::span<const rom_file> program;
    std::span<const rom_file> graphics;
    std::span<const rom_file> sound;
    std::span<const rom_file> fallback_sound;
    std::span<const rom_file> repository;
    std::span<const program_version> versions;
    std::span<const placed_rom_file> images;
    // The set is incomplete; the program (and graphics) are there but the rest is not.
    help_message incomplete;
    help_message partial;
};

struct game_info {
    const char* short_name;           // romset name: selects the ROM tables and the board
    const char* title;
    const char* description_spanish;  // one line of version information
    const char* description_english;
    const char* board_name;
    bool source_build;                // the set can be built from a published source repository
    board_kind board;
    game_rom_tables roms;
};

// The five records in catalogue order; created once, never changed, alive until exit.
std::span<const game_info> game_catalogue();

// The game number of a short name, or -1 when no game has it.
int find_game(std::string_view short_name);
