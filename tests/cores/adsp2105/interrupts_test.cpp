// Interrupts: priority, masking, nesting, IFC, requests latched on a rising edge, level
// sensitivity, and IDLE waking on an interrupt while spending its budget at once.
#include "harness.h"

using namespace adsp2105;

namespace {

// Vectors jump to handlers that log their number at DM(0x300...) through I7; the timer's
// handler is long enough to be interrupted, logging 5 on entry and 0x55 on exit.
std::string interrupt_program(const std::string& setup) {
    return R"(
            .org 0x00
            JUMP start;
            .org 0x04
            JUMP irq2;
            .org 0x10
            JUMP irq1;
            .org 0x14
            JUMP irq0;
            .org 0x18
            JUMP timer;
            .org 0x20
    start:  I7 = 0x300; M7 = 1; L7 = 0; AY0 = 1; AR = 0;
            )" + setup + R"(
    main:   AR = AR + AY0;
            JUMP main;
    irq2:   AX0 = 2; DM(I7, M7) = AX0; RTI;
    irq1:   AX0 = 1; DM(I7, M7) = AX0; RTI;
    irq0:   AX0 = 0x10; DM(I7, M7) = AX0; RTI;
    timer:  AX0 = 5; DM(I7, M7) = AX0;
            NOP; NOP; NOP; NOP; NOP; NOP;
            AX0 = 0x55; DM(I7, M7) = AX0;
            RTI;)";
}

std::vector<uint16_t> logged(adsp2105_rig& h) {
    std::vector<uint16_t> log;
    for (uint32_t a = 0x300; a < h.regs().i[7]; ++a) log.push_back(h.dm(a));
    return log;
}

void pulse(adsp2105_rig& h, int line) {
    h.cpu.set_line(line, line_assert);
    h.cpu.set_line(line, line_clear);
}

}  // namespace

// Requests arriving together are served highest first (IRQ2, IRQ1, IRQ0, timer); a masked
// one stays latched until IMASK lets it through; without nesting, a handler runs to RTI.
TEST(adsp2105_interrupts, priority_and_masking) {
    adsp2105_rig h(interrupt_program("IMASK = 0x23;"));
    h.run_to("main");
    for (int line : {5, 0, 2, 1}) pulse(h, line);
    h.run_cycles(100);
    EXPECT_EQ(logged(h), (std::vector<uint16_t>{2, 0x10, 5, 0x55}));
    EXPECT_EQ(h.cpu.pending_interrupts(), irq::irq1);
    h.cpu.write_register(3, IMASK_R, 0x3F);
    h.run_cycles(100);
    EXPECT_EQ(logged(h), (std::vector<uint16_t>{2, 0x10, 5, 0x55, 1}));
    EXPECT_EQ(h.regs().imask, 0x3F) << "RTI restored IMASK";
    EXPECT_EQ(h.regs().sstat, sstat::reset_value);
}

TEST(adsp2105_interrupts, nesting_follows_icntl) {
    for (const bool nesting : {true, false}) {
        SCOPED_TRACE(nesting ? "nesting" : "no nesting");
        adsp2105_rig h(interrupt_program(nesting ? "IMASK = 0x21; ICNTL = 0x10;" : "IMASK = 0x21;"));
        h.run_to("main");
        pulse(h, 5);
        h.run_cycles(4);  // inside the timer's handler
        pulse(h, 2);
        h.run_cycles(100);
        if (nesting) EXPECT_EQ(logged(h), (std::vector<uint16_t>{5, 2, 0x55}));
        else EXPECT_EQ(logged(h), (std::vector<uint16_t>{5, 0x55, 2}));
    }
}

// IFC forces a request the program asks for and clears one already latched.
TEST(adsp2105_interrupts, ifc_forces_and_clears) {
    adsp2105_rig h(interrupt_program(R"(
            IMASK = 0;
            NOP;
            IFC = 0x0004;             { clear the IRQ1 request latched meanwhile }
            IMASK = 0x25;
            IFC = 0x0100;             { force the timer }
            NOP; NOP;
            IFC = 0x2000;             { force IRQ2 }
            )"));
    h.run_to("start");
    pulse(h, 1);
    h.run_cycles(200);
    EXPECT_EQ(logged(h), (std::vector<uint16_t>{5, 0x55, 2}));
}

// A pulse that rises and falls before the processor runs again still interrupts once,
// edge- or level-sensitive; a level held high interrupts again after every RTI when
// level-sensitive and only once when edge-sensitive.
TEST(adsp2105_interrupts, edge_latching_and_levels) {
    for (const bool edge : {true, false}) {
        SCOPED_TRACE(edge ? "edge" : "level");
        adsp2105_rig h(interrupt_program(edge ? "IMASK = 0x24; ICNTL = 0x06;" : "IMASK = 0x24;"));
        h.run_to("main");
        pulse(h, 2);
        h.run_cycles(50);
        EXPECT_EQ(logged(h), (std::vector<uint16_t>{2}));
        h.cpu.set_line(1, line_assert);
        h.run_cycles(50);
        const size_t served = logged(h).size() - 1;
        if (edge) EXPECT_EQ(served, 1u);
        else EXPECT_GT(served, 3u);
        h.cpu.set_line(1, line_clear);
    }
}

// IDLE spends the whole budget at once and waits, PC past it; an interrupt wakes it and
// returns to the instruction after IDLE.
TEST(adsp2105_interrupts, idle_waits_for_an_interrupt) {
    adsp2105_rig h(interrupt_program(R"(
            IMASK = 0x20;
            IDLE;
            AX1 = 7;
    done:   JUMP done;)"));
    h.run_to("start");
    const uint64_t before = h.cpu.cycles_done();
    h.run_cycles(10000);
    EXPECT_TRUE(h.cpu.idle());
    EXPECT_EQ(h.cpu.cycles_done(), before + 10000);
    EXPECT_EQ(h.cpu.pc(), h.address_of("done") - 1);
    h.run_cycles(500);
    EXPECT_EQ(h.cpu.pc(), h.address_of("done") - 1);
    pulse(h, 2);
    h.run_cycles(20);
    EXPECT_FALSE(h.cpu.idle());
    EXPECT_EQ(logged(h), (std::vector<uint16_t>{2}));
    EXPECT_EQ(h.reg(AX1), 7);
}
