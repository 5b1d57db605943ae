// The ADSP-2105's internal timer as the Vocade board models it. The count is not stepped: it
// is worked out from the processor's cycle count when a program reads it, and the interrupt
// is a timer armed for the cycle at which the count runs out.
#include "boards/vocade_audio.h"

#include <algorithm>

#include "emu/running_machine.h"

namespace {
// A program that polls the timer itself: these five words at program addresses 0x18-0x1C
// (the timer's interrupt vector) make the board leave the timer interrupt out, since the
// program never wants it and would only be slowed by it.
constexpr uint32_t timer_poll_vector[5] = {0x0C0030, 0x804828, 0x904828, 0x0C0020, 0x0A001F};
constexpr uint32_t timer_vector = 0x18;
}  // namespace

// The processor reports its mode register's timer-enable bit.
void vocade_audio::set_timer_enabled(int state) {
    if (state) {
        timer_.enabled = true;
        start_timer();
        return;
    }
    if (timer_.enabled) update_timer_count(true);
    timer_.enabled = false;
    timer_interrupt_timer_->disarm();
}

void vocade_audio::start_timer() {
    timer_.start_cycle = cycles_now();
    timer_.interrupts = 0;
    if (timer_.ignore) return;
    if (std::equal(std::begin(timer_poll_vector), std::end(timer_poll_vector),
                   internal_program_.begin() + timer_vector)) {
        timer_.ignore = true;
        timer_interrupt_timer_->disarm();
        return;
    }
    const uint64_t cycles = (uint64_t(timer_.start_count) + 1) * timer_.scale;
    timer_interrupt_timer_->arm(emu_time::from_cycles(cycles, cpu_.clock()), 0, time_never);
}

void vocade_audio::restart_timer() { start_timer(); }

// The count runs from the start count down to 0, then from the period down to 0 again and
// again, one step every `scale` cycles. With `rebase` the count found also becomes the start
// count (the restart that follows counts from it).
void vocade_audio::update_timer_count(bool rebase) {
    const uint64_t elapsed = (cycles_now() - std::min(cycles_now(), timer_.start_cycle)) / timer_.scale;
    const uint64_t start = timer_.start_count, period = timer_.period;
    uint16_t count;
    if (elapsed < start + 1) count = uint16_t(start - elapsed);
    else count = uint16_t(period - ((elapsed - start - 1) % (period + 1)));
    registers_[timer_count] = count;
    if (rebase) timer_.start_count = count;
}

void vocade_audio::timer_fired(int32_t) {
    const uint64_t k = ++timer_.interrupts;
    // Counted from the start, so the interrupts keep their cycle however late each fires. A
    // period of 10 cycles or fewer would interrupt faster than any program can serve; such
    // a timer interrupts once.
    if (!timer_.ignore && (timer_.period > 10 || timer_.scale > 1)) {
        const uint64_t due = timer_.start_cycle +
                             timer_.scale * ((uint64_t(timer_.period) + 1) * k + timer_.start_count + 1);
        const uint64_t now = cycles_now();
        const uint64_t cycles = due > now + 1 ? due - now : 1;
        timer_interrupt_timer_->arm(emu_time::from_cycles(cycles, cpu_.clock()), 0, time_never);
    }
    pulse_line(adsp2105_device::timer_line);
}
