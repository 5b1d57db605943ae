/*
 * Defines the two board factory slots, one per image kind; each is empty until assigned.
 */
#include "roms/board_images.h"

#include "boards/arcade_machine.h"

std::function<std::unique_ptr<arcade_machine>(board_a_images&&)> board_constructors::kestrel;
std::function<std::unique_ptr<arcade_machine>(board_b_images&&)> board_constructors::osprey;
