/*
 * Holds the fixed table of the five games and looks games up in it. game_catalogue hands out the
 * whole table as a span, and find_game turns a romset short name into the index used as the game
 * number.
 */
#include "roms/game_catalogue.h"

#include <array>

namespace {

using help = help_message;

// Constant-initialised, so every caller (on any thread) sees the same complete table.
constexpr std::array<game_info, 5> catalogue = {{
    {"dunkora", "Dunkora",
     "1993 - rev 3.01 (romset MAME dunkora)",
     "1993 - rev 3.01 (MAME romset dunkora)",
     "Kestrel Unit", false, board_kind::kestrel,
     {dunkora_program, dunkora_graphics, dunkora_sound, {}, {}, {}, {}, help::dunkora, help::dunkora}},
    {"dunkorate", "Dunkora Tournament Edition",
     "1994 - rev 4.0 (fuente compilada = ROM)",
     "1994 - rev 4.0 (source build = ROM)",
     "Kestrel Unit", true, board_kind::kestrel,
     {dunkorate_program, dunkorate_graphics, dunkorate_sound, dunkorase_sound, repository_images, {}, {},
      help::dunkorate, help::dunkorate_sound}},
    {"dunkorase", "Dunkora T.E. Special Edition",
     "1994/2025 - rev 5.02 de Quillon (fuente = ROM)",
     "1994/2025 - Quillon's rev 5.02 (source = ROM)",
     "Kestrel Unit", true, board_kind::kestrel,
     {dunkorase_program, dunkorase_graphics, dunkorase_sound, {}, {}, {}, {}, help::dunkorase, help::dunkorase}},
    {"skyloft", "Skyloft",
     "1996 - ver L1.3 o L1.1 (romset MAME)",
     "1996 - ver L1.3 or L1.1 (MAME romset)",
     "Osprey Unit", false, board_kind::osprey,
     {{}, {}, skyloft_sound, {}, {}, skyloft_versions, skyloft_images, help::skyloft, help::skyloft_data}},
    {"maxloft", "Maximum Skyloft",
     "1996 - ver 1.3 (fuente = ROM) o 1.03",
     "1996 - ver 1.3 (source = ROM) or 1.03",
     "Osprey Unit", true, board_kind::osprey,
     {{}, {}, skyloft_sound, {}, {}, maxloft_versions, skyloft_images, help::maxloft, help::skyloft_data}},
}};

}  // namespace

// The span points into the static table, so it stays valid for the whole run of the program.
std::span<const game_info> game_catalogue() {
    return catalogue;
}

// A linear scan over whole names: "dunkora" gives 0 and "skyloft" gives 3, while a prefix such as
// "dunk" or any other name gives -1.
int find_game(std::string_view short_name) {
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (short_name == catalogue[i].short_name) return static_cast<int>(i);
    return -1;
}
