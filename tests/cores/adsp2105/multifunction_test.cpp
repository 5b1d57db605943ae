// Multifunction instructions: registers are read at the start of the cycle and written at
// its end, so computations see the old values of registers loaded beside them and memory
// writes store the values from before the computation; program memory data travels in
// bits 23-8 with PX holding bits 7-0.
#include "harness.h"

using namespace adsp2105;

TEST(adsp2105_multifunction, transfers_beside_a_computation) {
    adsp2105_rig h(R"(
            .dm
            .org 0x100
    xs:     .var 0x0010, 0x0020, 0x0030
            .pm
            I0 = xs; M0 = 1; I1 = 0x200; M1 = 1; I4 = ys; M4 = 1; M5 = 0;
            AX0 = 5; AY0 = 3; AR = 0x7777;
            AR = AX0 + AY0, AX0 = DM(I0, M0);       { AR = 5 + 3; AX0 = 0x10 }
            DM(I1, M1) = AR; DM(I1, M1) = AX0;
            AR = AX0 - AY0, DM(I1, M1) = AR;        { stores 8, then AR = 0x0D }
            AR = AR + AY0, AY0 = AR;                { AR = 0x0D + 3; AY0 = 0x0D }
            DM(I1, M1) = AR; DM(I1, M1) = AY0;
            MX0 = 2; MY0 = 3; ENA M_MODE;
            MR = MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4);   { 2 x 3; loads 0x20, 0x1234 }
            DM(I1, M1) = MR0; DM(I1, M1) = MX0; DM(I1, M1) = MY0; SR1 = PX; DM(I1, M1) = SR1;
            AX1 = DM(I0, M0), AY1 = PM(I4, M4);     { no computation }
            DM(I1, M1) = AX1; DM(I1, M1) = AY1; SR1 = PX; DM(I1, M1) = SR1;
            SI = 0x00F0; SE = 4;
            SR = LSHIFT SI (LO), SI = DM(I1, M1);   { reads the next log word (0), skipping it }
            DM(I1, M1) = SR0; DM(I1, M1) = SI;
            PX = 0x5A; AX1 = 0xBEEF;
            AR = PASS AX1, PM(I5, M5) = AX1;
            SR = LSHIFT AR (HI), AX0 = PM(I5, M5);
            DM(I1, M1) = AX0; SR1 = PX; DM(I1, M1) = SR1;
    done:   JUMP done;
    ys:     .var 0x1234AB, 0xFFFFCD
    spare:  .var 0)");
    h.cpu.set_index_register(5, h.address_of("spare"));
    h.run_to();
    const uint16_t expected[] = {8, 0x10, 8, 0x10, 0x0D, 6, 0x20, 0x1234, 0xAB, 0x30, 0xFFFF, 0xCD, 0, 0x0F00, 0, 0xBEEF, 0x5A};
    for (size_t k = 0; k < std::size(expected); ++k) EXPECT_EQ(h.dm(uint32_t(0x200 + k)), expected[k]) << k;
    EXPECT_EQ(h.pm(h.address_of("spare")), 0xBEEF5Au);
}

// A one-instruction counted loop of the dual-read form runs back to back when the core has
// budget; the result must not differ from stepping it instruction by instruction, with an
// interrupt arriving in the middle of the loop.
TEST(adsp2105_multifunction, repeated_single_instruction_loop_matches_stepping) {
    const char* const program = R"(
            .org 0x00
            JUMP start;
            .org 0x04
            AF = AX1 + AF; RTI;
            .org 0x20
    start:  IMASK = 0x20; AX1 = 1; AF = PASS 0;
            I0 = 0x100; M0 = 1; L0 = 5; I4 = coef; M4 = 1; L4 = 3; I1 = 0x200; M1 = 1;
    block:  MR = 0, MX0 = DM(I0, M0), MY0 = PM(I4, M4);
            CNTR = 37;
            DO tap UNTIL CE;
    tap:        MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4);
            DM(I1, M1) = MR1;
            DM(I0, M0) = MR0;
            JUMP block;
    coef:   .var16 0x1234, -0x4321, 0x7FFF)";
    adsp2105_rig stepped(program);
    adsp2105_rig run(program);
    for (int k = 0; k < 5; ++k) stepped.dm(uint32_t(0x100 + k)) = run.dm(uint32_t(0x100 + k)) = uint16_t(0x1111 * (k + 1));
    for (int k = 0; k < 700; ++k) stepped.step();
    run.run_cycles(700);
    stepped.cpu.set_line(2, line_assert);
    run.cpu.set_line(2, line_assert);
    stepped.cpu.set_line(2, line_clear);
    run.cpu.set_line(2, line_clear);
    for (int k = 0; k < 1300; ++k) stepped.step();
    run.run_cycles(1300);
    EXPECT_EQ(run.cpu.cycles_done(), stepped.cpu.cycles_done());
    EXPECT_EQ(run.regs().pc, stepped.regs().pc);
    EXPECT_EQ(run.regs().r, stepped.regs().r);
    EXPECT_EQ(run.regs().i, stepped.regs().i);
    EXPECT_EQ(run.regs().cntr, stepped.regs().cntr);
    EXPECT_EQ(run.regs().sstat, stepped.regs().sstat);
    EXPECT_EQ(run.dbus.memory, stepped.dbus.memory);
    EXPECT_EQ(run.reg(AF), 1) << "the interrupt was served once";
}

// The same comparison over the forms and buffers the repeated loop treats differently: MAC
// kinds, signs, rounding and integer mode (with MR wrapping past 40 bits and MV), operands
// the loop loads or leaves alone, ALU forms, positive and negative steps up to the buffer's
// length, linear DAGs wrapping at the top of memory, and the cases left to the
// instruction's handler (MR as the X operand, an index outside its buffer, bit-reversed
// DAG1, memory behind the bus). The machine runs in short slices that end inside the loop,
// then in long ones that hold whole loops.
TEST(adsp2105_multifunction, repeated_loop_forms_match_stepping) {
    struct loop_case {
        const char* name;
        const char* setup;  // DAGs and modes
        const char* body;   // the loop's one instruction
        int count;
        bool direct;
    };
    const loop_case cases[] = {
        {"SS, both buffers wrap", "L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 7, true},
        {"UU integer, wraps at 40 bits", "ENA M_MODE; L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX1 * MY1 (UU), MX1 = DM(I0, M0), MY1 = PM(I4, M4)", 300, true},
        // 256 products of 0xFFFF x 0xFFFF take MR from 0x01FFFF05 past 2^40 to exactly 5:
        // MV clear only if MR wrapped at 40 bits.
        {"UU integer, lands past 2^40", "ENA M_MODE; MR1 = 0x01FF; MR0 = 0xFF05; MX0 = 0xFFFF; MY0 = 0xFFFF; "
                                        "L0 = 1; I0 = 0x100; M0 = 0; L4 = 1; I4 = coef; M4 = 0;",
         "MR = MR + MX0 * MY0 (UU), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 256, true},
        {"subtract SU, negative steps", "L0 = 5; I0 = 0x104; M0 = -2; L4 = 3; I4 = coef; M4 = -1;",
         "MR = MR - MX0 * MY0 (SU), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 9, true},
        {"rounding", "L0 = 5; I0 = 0x100; M0 = 3; L4 = 3; I4 = coef; M4 = 2;",
         "MR = MR + MX0 * MY0 (RND), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 11, true},
        {"multiply US, steps of the buffer's length", "L0 = 5; I0 = 0x102; M0 = 5; L4 = 3; I4 = coef; M4 = -3;",
         "MR = MX0 * MY0 (US), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 6, true},
        {"operands not loaded", "MX1 = 0x4321; MY1 = 0x0123; L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX1 * MY1 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 8, true},
        {"ALU", "L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "AR = AX0 + AY0, AX0 = DM(I0, M0), AY0 = PM(I4, M4)", 8, true},
        {"no computation, linear DAGs at the top", "L0 = 0; I0 = 0x3FFD; M0 = 1; L4 = 0; I4 = 0x3FFE; M4 = 3;",
         "AX1 = DM(I0, M0), AY1 = PM(I4, M4)", 7, true},
        {"MR as the X operand", "L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MR1 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 7, true},
        {"index outside its buffer", "L0 = 4; I0 = 0x106; L0 = 2; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 7, true},
        {"bit-reversed DAG1", "ENA BIT_REV; L0 = 0; I0 = 0x0100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 7, true},
        {"behind the bus", "L0 = 5; I0 = 0x100; M0 = 1; L4 = 3; I4 = coef; M4 = 1;",
         "MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4)", 7, false},
    };
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = string_format(R"(
                .org 0x00
                JUMP init;
                .org 0x20
        init:   I1 = 0x200; M1 = 1; L1 = 0;
        start:  DIS M_MODE; DIS BIT_REV;
                MX0 = 0x7000; MY0 = 0x6000; AX0 = 0x1111; AY0 = 0x2222; MR1 = 0x0002; MR0 = 0x5555;
                %s
                CNTR = %d;
                DO tap UNTIL CE;
        tap:        %s;
                DM(I1, M1) = MR0; DM(I1, M1) = MR1; DM(I1, M1) = MR2; DM(I1, M1) = AR;
                SI = ASTAT; DM(I1, M1) = SI;
                JUMP start;
        coef:   .var 0xFFFFAB, 0x800012, 0x7FFF34)",
                                                  c.setup, c.count, c.body);
        adsp2105_rig stepped(program, c.direct);
        adsp2105_rig run(program, c.direct);
        const uint16_t samples[] = {0xFFFF, 0x8000, 0x7FFF, 0x1234, 0xFEDC};
        for (uint32_t k = 0; k < std::size(samples); ++k) stepped.dm(0x100 + k) = run.dm(0x100 + k) = samples[k];
        for (int k = 0; k < 2000; ++k) stepped.step();
        for (int k = 0; k < 1000 / 37; ++k) run.run_cycles(37);
        run.run_cycles(1000 % 37);
        run.run_cycles(1000);
        EXPECT_EQ(run.cpu.cycles_done(), stepped.cpu.cycles_done());
        EXPECT_EQ(run.regs().pc, stepped.regs().pc);
        EXPECT_EQ(run.regs().r, stepped.regs().r);
        EXPECT_EQ(run.regs().i, stepped.regs().i);
        EXPECT_EQ(run.regs().cntr, stepped.regs().cntr);
        EXPECT_EQ(run.regs().astat, stepped.regs().astat);
        EXPECT_EQ(run.regs().px, stepped.regs().px);
        EXPECT_EQ(run.regs().sstat, stepped.regs().sstat);
        EXPECT_EQ(run.regs().pc_sp, stepped.regs().pc_sp);
        EXPECT_EQ(run.regs().count_sp, stepped.regs().count_sp);
        EXPECT_EQ(run.dbus.memory, stepped.dbus.memory);
        EXPECT_GT(stepped.regs().i[1], 0x204) << "the loop ended at least twice";
    }
}
