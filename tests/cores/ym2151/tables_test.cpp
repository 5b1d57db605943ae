// What lockstep needs beyond equal inputs: every program builds the same constant tables.
// The synthesiser's tables are computed at start-up with the host's sin, log2 and exp2; their
// rounding margins are wide (the nearest value lies 1.6e-4 from a rounding boundary), so any
// sound C library gives these exact tables. A machine that does not is caught here.
#include <gtest/gtest.h>

#include "cores/ym2151/tables.h"

namespace {

// The value's bytes, low byte first, into a 32-bit FNV-1a hash.
uint32_t fnv1a(uint32_t hash, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 16777619u;
    return hash;
}

}  // namespace

TEST(determinism, the_synthesiser_tables_are_the_same_on_every_machine) {
    const ym2151_tables& t = ym2151_get_tables();
    uint32_t hash = 2166136261u;
    for (uint16_t v : t.log_sine) hash = fnv1a(hash, v, 2);
    for (uint16_t v : t.exp) hash = fnv1a(hash, v, 2);
    for (uint32_t v : t.note_step) hash = fnv1a(hash, v, 4);
    EXPECT_EQ(t.log_sine[0], 2137);
    EXPECT_EQ(t.exp[0], 8191);
    // The tables' definitions evaluated in exact arithmetic (50 digits), rounded, hashed.
    EXPECT_EQ(hash, 0x6E7D6DB0u) << std::hex << hash;
}
