// Machine state: every register of both banks, the DAGs with their buffer bases, the
// stacks with their depths, the latched requests, the line levels and the IDLE state.
// Stack depths and every value used as an address are checked or masked on load, so a
// damaged or hostile state cannot index past a stack or a page table.
#include "cores/adsp2105/adsp2105.h"

using namespace adsp2105;

void adsp2105_device::visit_state(state_io& io) {
    cpu_device::visit_state(io);
    io.section("adsp2105");
    io.item(regs_.r);
    io.item(regs_.other);
    io.item(regs_.i);
    io.item(regs_.m);
    io.item(regs_.l);
    io.item(regs_.base);
    io.ranged(regs_.pc, uint16_t(0), uint16_t(address_mask));
    io.item(regs_.cntr);
    io.item(regs_.astat);
    io.ranged(regs_.mstat, uint8_t(0), mstat::all);
    io.item(regs_.sstat);
    io.ranged(regs_.imask, uint8_t(0), irq::all);
    io.item(regs_.icntl);
    io.item(regs_.px);
    io.item(regs_.rx0);
    io.item(regs_.tx0);
    io.item(regs_.rx1);
    io.item(regs_.tx1);
    io.item(regs_.flags_out);

    io.item(regs_.pc_stack);
    for (loop_entry& entry : regs_.loop_stack) {
        io.item(entry.end);
        io.ranged(entry.term, uint8_t(0), uint8_t(15));
    }
    io.item(regs_.count_stack);
    for (status_entry& entry : regs_.status_stack) {
        io.item(entry.astat);
        io.ranged(entry.mstat, uint8_t(0), mstat::all);
        io.ranged(entry.imask, uint8_t(0), irq::all);
    }
    io.ranged(regs_.pc_sp, uint8_t(0), uint8_t(pc_stack_depth));
    io.ranged(regs_.loop_sp, uint8_t(0), uint8_t(loop_stack_depth));
    io.ranged(regs_.count_sp, uint8_t(0), uint8_t(count_stack_depth));
    io.ranged(regs_.status_sp, uint8_t(0), uint8_t(status_stack_depth));

    io.ranged(latch_, uint8_t(0), irq::all);
    io.ranged(levels_, uint8_t(0), irq::all);
    io.item(idle_);
    io.item(flag_in_);

    if (io.loading()) {
        // Addresses index the page tables: keep them to 14 bits. The constant zero stays zero.
        for (size_t n = 0; n < 8; ++n) {
            regs_.i[n] &= address_mask;
            regs_.l[n] &= address_mask;
            regs_.base[n] &= address_mask;
        }
        for (uint16_t& entry : regs_.pc_stack) entry &= address_mask;
        for (loop_entry& entry : regs_.loop_stack) entry.end &= address_mask;
        regs_.cntr &= address_mask;
        regs_.icntl &= icntl::all;
        regs_.r[ZERO] = regs_.other[ZERO] = 0;
        update_loop_end();
        update_interrupts();
    }
}
