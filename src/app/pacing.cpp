/*
 * Reads the monotonic clock, sleeps through signal interruptions, and advances the frame pacer's
 * absolute deadline.
 */
#include "app/pacing.h"

#include <cerrno>
#include <ctime>

int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_ns(int64_t ns) {
    if (ns <= 0) return;
    timespec want{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    timespec left{};
    while (nanosleep(&want, &left) == -1 && errno == EINTR) want = left;
}

int64_t frame_pacer::period_ns(double frames_per_second) {
    // The negated range also catches NaN, which fails both comparisons.
    if (!(frames_per_second >= 30.0 && frames_per_second <= 120.0)) return fallback_period_ns;
    return int64_t(1e9 / frames_per_second);
}

int64_t frame_pacer::next_frame(double frames_per_second, int64_t now_ns, bool catching_up) {
    deadline_ += period_ns(frames_per_second);
    if (now_ns >= deadline_) {
        // More than 100 ms late, the deadline jumps to now; 150 ms late resets the schedule
        // instead of running about nine frames back to back.
        if (now_ns - deadline_ > max_lateness_ns) deadline_ = now_ns;
        return 0;
    }
    if (catching_up) return 0;
    return deadline_ - now_ns;
}
