#include "boards/board_registry.h"

#include <memory>

#include "boards/kestrel_machine.h"
#include "roms/board_images.h"

void install_board_constructors() {
    board_constructors::kestrel = [](board_a_images&& images) -> std::unique_ptr<arcade_machine> {
        return std::make_unique<kestrel_machine>(std::move(images));
    };
    // Board B installs itself here once it exists; until then loading it reports the
    // missing constructor as a status text.
}
