// The millisecond clock of all protocol timing.
#pragma once

#include <cstdint>

// Whole milliseconds of the monotonic clock since the first call, plus 1: never 0, so the
// protocol can use 0 for "no time". Wraps after 49.7 days.
uint32_t now_ms();
