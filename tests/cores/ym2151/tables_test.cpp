// The YM2151's tables are computed from their definitions with the host's sine, logarithm and
// exponential. The values feed the operators' outputs, the feedback history and the phase
// steps, which are machine state that online peers compare: a host whose maths library rounded
// one entry differently would fall out of step. The tables are pinned by their checksum here.
#include <gtest/gtest.h>

#include "cores/ym2151/tables.h"

namespace {

template <typename T, size_t N>
uint32_t fnv1a(uint32_t hash, const T (&values)[N]) {
    for (const T& v : values)
        for (size_t b = 0; b < sizeof(T); ++b) hash = (hash ^ uint8_t(uint64_t(v) >> (8 * b))) * 16777619u;
    return hash;
}

TEST(Ym2151Tables, AreTheSameOnEveryHost) {
    const ym2151_tables& t = ym2151_get_tables();
    EXPECT_EQ(fnv1a(0x811C9DC5u, t.log_sine), 3596216285u) << "log-sine";
    EXPECT_EQ(fnv1a(0x811C9DC5u, t.exp), 2341713438u) << "exponential";
    EXPECT_EQ(fnv1a(0x811C9DC5u, t.note_step), 3283334971u) << "note steps";
    // Spot values from the definitions: the quarter wave's peak and the loudest level.
    EXPECT_EQ(t.log_sine[255], 0);
    EXPECT_EQ(t.exp[0], 8191);
}

}  // namespace
