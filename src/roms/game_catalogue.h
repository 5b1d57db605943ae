// The five games this program plays, fixed at build time. The game number is the position
// in the catalogue (0 to 4): the main menu's selection index and the argument of a game start.
#pragma once

#include <span>
#include <string_view>

struct game_info {
    const char* short_name;           // romset name: selects the ROM tables and the board
    const char* title;
    const char* description_spanish;  // one line of version information
    const char* description_english;
    const char* board_name;
    bool source_build;                // the set can be built from a published source repository
};

// The five records in catalogue order; created once, never changed, alive until exit.
std::span<const game_info> game_catalogue();

// The game number of a short name, or -1 when no game has it.
int find_game(std::string_view short_name);
