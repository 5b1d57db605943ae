#include "app/frame_skip.h"

#include <algorithm>

namespace {

// Costs are smoothed over about eight frames: one slow frame (the system swapping, a shader
// compiled on first use) does not start skipping, a lasting cost does within a few frames.
int64_t smooth(int64_t average, int64_t sample) { return average + (sample - average) / 8; }

}  // namespace

void frame_skipper::emulated(int64_t ns) { emulate_ns_ = smooth(emulate_ns_, std::max<int64_t>(ns, 0)); }

void frame_skipper::presented(int64_t ns) {
    ns = std::max<int64_t>(ns, 0);
    present_ns_ = present_ns_ < 0 ? ns : smooth(present_ns_, ns);
    skipped_in_a_row_ = 0;
}

void frame_skipper::picture_setup_is(uint64_t setup) {
    if (setup == setup_) return;
    setup_ = setup;
    present_ns_ = -1;
}

int frame_skipper::frames_per_picture(int64_t period_ns) const {
    if (present_ns_ < 0) return 1;
    // k frames per picture fit when k emulated frames and one picture take at most k periods;
    // a tenth of each period is left to the system, the audio thread and the clock's jitter.
    const int64_t budget = period_ns - period_ns / 10;
    const int64_t spare = budget - emulate_ns_;
    const int most = max_skipped_in_a_row + 1;
    if (spare <= 0) return most;
    const int64_t k = (present_ns_ + spare - 1) / spare;
    return int(std::clamp<int64_t>(k, 1, most));
}

bool frame_skipper::present_now(int64_t period_ns) {
    return skipped_in_a_row_ + 1 >= frames_per_picture(period_ns);
}

int64_t frame_skipper::sound_cushion_ns(int64_t period_ns) const {
    if (frames_per_picture(period_ns) == 1) return 0;
    return present_ns_ + device_buffer_ns + period_ns;
}
