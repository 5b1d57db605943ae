// Idle-loop skip. Sound programs spend most of their time polling RAM for a flag that only an
// interrupt handler sets. Such a loop is recognised when it comes round: at a taken backward
// branch the registers are the same as at the previous one, and in between the processor
// wrote nothing, read nothing but its direct pages (ROM and RAM, which only it changes) and
// took no interrupt. The next iteration then starts from the same state as this one, so it
// repeats exactly, cycle for cycle, until something outside the processor happens. Nothing
// can happen inside a slice: the scheduler ends slices at every timer, and interrupt lines
// change only between slices (or through the processor's own bus accesses, which the loop
// has none of). So whole iterations are skipped up to the last one that would still start
// within the slice; that one runs instruction by instruction, which keeps the cycle count,
// registers and flags at the end of the slice exactly those of an unskipped run.
#include "cores/mc6809/memory.h"

namespace {
// A loop that has come round this many times in a row with other registers is no longer
// watched. A polling loop settles after one round (its loads take their steady values).
constexpr uint8_t restless_limit = 3;
}  // namespace

// A round without effects ended (take_branch notes the others inline). Out of line: works on
// the device's registers and counters, the loop's copies written back.
void mc6809e_device::watch_loop(run& r) {
    leave(r);
    if (loop_.regs.pc == regs_.pc && loop_.nmi_armed == nmi_armed_) {
        if (loop_.regs == regs_) {
            loop_.changes = 0;
            if (idle_skip_ && down_counter_ > 0) {
                const int32_t period = loop_.down_counter - down_counter_;
                const uint64_t instructions = instructions_done_ - loop_.executed;
                const int32_t iterations = (down_counter_ - 1) / period;
                down_counter_ -= iterations * period;
                instructions_done_ += uint64_t(iterations) * instructions;
                skipped_ += uint64_t(iterations) * instructions;
            }
        } else if (++loop_.changes == restless_limit) {
            // Comes round without side effects but with other registers each time: a count
            // or a computation, not a wait.
            restless_heads_[regs_.pc >> 6] |= uint64_t(1) << (regs_.pc & 63);
            loop_.changes = 0;
        }
    } else {
        loop_.changes = 0;
    }
    resume(r);
    start_round(r);
}
