// The YM2151 engine driven in emulated time.
#include "cores/ym2151/ym2151_source.h"

#include <iterator>

#include "emu/running_machine.h"
#include "emu/state_io.h"

ym2151_source::ym2151_source() : engine_(*this) {}

void ym2151_source::configure(running_machine& time_source, uint32_t clock, float gain) {
    clock_ = clock;
    stream_source::configure(time_source, sample_rate(clock / 64), gain);
    for (int t = 0; t < 2; ++t) {
        if (!timers_[t]) timers_[t] = time_source.timer_alloc(t == 0 ? "ym2151.timer_a" : "ym2151.timer_b", [this](int32_t which) { timer_fired(which); });
    }
    engine_.reset();
}

void ym2151_source::write(uint32_t offset, uint8_t data) {
    update();
    engine_.write(offset & 1, data);
}

uint8_t ym2151_source::read(uint32_t offset) {
    update();
    return engine_.read(offset & 1);
}

void ym2151_source::reset() {
    update();
    engine_.reset();
}

void ym2151_source::generate(float* out, size_t count) {
    int32_t left[256], right[256];
    while (count > 0) {
        const size_t n = count < std::size(left) ? count : std::size(left);
        engine_.generate(left, right, n);
        for (size_t i = 0; i < n; ++i) out[i] = float(left[i] + right[i]) / 65536.0f;
        out += n;
        count -= n;
    }
}

void ym2151_source::timer_fired(int32_t timer) {
    // In CSM mode an overflow of timer A keys every operator on: the samples up to the
    // overflow must be generated before the engine changes.
    update();
    engine_.timer_expired(timer);
}

void ym2151_source::ym2151_timer_request(int timer, int32_t duration) {
    if (timer != 0 && timer != 1) return;
    emu_timer* t = timers_[timer];
    if (!t) return;
    if (duration < 0) {
        t->disarm();
        return;
    }
    // duration / clock seconds; a stopped clock never expires.
    t->arm(emu_time::from_cycles(uint64_t(duration), clock_), timer);
}

void ym2151_source::ym2151_interrupt_changed(bool asserted) {
    if (interrupt_) interrupt_(asserted ? 1 : 0);
}

void ym2151_source::visit_state(state_io& io) {
    io.section("ym2151_source");
    visit_stream_state(io);
    engine_.visit_state(io);
}
