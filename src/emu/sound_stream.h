// Sound stream sources: every sound chip produces mono float samples at its own rate,
// generated lazily up to the emulated current time. A chip model calls update() before each
// change that alters its output, so the samples before the change carry the old state and
// every change lands at its exact emulated time; the board's mixer calls it once per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/emu_time.h"

class running_machine;
class state_io;

// Samples per second as an exact fraction (1 MHz / 132 for the OKI), so sample counts are
// integer arithmetic and every machine counts the same samples.
struct sample_rate {
    uint64_t numerator = 48000;
    uint64_t denominator = 1;
    constexpr sample_rate() = default;
    constexpr sample_rate(uint64_t per_second) : numerator(per_second) {}
    constexpr sample_rate(uint64_t n, uint64_t d) : numerator(n), denominator(d ? d : 1) {}
    constexpr double as_double() const { return double(numerator) / double(denominator); }
};

// Counts whole samples of a rate over spans of emulated time, keeping the remainder exactly
// (in attosecond-samples), so many short spans give the same count as one long one.
class sample_counter {
public:
    // Spans of up to 10^9 seconds times rates of up to 2^32 need more than 64 bits.
    __extension__ typedef unsigned __int128 wide;

    // Whole samples in `elapsed` plus what earlier spans left over.
    uint64_t advance(const emu_time& elapsed, const sample_rate& rate);
    void clear() { remainder_ = 0; }
    // The fraction of a sample carried, for diagnostics.
    double fraction(const sample_rate& rate) const;
    void visit_state(state_io& io, const sample_rate& rate);

private:
    // Below denominator * 10^18.
    wide remainder_ = 0;
};

class stream_source {
public:
    virtual ~stream_source() = default;
    stream_source() = default;
    stream_source(const stream_source&) = delete;
    stream_source& operator=(const stream_source&) = delete;

    // Sets the time source, rate and mixing gain; the buffer is complete up to the time
    // source's current time.
    void configure(running_machine& time_source, sample_rate rate, float gain);

    // A new rate from here on (the owner brings the buffer up to date at the old rate first);
    // the fraction of a sample carried at the old rate is dropped.
    void set_rate(sample_rate rate);

    // Brings the buffer up to the time source's current time.
    void update();
    // Brings the buffer up to `now` (the mixer passes the time it collects at).
    void update_to(const emu_time& now);

    // Samples generated since the last collection; the mixer empties it.
    const std::vector<float>& buffer() const { return buffer_; }
    void clear_buffer() { buffer_.clear(); }

    float gain() const { return gain_; }
    double rate() const { return rate_.as_double(); }
    double carry() const { return counter_.fraction(rate_); }
    const emu_time& last_update() const { return last_update_; }

    // Position in time and the samples not yet collected; each kind adds its chip's state.
    void visit_stream_state(state_io& io);

protected:
    // Writes exactly `count` samples of the chip's output, continuing where the previous call
    // stopped.
    virtual void generate(float* out, size_t count) = 0;

    running_machine* time_source_ = nullptr;

private:
    std::vector<float> buffer_;
    float gain_ = 1.0f;
    sample_rate rate_;
    sample_counter counter_;
    emu_time last_update_ = time_zero;
};

// An 8-bit DAC latch (or any source that holds one level): every sample is the current value.
class dac8_source final : public stream_source {
public:
    // Brings the stream up to now first, so the samples before the write keep the old value.
    void set_value(float value);
    float value() const { return value_; }
    void visit_state(state_io& io);

protected:
    void generate(float* out, size_t count) override;

private:
    float value_ = 0.0f;
};

// A DAC fed with a queue of signed 16-bit samples (a processor's serial output): each output
// sample takes the next queued value. When the producer falls behind, the last value is held
// rather than dropping to zero, which would click.
class dac_queue_source final : public stream_source {
public:
    // Queues one value; the caller brings the stream up to date first if the value must not
    // be consumed by samples of earlier emulated time.
    void push(int16_t sample) { queue_.push_back(sample); }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    size_t queued() const { return queue_.size(); }
    // The values not yet played (the owner may cut a runaway producer's backlog).
    std::vector<int16_t>& queue() { return queue_; }
    float last_value() const { return last_value_; }
    void visit_state(state_io& io);

protected:
    void generate(float* out, size_t count) override;

private:
    std::vector<int16_t> queue_;
    size_t read_position_ = 0;
    float last_value_ = 0.0f;
    bool enabled_ = true;
};
