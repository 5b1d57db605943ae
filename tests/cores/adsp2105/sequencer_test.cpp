// Program sequencer: conditions, conditional calls and returns, indirect jumps, nested
// DO UNTIL loops with counted termination, a loop ending on a conditional jump, stack
// status and overflow, the secondary register bank and the flag pins.
#include "harness.h"

using namespace adsp2105;

namespace {
constexpr uint8_t Z = astat::az, N = astat::an, V = astat::av, C = astat::ac, S = astat::as, MV = astat::mv;
}  // namespace

// Every condition, true and false, through a conditional CALL and a conditional RTS.
TEST(adsp2105_sequencer, conditions_on_calls_and_returns) {
    struct condition_case {
        const char* name;
        uint8_t holds, fails;  // an ASTAT for which it holds, one for which it does not
    };
    const condition_case cases[] = {
        {"EQ", Z, 0},     {"NE", 0, Z},          {"GT", 0, Z},  {"GT", N | V, N},  {"LE", N, 0}, {"LE", Z, N | V},
        {"LT", N, N | V}, {"LT", V, 0},          {"GE", 0, N},  {"GE", N | V, V},  {"AV", V, 0}, {"NOT AV", 0, V},
        {"AC", C, 0},     {"NOT AC", 0, C},      {"NEG", S, 0}, {"POS", 0, S},     {"MV", MV, 0}, {"NOT MV", 0, MV},
    };
    for (const condition_case& c : cases) {
        for (const bool holds : {true, false}) {
            SCOPED_TRACE(string_format("%s with ASTAT=%02X", c.name, holds ? c.holds : c.fails));
            adsp2105_rig h(string_format(R"(
                    AX0 = 0; AX1 = 0;
                    ASTAT = %u;
                    IF %s CALL called;
                    CALL returns;
                done: JUMP done;
            called: AX0 = 1;
                    RTS;
            returns:
                    IF %s RTS;
                    AX1 = 1;
                    RTS;)",
                                         holds ? c.holds : c.fails, c.name, c.name));
            h.run_to();
            EXPECT_EQ(h.reg(AX0), holds ? 1 : 0);
            EXPECT_EQ(h.reg(AX1), holds ? 0 : 1);
            EXPECT_EQ(h.regs().sstat, sstat::reset_value) << "every call returned";
        }
    }
}

// IF NOT CE counts CNTR down as it tests it; JUMP (I4) and CALL (I5) go where the index
// registers point.
TEST(adsp2105_sequencer, counter_condition_and_indirect_jumps) {
    adsp2105_rig h(R"(
            AR = 0; AY0 = 1;
            CNTR = 5;
    again:  AR = AR + AY0;
            IF NOT CE JUMP again;
            DM(0x200) = AR;
            I4 = there; I5 = sub;
            JUMP (I4);
            AX0 = 0x0BAD;
    there:  CALL (I5);
        done: JUMP done;
    sub:    AX1 = 0x600D;
            RTS;)");
    h.run_to();
    EXPECT_EQ(h.dm(0x200), 5);
    EXPECT_EQ(h.reg(AX0), 0);
    EXPECT_EQ(h.reg(AX1), 0x600D);
}

// Two counted loops, one inside the other: each CNTR load pushes the count it replaces and
// a loop ending on CE pops it, so the outer count and the sentinel survive.
TEST(adsp2105_sequencer, nested_counted_loops) {
    adsp2105_rig h(R"(
            AR = 0; AF = PASS 0; AY0 = 1; AX0 = 1;
            CNTR = 7;
            CNTR = 3;
            DO outer UNTIL CE;
                CNTR = 4;
                DO inner UNTIL CE;
    inner:          AR = AR + AY0;
    outer:      AF = AX0 + AF;
            AR = PASS AR;
            DM(0x200) = SSTAT;
            AF = PASS AF;
        done: JUMP done;)");
    h.run_to();
    EXPECT_EQ(h.reg(AR), 12);
    EXPECT_EQ(h.reg(AF), 3);
    EXPECT_EQ(h.regs().cntr, 7);
    EXPECT_EQ(h.dm(0x200), sstat::pc_empty | sstat::status_empty | sstat::loop_empty) << "one count left: the 0 before 7";
}

// A loop whose last instruction is a conditional jump: not taken, the loop goes on (and
// ends on its own condition); taken, the jump wins and the loop stays on the stacks.
TEST(adsp2105_sequencer, loop_ending_on_conditional_jump) {
    const char* const program = R"(
            AY0 = 1; AR = DM(0x100);
            CNTR = 10;
            DO last UNTIL CE;
                AR = AR + AY0;
    last:       IF EQ JUMP out;
            AX0 = 1; DM(0x200) = AX0;
        done: JUMP done;
    out:    AX0 = 2; DM(0x200) = AX0;
            DM(0x201) = SSTAT;
            DM(0x202) = CNTR;
            POP PC, POP LOOP, POP CNTR;
            DM(0x203) = SSTAT;
            JUMP done;)";
    {
        adsp2105_rig h(program);
        h.dm(0x100) = uint16_t(-3);  // zero after three passes
        h.run_to();
        EXPECT_EQ(h.dm(0x200), 2);
        EXPECT_EQ(h.reg(AR), 0);
        EXPECT_EQ(h.dm(0x201), sstat::status_empty) << "loop, PC and count stacks hold the loop";
        EXPECT_EQ(h.dm(0x202), 8);
        EXPECT_EQ(h.dm(0x203), sstat::reset_value);
    }
    {
        adsp2105_rig h(program);
        h.dm(0x100) = uint16_t(-30);
        h.run_to();
        EXPECT_EQ(h.dm(0x200), 1);
        EXPECT_EQ(int16_t(h.reg(AR)), -20);
        EXPECT_EQ(h.regs().sstat, sstat::reset_value);
        EXPECT_EQ(h.regs().cntr, 0) << "the count from before the loop";
    }
}

// Pushing past each stack's depth sets its overflow bit, which stays set after the stack
// empties again; the other stacks are unaffected.
TEST(adsp2105_sequencer, stack_overflow_flags) {
    std::string calls;
    for (int k = 0; k < 17; ++k) calls += string_format("CALL c%d; c%d: ", k, k);
    adsp2105_rig h(R"(
            PUSH STS; PUSH STS; PUSH STS; PUSH STS;
            DM(0x200) = SSTAT;
            PUSH STS;
            DM(0x201) = SSTAT;
            POP STS; POP STS; POP STS; POP STS;
            DM(0x202) = SSTAT;
            CNTR = 1; CNTR = 2; CNTR = 3; CNTR = 4; CNTR = 5;
            DM(0x203) = SSTAT;
            DO l1 UNTIL FOREVER; DO l2 UNTIL FOREVER; DO l3 UNTIL FOREVER; DO l4 UNTIL FOREVER;
            DM(0x204) = SSTAT;
            DO l5 UNTIL FOREVER;
            DM(0x205) = SSTAT;
            POP LOOP, POP PC; POP LOOP, POP PC; POP LOOP, POP PC; POP LOOP, POP PC;
            )" + calls + R"(
            DM(0x206) = SSTAT;
        done: JUMP done;
    l1: l2: l3: l4: l5: NOP;)");
    h.run_to();
    EXPECT_EQ(h.dm(0x200), sstat::pc_empty | sstat::count_empty | sstat::loop_empty);
    EXPECT_EQ(h.dm(0x201), sstat::pc_empty | sstat::count_empty | sstat::loop_empty | sstat::status_overflow);
    EXPECT_EQ(h.dm(0x202), sstat::reset_value | sstat::status_overflow);
    EXPECT_EQ(h.dm(0x203), sstat::pc_empty | sstat::status_empty | sstat::loop_empty | sstat::status_overflow |
                               sstat::count_overflow);
    EXPECT_EQ(h.dm(0x204), sstat::status_empty | sstat::status_overflow | sstat::count_overflow);
    EXPECT_EQ(h.dm(0x205), sstat::status_empty | sstat::status_overflow | sstat::count_overflow | sstat::loop_overflow);
    EXPECT_EQ(h.dm(0x206), sstat::status_empty | sstat::loop_empty | sstat::status_overflow | sstat::count_overflow |
                               sstat::loop_overflow | sstat::pc_overflow);
}

// SEC_REG swaps every data register with its secondary twin; MSTAT written directly or
// restored by POP STS swaps the same way.
TEST(adsp2105_sequencer, secondary_register_set) {
    adsp2105_rig h(R"(
            AX0 = 0x1111; MR1 = 0x2222; SI = 0x3333; AY0 = 1; AR = AX0 + AY0; SB = 5;
            PUSH STS;
            ENA SEC_REG;
            AX0 = 0xAAAA; MR1 = 0xBBBB; SI = 0xCCCC; AR = AX0 + AY0; SB = -3;
            DM(0x200) = AX0; DM(0x201) = AR;
            POP STS;
            DM(0x202) = AX0; DM(0x203) = AR; DM(0x204) = MR1; DM(0x205) = SI; DM(0x206) = SB;
            MSTAT = 1;
            DM(0x207) = SI; DM(0x208) = SB;
            DIS SEC_REG;
        done: JUMP done;)");
    h.run_to();
    EXPECT_EQ(h.dm(0x200), 0xAAAA);
    EXPECT_EQ(h.dm(0x201), 0xAAAA) << "AY0 of the secondary set is 0";
    EXPECT_EQ(h.dm(0x202), 0x1111);
    EXPECT_EQ(h.dm(0x203), 0x1112);
    EXPECT_EQ(h.dm(0x204), 0x2222);
    EXPECT_EQ(h.dm(0x205), 0x3333);
    EXPECT_EQ(h.dm(0x206), 5);
    EXPECT_EQ(h.dm(0x207), 0xCCCC);
    EXPECT_EQ(h.dm(0x208), 0xFFFD);
    EXPECT_EQ(h.reg(AX0), 0x1111);
}

// TOGGLE/SET/RESET of the flag outputs, conditionally; jumps on the flag input.
TEST(adsp2105_sequencer, flag_pins) {
    adsp2105_rig h(R"(
            SET FLAG_OUT, SET FL1;
            TOGGLE FL0, RESET FL1;
            ASTAT = 0;
            IF EQ SET FL2;
            IF FLAG_IN JUMP high;
            AX0 = 1;
            IF NOT FLAG_IN CALL low;
        done: JUMP done;
    high:   AX0 = 2; JUMP done;
    low:    AX1 = 3; RTS;)");
    h.run_to();
    EXPECT_EQ(h.cpu.flags_out(), 0x3);  // FLAG_OUT and FL0
    EXPECT_EQ(h.reg(AX0), 1);
    EXPECT_EQ(h.reg(AX1), 3);

    adsp2105_rig set(R"(
            IF FLAG_IN JUMP high;
        done: JUMP done;
    high:   AX0 = 2; JUMP done;)");
    set.cpu.set_flag_in(true);
    set.run_to();
    EXPECT_EQ(set.reg(AX0), 2);
}
