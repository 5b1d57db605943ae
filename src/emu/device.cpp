// Processor input lines and time accounting.
#include "emu/device.h"

#include <algorithm>

namespace {
// Longest slice one run_to grants, so the down-counter never overflows its signed 32 bits.
constexpr uint64_t max_slice_cycles = (uint64_t(1) << 30) - 1;
}  // namespace

void cpu_device::set_line(int line, int state) {
    if (line < 0 || line >= max_input_lines) return;
    line_states_[line] = state;

    if (line == line_reset) {
        if (state != line_clear) {
            if (!held_in_reset_) reset();
            held_in_reset_ = true;
            if (in_slice_) cut_own_slice();
        } else {
            held_in_reset_ = false;
        }
        return;
    }
    if (line == line_halt) {
        halted_ = state != line_clear;
        if (halted_ && in_slice_) cut_own_slice();
        return;
    }

    execute_set_input(line, state == line_hold ? line_assert : state);
    // Raised by code another processor is executing: stop that processor at its current
    // instruction so this one gets to react at the same emulated time.
    if (state != line_clear && machine_) {
        cpu_device* running = machine_->running_cpu();
        if (running && running != this) machine_->cut_slice();
    }
}

uint32_t cpu_device::take_interrupt(int line) {
    if (line < 0 || line >= max_input_lines) return 0;
    if (line_states_[line] == line_hold) {
        line_states_[line] = line_clear;
        execute_set_input(line, line_clear);
    }
    return interrupt_acknowledge ? interrupt_acknowledge(line) : 0;
}

void cpu_device::cut_own_slice() {
    if (!in_slice_ || !icount_ || *icount_ <= 0) return;
    slice_cycles_ -= *icount_;
    *icount_ = 0;
}

void cpu_device::run_to(const emu_time& target) {
    if (clock_ == 0) {
        // Without a clock no cycle ever completes: the processor never runs again.
        cpu_time_ = time_never;
        return;
    }
    const uint64_t goal = clocks_to_cycles(target.to_cycles(clock_));
    if (cycles_done_ >= goal) return;
    const uint64_t n = std::min(goal - cycles_done_, max_slice_cycles);

    if (halted_ || held_in_reset_ || !icount_) {
        cycles_done_ += n;
    } else {
        slice_cycles_ = int32_t(n);
        *icount_ = int32_t(n);
        in_slice_ = true;
        execute_run();
        in_slice_ = false;
        // A cut slice has already lowered slice_cycles; a core that overshoots leaves the
        // counter negative and the extra cycles count.
        const int64_t used = int64_t(slice_cycles_) - int64_t(*icount_);
        if (used > 0) cycles_done_ += uint64_t(used);
    }
    cpu_time_ = emu_time::from_cycles(cycles_to_clocks(cycles_done_), clock_);
}

emu_time cpu_device::local_time() const {
    if (!in_slice_) return cpu_time_;
    const int64_t used = icount_ ? int64_t(slice_cycles_) - int64_t(*icount_) : 0;
    const uint64_t cycles = cycles_done_ + uint64_t(std::max<int64_t>(used, 0));
    return emu_time::from_cycles(cycles_to_clocks(cycles), clock_);
}

void cpu_device::visit_state(state_io& io) {
    if (in_slice_) state_io::fail("a processor is inside its slice");
    io.section(name_);
    io.item(cpu_time_);
    io.item(slice_cycles_);
    io.item(cycles_done_);
    io.item(line_states_);
    io.item(halted_);
    io.item(held_in_reset_);
}
