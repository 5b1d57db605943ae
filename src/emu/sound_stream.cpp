// Lazy generation of a source's samples up to the current emulated time.
#include "emu/sound_stream.h"

#include <algorithm>

#include "emu/running_machine.h"

namespace {
// Seconds between two emulated times, for sample counts only. Counting from "never" gives
// nothing.
double elapsed_seconds(const emu_time& since, const emu_time& now) {
    if (since.is_never()) return 0.0;
    return (now - since).as_double();
}
}  // namespace

void stream_source::configure(running_machine& time_source, double rate, float gain) {
    time_source_ = &time_source;
    rate_ = rate;
    gain_ = gain;
    last_update_ = time_source.time_now();
}

void stream_source::update() {
    if (time_source_) update_to(time_source_->time_now());
}

void stream_source::update_to(const emu_time& now) {
    if (now <= last_update_) return;
    if (now.is_never()) {
        // A machine whose time has run out to "never" has no samples to give: counting the
        // 10^9 seconds would ask for some 10^13 samples at once.
        last_update_ = now;
        carry_ = 0.0;
        return;
    }
    const double x = elapsed_seconds(last_update_, now) * rate_ + carry_;
    const double whole = double(uint64_t(x));
    carry_ = x - whole;
    last_update_ = now;
    const size_t n = size_t(whole);
    if (n == 0) return;
    const size_t old_size = buffer_.size();
    buffer_.resize(old_size + n);
    generate(buffer_.data() + old_size, n);
}

void dac8_source::set_value(float value) {
    update();
    value_ = value;
}

void dac8_source::generate(float* out, size_t count) { std::fill(out, out + count, value_); }

void dac_queue_source::generate(float* out, size_t count) {
    if (!enabled_) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (read_position_ < queue_.size()) last_value_ = float(queue_[read_position_++]) / 32768.0f;
        out[i] = last_value_;
    }
    queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(read_position_));
    read_position_ = 0;
}
