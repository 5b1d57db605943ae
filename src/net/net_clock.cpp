/*
 * Counts steady-clock milliseconds from the first call, starting at 1, truncated to 32 bits.
 */
#include "net/net_clock.h"

#include <chrono>

uint32_t now_ms() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point first = clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - first).count();
    return uint32_t(uint64_t(elapsed) + 1);
}
