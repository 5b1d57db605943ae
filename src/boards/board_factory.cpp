/*
 * Turns a game's ROM images into its running machine. load_machine fetches the images from the ROM
 * store, then build_machine picks the board class by the variant alternative they hold, turning
 * any thrown std::exception into a status text and a null result.
 */
#include "boards/board_factory.h"

#include <exception>
#include <optional>

#include "boards/kestrel_machine.h"
#include "boards/osprey_machine.h"
#include "roms/rom_store.h"

namespace {
// One overload per board_images alternative; std::visit will not compile if one is missing.
struct builder {
    std::unique_ptr<arcade_machine> operator()(board_a_images& images) const {
        return std::make_unique<kestrel_machine>(std::move(images));
    }
    std::unique_ptr<arcade_machine> operator()(board_b_images& images) const {
        return std::make_unique<osprey_machine>(std::move(images));
    }
};
}  // namespace

std::unique_ptr<arcade_machine> build_machine(board_images&& images, std::string& status) {
    try {
        return std::visit(builder{}, images);
    } catch (const std::exception& e) {
        status = e.what();
        return nullptr;
    }
}

std::unique_ptr<arcade_machine> load_machine(rom_store& store, int game, std::string& status) {
    std::optional<board_images> images = store.load_images(game, status);
    if (!images) return nullptr;
    return build_machine(std::move(*images), status);
}
