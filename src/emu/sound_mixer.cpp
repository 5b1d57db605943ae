// Per-frame collection of every source into the board's 48 kHz mono output.
#include "emu/sound_mixer.h"

#include <limits>

#include "emu/running_machine.h"
#include "emu/state_io.h"

sound_mixer::sound_mixer(running_machine& machine)
    : machine_(machine), last_collection_(machine.time_now()) {}

void sound_mixer::fetch_audio(std::vector<float>& out) {
    const emu_time now = machine_.time_now();
    uint64_t count = 0;
    if (!now.is_never() && !last_collection_.is_never() && now > last_collection_)
        count = counter_.advance(now - last_collection_, output_rate);
    // A span too long to express as one frame (up to "never") is dropped whole rather than
    // leaving a carry of billions of samples for the next frame to emit.
    int32_t f = 0;
    if (now.is_never() || count > uint64_t(std::numeric_limits<int32_t>::max()))
        counter_.clear();
    else
        f = int32_t(count);
    last_collection_ = now;

    const size_t base = out.size();
    if (f > 0) out.resize(base + size_t(f), 0.0f);

    for (stream_source* source : sources_) {
        source->update_to(now);
        const std::vector<float>& buffer = source->buffer();
        const size_t v = buffer.size();
        if (f > 0 && v > 0) {
            // Linear interpolation from v source samples onto f output samples; the position
            // advances by repeated addition, so the last output samples may sit at or just past
            // the final source sample and are clamped to it.
            const double step = double(v) / double(f);
            const float gain = source->gain();
            float* dest = out.data() + base;
            const double end = double(v);
            double p = 0.0;
            for (int32_t k = 0; k < f; ++k, p += step) {
                // p is never negative, so truncation is its floor.
                const int64_t whole = int64_t(p);
                const size_t i = p >= end ? v - 1 : size_t(whole);
                const size_t j = i + 1 < v ? i + 1 : v - 1;
                const double frac = p - double(whole);
                const float s = float(double(buffer[j]) * frac + double(buffer[i]) * (1.0 - frac));
                dest[k] += s * gain;
            }
        }
        source->clear_buffer();
    }
}

void sound_mixer::visit_state(state_io& io) {
    io.section("mixer");
    io.item(last_collection_);
    counter_.visit_state(io, output_rate);
}
