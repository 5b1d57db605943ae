// Emulated time: whole seconds plus attoseconds (10^18 per second), all integer arithmetic,
// so processors with unrelated clocks and timers with nanosecond periods interleave without
// drift. Values of 10^9 seconds or more mean "never" and every operation saturates to it.
#pragma once

#include <cstdint>

constexpr int64_t attoseconds_per_second = 1'000'000'000'000'000'000;
constexpr int32_t never_seconds = 1'000'000'000;

struct emu_time {
    int32_t seconds = 0;
    int64_t attoseconds = 0;

    constexpr bool is_never() const { return seconds >= never_seconds; }

    // Attoseconds of a short span: used for screen timing. Spans over 8 s are clamped to
    // 9 * 10^18, which still fits a signed 64-bit value.
    constexpr int64_t as_attoseconds() const {
        if (seconds > 8) return 9'000'000'000'000'000'000;
        return int64_t(seconds) * attoseconds_per_second + attoseconds;
    }

    // Seconds as a double, for the edges only (sound sample counts, frame rates).
    constexpr double as_double() const { return double(seconds) + double(attoseconds) * 1e-18; }

    static constexpr emu_time from_attoseconds(int64_t as) {
        return emu_time{int32_t(as / attoseconds_per_second), as % attoseconds_per_second};
    }

    // N cycles of a C Hz clock: (N / C) s + (N mod C) * (10^18 / C) as, 10^18 / C first.
    static constexpr emu_time from_cycles(uint64_t cycles, uint32_t clock);

    // C * seconds + ((attoseconds / 10^9) * C) / 10^9: the fraction is taken at nanoseconds.
    constexpr uint64_t to_cycles(uint32_t clock) const {
        return uint64_t(clock) * uint64_t(seconds) +
               (uint64_t(attoseconds / 1'000'000'000) * clock) / 1'000'000'000;
    }
};

constexpr emu_time time_never{never_seconds, 0};
constexpr emu_time time_zero{0, 0};

constexpr bool operator==(const emu_time& a, const emu_time& b) {
    return a.seconds == b.seconds && a.attoseconds == b.attoseconds;
}
constexpr bool operator!=(const emu_time& a, const emu_time& b) { return !(a == b); }
constexpr bool operator<(const emu_time& a, const emu_time& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.attoseconds < b.attoseconds;
}
constexpr bool operator>(const emu_time& a, const emu_time& b) { return b < a; }
constexpr bool operator<=(const emu_time& a, const emu_time& b) { return !(b < a); }
constexpr bool operator>=(const emu_time& a, const emu_time& b) { return !(a < b); }

constexpr emu_time operator+(const emu_time& a, const emu_time& b) {
    if (a.is_never() || b.is_never()) return time_never;
    int64_t seconds = int64_t(a.seconds) + b.seconds;
    int64_t attos = a.attoseconds + b.attoseconds;
    if (attos >= attoseconds_per_second) {
        attos -= attoseconds_per_second;
        seconds += 1;
    }
    if (seconds >= never_seconds) return time_never;
    return emu_time{int32_t(seconds), attos};
}

constexpr emu_time operator-(const emu_time& a, const emu_time& b) {
    if (a.is_never()) return time_never;
    if (b.is_never()) return time_zero;
    int32_t seconds = a.seconds - b.seconds;
    int64_t attos = a.attoseconds - b.attoseconds;
    if (attos < 0) {
        attos += attoseconds_per_second;
        seconds -= 1;
    }
    return emu_time{seconds, attos};
}

constexpr emu_time emu_time::from_cycles(uint64_t cycles, uint32_t clock) {
    if (clock == 0) return time_never;
    uint64_t whole = cycles / clock;
    if (whole >= uint64_t(never_seconds)) return time_never;
    return emu_time{int32_t(whole),
                    int64_t(cycles % clock) * (attoseconds_per_second / int64_t(clock))};
}
