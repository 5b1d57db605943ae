// IRQ, FIRQ and NMI driven through set_line, CWAI and SYNC, and an interrupt raised by a
// timer while the processor runs under its running_machine.
#include "harness.h"

namespace {

constexpr uint8_t E = cc_bits::e, F = cc_bits::f, I = cc_bits::i;

// Handlers count their calls in `count`; vectors point at them.
const char* const vectors = R"(
        org $FFF6
        fdb firq,irq,0,nmi,start
)";

}  // namespace

TEST(mc6809_interrupts, irq_waits_for_the_mask_then_stacks_entire_state) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        lda #$11
        ldx #$2222
loop:   inca            ; IRQ is asserted but masked since reset
        cmpa #$14
        bne loop
        andcc #$EF
spin:   bra spin
irq:    nop
        inc count
        clra            ; RTI must bring A back
        rti
firq:
nmi:    bra nmi
count:  fcb 0
)") + vectors);
    h.cpu.set_line(mc6809e_device::irq_line, line_assert);
    h.run_to_label("spin");
    EXPECT_EQ(h.regs().a, 0x14);
    EXPECT_EQ(h.step(), 19u + 2u) << "IRQ entry then NOP";
    EXPECT_EQ(h.regs().pc, h.address_of("irq") + 1);
    EXPECT_EQ(h.regs().s, 0x0800 - 12);
    EXPECT_EQ(h.byte_at(h.regs().s) & (E | I), E) << "stacked CC: E set, I clear";
    EXPECT_EQ(h.byte_at(uint16_t(h.regs().s + 1)), 0x14);                         // A
    EXPECT_EQ(h.word_at(uint16_t(h.regs().s + 10)), h.address_of("spin"));       // PC
    EXPECT_EQ(h.regs().cc & (I | F), I | F) << "I set; F still set from reset";

    h.cpu.set_line(mc6809e_device::irq_line, line_clear);
    h.step();
    h.step();
    EXPECT_EQ(h.step(), 15u) << "RTI of an entire state";
    EXPECT_EQ(h.regs().pc, h.address_of("spin"));
    EXPECT_EQ(h.regs().a, 0x14);
    EXPECT_EQ(h.regs().s, 0x0800);

    // A held line is released when the interrupt is taken: one call, no repeat.
    h.cpu.set_line(mc6809e_device::irq_line, line_hold);
    for (int i = 0; i < 20; ++i) h.step();
    EXPECT_EQ(h.cpu.line_state(mc6809e_device::irq_line), line_clear);
    EXPECT_EQ(h.byte_at(h.address_of("count")), 2);
    EXPECT_EQ(h.regs().pc, h.address_of("spin"));
}

TEST(mc6809_interrupts, firq_stacks_only_pc_and_cc) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        lda #$55
        andcc #$BF      ; unmask FIRQ only
spin:   bra spin
firq:   nop
        clra
        rti
irq:
nmi:    bra nmi
)") + vectors);
    h.run_to_label("spin");
    h.cpu.set_line(mc6809e_device::firq_line, line_assert);
    EXPECT_EQ(h.step(), 10u + 2u) << "FIRQ entry then NOP";
    EXPECT_EQ(h.regs().s, 0x0800 - 3);
    EXPECT_EQ(h.byte_at(h.regs().s) & E, 0) << "stacked CC has E clear";
    EXPECT_EQ(h.word_at(uint16_t(h.regs().s + 1)), h.address_of("spin"));
    EXPECT_EQ(h.regs().cc & (F | I), F | I);
    h.cpu.set_line(mc6809e_device::firq_line, line_clear);
    h.step();
    EXPECT_EQ(h.step(), 6u) << "RTI of PC and CC";
    EXPECT_EQ(h.regs().pc, h.address_of("spin"));
    EXPECT_EQ(h.regs().a, 0) << "FIRQ does not save A";
    EXPECT_EQ(h.regs().cc & F, 0);
    EXPECT_EQ(h.regs().s, 0x0800);
}

// NMI counts rising edges, and only once S has been loaded after reset.
TEST(mc6809_interrupts, nmi_is_edge_triggered_and_armed_by_loading_s) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  nop
        nop
        lds #$0800
spin:   bra spin
nmi:    inc count
        rti
irq:
firq:   bra firq
count:  fcb 0
)") + vectors);
    EXPECT_TRUE(h.cpu.is_edge_triggered(mc6809e_device::nmi_line));
    h.cpu.set_line(mc6809e_device::nmi_line, line_assert);  // before LDS: ignored
    h.step();
    h.cpu.set_line(mc6809e_device::nmi_line, line_clear);
    h.run_to_label("spin");
    for (int i = 0; i < 5; ++i) h.step();
    EXPECT_EQ(h.byte_at(h.address_of("count")), 0);

    h.cpu.set_line(mc6809e_device::nmi_line, line_assert);
    for (int i = 0; i < 10; ++i) h.step();  // the level stays high: one interrupt only
    EXPECT_EQ(h.byte_at(h.address_of("count")), 1);
    h.cpu.set_line(mc6809e_device::nmi_line, line_clear);
    h.cpu.set_line(mc6809e_device::nmi_line, line_assert);
    for (int i = 0; i < 10; ++i) h.step();
    EXPECT_EQ(h.byte_at(h.address_of("count")), 2);
    EXPECT_EQ(h.regs().pc, h.address_of("spin"));
}

TEST(mc6809_interrupts, priority_nmi_then_firq_then_irq) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        andcc #$AF
spin:   bra spin
nmi:    lda #1
        bra log
firq:   lda #2
        bra log
irq:    lda #3
log:    ldx next
        sta ,x+
        stx next
        rti
next:   fdb order
order:  rmb 3
)") + vectors);
    h.run_to_label("spin");
    h.cpu.set_line(mc6809e_device::irq_line, line_hold);
    h.cpu.set_line(mc6809e_device::firq_line, line_hold);
    h.cpu.set_line(mc6809e_device::nmi_line, line_assert);
    for (int i = 0; i < 40; ++i) h.step();
    uint16_t order = h.address_of("order");
    // NMI first; its handler masks FIRQ and IRQ until RTI, then FIRQ, then IRQ.
    EXPECT_EQ(h.byte_at(order), 1);
    EXPECT_EQ(h.byte_at(uint16_t(order + 1)), 2);
    EXPECT_EQ(h.byte_at(uint16_t(order + 2)), 3);
}

// CWAI stacks the entire state at once; the interrupt that ends the wait (even FIRQ) pushes
// nothing more, so RTI restores every register.
TEST(mc6809_interrupts, cwai_stacks_first_then_waits) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        lda #$77
        ldy #$1234
        cwai #$AF       ; unmask FIRQ and IRQ and wait
after:  bra after
firq:   clra
        ldy #0
        rti
irq:
nmi:    bra nmi
)") + vectors);
    h.run_to_label("start");
    for (int i = 0; i < 3; ++i) h.step();
    h.step();  // CWAI
    EXPECT_TRUE(h.cpu.waiting());
    EXPECT_EQ(h.regs().s, 0x0800 - 12);
    EXPECT_EQ(h.byte_at(h.regs().s) & (E | F | I), E);
    uint16_t pc = h.regs().pc;
    uint64_t waited = h.step() + h.step();
    EXPECT_EQ(h.regs().pc, pc) << "still waiting";
    EXPECT_GT(waited, 0u) << "time passes while waiting";

    h.cpu.set_line(mc6809e_device::firq_line, line_hold);
    h.step();
    EXPECT_FALSE(h.cpu.waiting());
    EXPECT_EQ(h.regs().s, 0x0800 - 12) << "nothing stacked after the wait";
    EXPECT_EQ(h.regs().cc & (F | I), F | I);
    h.step();
    h.step();
    EXPECT_EQ(h.regs().pc, h.address_of("after"));
    EXPECT_EQ(h.regs().a, 0x77);
    EXPECT_EQ(h.regs().y, 0x1234);
    EXPECT_EQ(h.regs().s, 0x0800);
}

// SYNC waits for any interrupt line: a masked one resumes after SYNC, an unmasked one is
// taken and returns after SYNC.
TEST(mc6809_interrupts, sync_wakes_on_masked_and_unmasked_lines) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        sync            ; IRQ masked since reset
        lda #1
        andcc #$EF
        sync
        ldb #2
done:   bra done
irq:    inc count
        rti
firq:
nmi:    bra nmi
count:  fcb 0
)") + vectors);
    h.step();
    h.step();
    EXPECT_TRUE(h.cpu.waiting());
    h.step();
    EXPECT_TRUE(h.cpu.waiting());
    h.cpu.set_line(mc6809e_device::irq_line, line_assert);
    h.step();
    EXPECT_EQ(h.regs().a, 1) << "masked IRQ ends SYNC without being taken";
    h.cpu.set_line(mc6809e_device::irq_line, line_clear);
    h.step();
    h.step();  // SYNC
    EXPECT_TRUE(h.cpu.waiting());
    h.cpu.set_line(mc6809e_device::irq_line, line_hold);
    h.run_to_label();
    EXPECT_EQ(h.byte_at(h.address_of("count")), 1);
    EXPECT_EQ(h.regs().b, 2);
}

// Under the scheduler: a timer raises IRQ while the processor sits in SYNC; time passes
// during the wait and the handler runs once the line rises.
TEST(mc6809_interrupts, timer_raised_irq_wakes_sync_under_the_scheduler) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  lds #$0800
        andcc #$EF
wait:   sync
        bra wait
irq:    inc count
        rti
firq:
nmi:    bra nmi
count:  fcb 0
)") + vectors);
    h.machine.fire_once(emu_time::from_cycles(200, mc6809_harness::clock),
                        [&h](int32_t) { h.cpu.set_line(mc6809e_device::irq_line, line_hold); });
    h.machine.run_until(emu_time::from_cycles(150, mc6809_harness::clock));
    EXPECT_EQ(h.byte_at(h.address_of("count")), 0);
    EXPECT_TRUE(h.cpu.waiting());
    EXPECT_EQ(h.cpu.cycles_done(), 150u);
    h.machine.run_until(emu_time::from_cycles(400, mc6809_harness::clock));
    EXPECT_EQ(h.byte_at(h.address_of("count")), 1);
    EXPECT_EQ(h.cpu.cycles_done(), 400u);
    EXPECT_TRUE(h.cpu.waiting()) << "back in SYNC after the handler";
}

// The reset line restarts the program from the vector, masks FIRQ and IRQ again and
// disarms NMI until S is loaded once more; time passes while reset is held.
TEST(mc6809_interrupts, reset_line_restarts_and_disarms_nmi) {
    mc6809_harness h(std::string(R"(
        org $1000
start:  inc count
        nop
        lds #$0800
        andcc #$AF
spin:   bra spin
nmi:    inc nmis
        rti
irq:
firq:   bra firq
count:  fcb 0
nmis:   fcb 0
)") + vectors);
    h.run_to_label("spin");
    h.cpu.set_line(line_reset, line_assert);
    h.machine.run_until(emu_time::from_cycles(1000, mc6809_harness::clock));
    EXPECT_EQ(h.regs().pc, h.address_of("start")) << "no execution while reset is held";
    EXPECT_EQ(h.regs().cc & (F | I), F | I);
    h.cpu.set_line(line_reset, line_clear);
    h.step();
    h.cpu.set_line(mc6809e_device::nmi_line, line_assert);  // S not loaded yet: ignored
    h.cpu.set_line(mc6809e_device::nmi_line, line_clear);
    h.run_to_label("spin");
    EXPECT_EQ(h.byte_at(h.address_of("count")), 2);
    EXPECT_EQ(h.byte_at(h.address_of("nmis")), 0);
    EXPECT_GE(h.cpu.cycles_done(), 1000u);
}
