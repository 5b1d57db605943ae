// The YM2151 as a stream source: the engine, clocked at its input clock, gives one stereo
// sample per 64 clocks; the two channels are summed to mono. The chip's timers A and B run
// as emu_timers of the board's machine, so their interrupts land at exact emulated times.
#pragma once

#include <cstdint>
#include <functional>

#include "cores/ym2151/ym2151.h"
#include "emu/sound_stream.h"

class emu_timer;

class ym2151_source final : public stream_source, private ym2151_interface {
public:
    ym2151_source();

    // Rate = clock / 64 (3,579,545 Hz gives 55,930 samples per second); creates the two
    // timers on the first call and resets the engine.
    void configure(running_machine& time_source, uint32_t clock, float gain);

    // Called with 1 or 0 whenever the chip's IRQ output changes.
    void set_interrupt_callback(std::function<void(int)> callback) { interrupt_ = std::move(callback); }

    // Both bring the stream up to date first: a write changes the sound from this moment, and
    // the status depends on timers that fire in emulated time.
    void write(uint32_t offset, uint8_t data);
    uint8_t read(uint32_t offset);
    void reset();

    uint32_t clock() const { return clock_; }
    const ym2151_engine& engine() const { return engine_; }
    emu_timer* timer(int index) const { return timers_[index & 1]; }
    // The stream position and the engine (the timers are the machine's, saved with it).
    void visit_state(state_io& io);

protected:
    void generate(float* out, size_t count) override;

private:
    // One of the two emu_timers ran out: brings the stream up to now, then tells the engine.
    void timer_fired(int32_t timer);
    void ym2151_timer_request(int timer, int32_t duration) override;
    void ym2151_interrupt_changed(bool asserted) override;

    // The engine calls back into this object from its constructor, so everything it may
    // touch is declared (and initialised) before it.
    uint32_t clock_ = 0;
    emu_timer* timers_[2] = {nullptr, nullptr};
    std::function<void(int)> interrupt_;
    ym2151_engine engine_;
};
