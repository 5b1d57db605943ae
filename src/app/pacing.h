// Pacing of the running game on the monotonic clock with absolute deadlines, so timing
// errors do not accumulate; a backlog of more than 100 ms is dropped instead of caught up.
#pragma once

#include <cstdint>

// Nanoseconds of the monotonic clock.
int64_t monotonic_ns();
// Sleeps for the given nanoseconds, resuming after signals until the time has passed.
void sleep_ns(int64_t ns);

class frame_pacer {
public:
    static constexpr int64_t fallback_period_ns = 16'666'666;
    static constexpr int64_t max_lateness_ns = 100'000'000;

    // A board rate outside 30..120 frames per second is paced at 60.
    static int64_t period_ns(double frames_per_second);

    void restart(int64_t now_ns) { deadline_ = now_ns; }
    // Advances the deadline by one frame and returns how long to sleep (0: run the next
    // frame at once). `catching_up` skips the sleep while an online game is behind its peers.
    int64_t next_frame(double frames_per_second, int64_t now_ns, bool catching_up);

    int64_t deadline() const { return deadline_; }
    // Moves the schedule earlier: the next frames run back to back until they are that far
    // ahead of the clock, and stay ahead.
    void run_ahead(int64_t ns) { deadline_ -= ns; }

private:
    int64_t deadline_ = 0;
};
