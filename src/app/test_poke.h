// For the tests of the desync warning only: with DUNKORA_TEST_POKE="frame:address:value"
// in the environment (the frame in decimal, the bit address and the 16-bit value in hex),
// one word of the board's memory is overwritten right after that frame of an online game,
// so this program's copy drifts from the others'. Without the variable nothing happens.
#pragma once

#include <cstdint>

#include "boards/arcade_machine.h"

void apply_test_poke(arcade_machine& board, uint32_t frame);
