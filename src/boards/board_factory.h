// Builds the machine a game runs on from the images the ROM store loaded for it.
#pragma once

#include <memory>
#include <string>

#include "boards/arcade_machine.h"
#include "roms/board_images.h"

class rom_store;

// The board the images are for (kestrel_machine for board A's, osprey_machine for board B's),
// or nothing with the reason in `status` when it cannot be built (say, out of memory): a
// failure the user sees as a notice, like a missing ROM, rather than the end of the program.
std::unique_ptr<arcade_machine> build_machine(board_images&& images, std::string& status);

// Loads game `game` (catalogue number) through the store and builds its machine; nothing,
// with the reason in `status`, when either fails.
std::unique_ptr<arcade_machine> load_machine(rom_store& store, int game, std::string& status);
