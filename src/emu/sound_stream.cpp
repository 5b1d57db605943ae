// Lazy generation of a source's samples up to the current emulated time.
#include "emu/sound_stream.h"

#include <algorithm>

#include "emu/running_machine.h"
#include "emu/state_io.h"

namespace {
using wide = sample_counter::wide;
constexpr wide attoseconds = wide(attoseconds_per_second);
}  // namespace

uint64_t sample_counter::advance(const emu_time& elapsed, const sample_rate& rate) {
    if (elapsed.is_never() || elapsed.seconds < 0) return 0;
    const wide span = wide(uint64_t(elapsed.seconds)) * attoseconds + wide(uint64_t(elapsed.attoseconds));
    const wide unit = wide(rate.denominator) * attoseconds;
    const wide total = span * rate.numerator + remainder_;
    // Spans between two writes of a sound chip are short: one 64-bit division then serves,
    // rather than the much longer 128-bit one.
    if ((total >> 64) == 0 && (unit >> 64) == 0) {
        const uint64_t total64 = uint64_t(total), unit64 = uint64_t(unit);
        remainder_ = total64 % unit64;
        return total64 / unit64;
    }
    remainder_ = total % unit;
    return uint64_t(total / unit);
}

double sample_counter::fraction(const sample_rate& rate) const {
    return double(remainder_) / (double(rate.denominator) * 1e18);
}

void sample_counter::visit_state(state_io& io, const sample_rate& rate) {
    uint64_t low = uint64_t(remainder_), high = uint64_t(remainder_ >> 64);
    io.item(low);
    io.item(high);
    remainder_ = (wide(high) << 64) | low;
    if (io.loading() && remainder_ >= wide(rate.denominator) * attoseconds) state_io::fail("a sample remainder is out of range");
}

void stream_source::configure(running_machine& time_source, sample_rate rate, float gain) {
    time_source_ = &time_source;
    rate_ = rate;
    gain_ = gain;
    last_update_ = time_source.time_now();
}

void stream_source::set_rate(sample_rate rate) {
    rate_ = rate;
    counter_.clear();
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
        counter_.clear();
        return;
    }
    // Counting from "never" gives nothing.
    const size_t n = last_update_.is_never() ? 0 : size_t(counter_.advance(now - last_update_, rate_));
    last_update_ = now;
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

// Samples still in the buffer at a save belong to the next collection, so they are state too.
void stream_source::visit_stream_state(state_io& io) {
    io.item(last_update_);
    counter_.visit_state(io, rate_);
    io.variable(buffer_, size_t(1) << 24);
}

void dac8_source::visit_state(state_io& io) {
    io.section("dac8");
    visit_stream_state(io);
    io.item(value_);
}

void dac_queue_source::visit_state(state_io& io) {
    io.section("dac_queue");
    visit_stream_state(io);
    io.variable(queue_, size_t(1) << 20);
    io.item(read_position_);
    if (io.loading() && read_position_ > queue_.size()) state_io::fail("a queue position is out of range");
    io.item(last_value_);
    io.item(enabled_);
}
