// Short spellings of emulated times for the framework tests.
#pragma once

#include <ostream>

#include "emu/emu_time.h"

constexpr emu_time microseconds(int64_t n) { return emu_time::from_attoseconds(n * 1'000'000'000'000); }

inline void PrintTo(const emu_time& t, std::ostream* os) { *os << t.seconds << " s + " << t.attoseconds << " as"; }
