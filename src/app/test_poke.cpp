/*
 * Reads the poke from the environment once and writes it into board memory on the one frame that
 * matches.
 */
#include "app/test_poke.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct test_poke {
    bool armed = false;
    uint32_t frame = 0, address = 0, value = 0;
};

test_poke read_test_poke() {
    test_poke poke;
    const char* text = std::getenv("DUNKORA_TEST_POKE");
    // Armed only when all three fields parse.
    if (text && std::sscanf(text, "%u:%x:%x", &poke.frame, &poke.address, &poke.value) == 3) poke.armed = true;
    return poke;
}

}  // namespace

void apply_test_poke(arcade_machine& board, uint32_t frame) {
    // Static, so the environment is read on the first call only.
    static const test_poke poke = read_test_poke();
    if (poke.armed && frame == poke.frame) board.poke(poke.address, uint16_t(poke.value), 0xFFFF);
}
