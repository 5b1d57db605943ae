#include "roms/game_catalogue.h"

#include <array>

namespace {

// Constant-initialised, so every caller (on any thread) sees the same complete table.
constexpr std::array<game_info, 5> catalogue = {{
    {"dunkora", "Dunkora",
     "1993 - rev 3.01 (romset MAME dunkora)",
     "1993 - rev 3.01 (MAME romset dunkora)",
     "Kestrel Unit", false},
    {"dunkorate", "Dunkora Tournament Edition",
     "1994 - rev 4.0 (fuente compilada = ROM)",
     "1994 - rev 4.0 (source build = ROM)",
     "Kestrel Unit", true},
    {"dunkorase", "Dunkora T.E. Special Edition",
     "1994/2025 - rev 5.02 de Quillon (fuente = ROM)",
     "1994/2025 - Quillon's rev 5.02 (source = ROM)",
     "Kestrel Unit", true},
    {"skyloft", "Skyloft",
     "1996 - ver L1.3 o L1.1 (romset MAME)",
     "1996 - ver L1.3 or L1.1 (MAME romset)",
     "Osprey Unit", false},
    {"maxloft", "Maximum Skyloft",
     "1996 - ver 1.3 (fuente = ROM) o 1.03",
     "1996 - ver 1.3 (source = ROM) or 1.03",
     "Osprey Unit", true},
}};

}  // namespace

std::span<const game_info> game_catalogue() {
    return catalogue;
}

int find_game(std::string_view short_name) {
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (short_name == catalogue[i].short_name) return static_cast<int>(i);
    return -1;
}
