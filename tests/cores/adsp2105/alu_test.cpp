// ALU: every function's result and flags, the carry input, saturation of AR, the latched
// overflow and the division primitives, each as a small program run on the core.
#include "harness.h"

using namespace adsp2105;

namespace {

struct alu_case {
    const char* operation;
    uint16_t x, y;
    uint8_t astat_before;  // AC set here feeds the "+ C" forms
    uint16_t result;
    uint8_t flags;  // AZ AN AV AC AS after
};

constexpr uint8_t Z = astat::az, N = astat::an, V = astat::av, C = astat::ac, S = astat::as;

const alu_case alu_cases[] = {
    {"AR = AX0 + AY0", 0x7FFF, 0x0001, 0, 0x8000, N | V},
    {"AR = AX0 + AY0", 0xFFFF, 0x0001, 0, 0x0000, Z | C},
    {"AR = AX0 + AY0", 0x8000, 0x8000, 0, 0x0000, Z | V | C},
    {"AR = AX0 + AY0 + C", 0x0001, 0x0001, C, 0x0003, 0},
    {"AR = AX0 + AY0 + C", 0x0001, 0x0001, 0, 0x0002, 0},
    {"AR = AX0 + C", 0xFFFF, 0x1234, C, 0x0000, Z | C},
    {"AR = AX0 - AY0", 0x0005, 0x0007, 0, 0xFFFE, N},
    {"AR = AX0 - AY0", 0x0007, 0x0005, 0, 0x0002, C},
    {"AR = AX0 - AY0", 0x8000, 0x0001, 0, 0x7FFF, V | C},
    {"AR = AX0 - AY0 + C - 1", 0x0005, 0x0003, 0, 0x0001, C},
    {"AR = AX0 - AY0 + C - 1", 0x0005, 0x0003, C, 0x0002, C},
    {"AR = AY0 - AX0", 0x0007, 0x0005, 0, 0xFFFE, N},
    {"AR = AY0 - AX0 + C - 1", 0x0001, 0x0001, 0, 0xFFFF, N},
    {"AR = -AX0", 0x0001, 0x0000, 0, 0xFFFF, N},
    {"AR = -AY0", 0x0000, 0x8000, 0, 0x8000, N | V},
    {"AR = -AY0", 0x0000, 0x0000, 0, 0x0000, Z | C},
    {"AR = AY0 + 1", 0x0000, 0x7FFF, 0, 0x8000, N | V},
    {"AR = AY0 - 1", 0x0000, 0x0000, 0, 0xFFFF, N},
    {"AR = AY0 - 1", 0x0000, 0x8000, 0, 0x7FFF, V | C},
    {"AR = PASS AY0", 0x0000, 0x0000, C | V, 0x0000, Z},
    {"AR = PASS AX0", 0x8001, 0x0000, 0, 0x8001, N},
    {"AR = PASS 1", 0x0000, 0x0000, 0, 0x0001, 0},
    {"AR = PASS -1", 0x0000, 0x0000, 0, 0xFFFF, N},
    {"AR = NOT AX0", 0x00FF, 0x0000, C, 0xFF00, N},
    {"AR = NOT AY0", 0x0000, 0xFFFF, 0, 0x0000, Z},
    {"AR = AX0 AND AY0", 0xF0F0, 0x3C3C, C, 0x3030, 0},
    {"AR = AX0 OR AY0", 0xF0F0, 0x0F0F, 0, 0xFFFF, N},
    {"AR = AX0 XOR AY0", 0x5555, 0x5555, 0, 0x0000, Z},
    {"AR = ABS AX0", 0xFFFB, 0x0000, 0, 0x0005, S},
    {"AR = ABS AX0", 0x0005, 0x0000, S, 0x0005, 0},
    {"AR = ABS AX0", 0x8000, 0x0000, 0, 0x8000, N | V | S},
};

}  // namespace

TEST(adsp2105_alu, results_and_flags) {
    for (const alu_case& c : alu_cases) {
        SCOPED_TRACE(string_format("%s with X=%04X Y=%04X ASTAT=%02X", c.operation, c.x, c.y, c.astat_before));
        adsp2105_rig h(string_format(R"(
                AX0 = %u; AY0 = %u; ASTAT = %u;
                %s;
            done: JUMP done;)",
                                     c.x, c.y, c.astat_before, c.operation));
        h.run_to();
        EXPECT_EQ(h.reg(AR), c.result);
        EXPECT_EQ(h.regs().astat & (Z | N | V | C | S), c.flags);
    }
}

// AF takes a result without touching AR and feeds it back as a Y operand; AS is left alone
// by everything but ABS, and AR_SAT clamps AR (only AR) on overflow towards the true sign.
TEST(adsp2105_alu, feedback_saturation_and_latched_overflow) {
    adsp2105_rig h(R"(
            AX0 = 0x7FFF; AY0 = 1; AR = 0x1111;
            AF = AX0 + AY0;              { AF overflows to 0x8000 }
            AR = ABS AX1;                { AX1 = 0xFFFF: AS set }
            AR = AX0 + AF;               { 0x7FFF + 0x8000 = 0xFFFF, AS kept }
            DM(0x200) = AR; DM(0x201) = ASTAT;
            ENA AR_SAT;
            AR = AX0 + AY0;              { positive overflow: 0x7FFF }
            DM(0x202) = AR;
            AX1 = 0x8000; AY1 = -1;
            AR = AX1 + AY1;              { negative overflow: 0x8000 }
            DM(0x203) = AR;
            AF = AX0 + AY0;              { AF is not saturated }
            AR = PASS AF; DM(0x204) = AR;
            DIS AR_SAT; ENA AV_LATCH;
            AR = AX0 + AY0;              { overflow ... }
            AR = PASS 0;                 { ... stays latched }
            DM(0x205) = ASTAT;
            ASTAT = 0; AR = PASS 0;      { a write of ASTAT clears it }
            DM(0x206) = ASTAT;
        done: JUMP done;)");
    h.regs().r[AX1] = 0xFFFF;
    h.run_to();
    EXPECT_EQ(h.dm(0x200), 0xFFFF);
    EXPECT_EQ(h.dm(0x201) & (S | N), S | N);
    EXPECT_EQ(h.dm(0x202), 0x7FFF);
    EXPECT_EQ(h.dm(0x203), 0x8000);
    EXPECT_EQ(h.dm(0x204), 0x8000);
    EXPECT_EQ(h.dm(0x205) & (V | Z), V | Z);
    EXPECT_EQ(h.dm(0x206) & V, 0);
}

// Division: DIVS then fifteen DIVQ for signed operands, AQ cleared then sixteen DIVQ for
// unsigned ones (divisor below 0x8000: DIVQ decides by sign bits). The dividend is an
// integer shifted left one place, as the manual asks. The steps are non-restoring without
// a correction step, so an inexact negative quotient comes out rounded down.
TEST(adsp2105_alu, division_primitives) {
    const char* const program = R"(
            .const SIGNED = 0x300
            AX0 = DM(0x100); AY1 = DM(0x101); AY0 = DM(0x102);
            AR = DM(SIGNED); AR = PASS AR;
            IF EQ JUMP unsigned;
            DIVS AY1, AX0;
            CNTR = 15; DO s UNTIL CE;
        s:  DIVQ AX0;
            JUMP store;
        unsigned:
            ASTAT = 0; AF = PASS AY1;
            CNTR = 16; DO u UNTIL CE;
        u:  DIVQ AX0;
        store:
            DM(0x200) = AY0;
        done: JUMP done;)";
    struct division {
        bool is_signed;
        int32_t dividend;
        int32_t divisor;
    };
    const division cases[] = {{true, 1000, 7},    {true, 32767, 1},  {true, -1000, 7},  {true, 1000, -7},
                              {true, -700, 7},    {true, 0, 5},      {false, 50000, 3}, {false, 65535, 255},
                              {false, 12345, 1}};
    for (const division& c : cases) {
        SCOPED_TRACE(string_format("%s %d / %d", c.is_signed ? "signed" : "unsigned", c.dividend, c.divisor));
        adsp2105_rig h(program);
        const uint32_t shifted = uint32_t(c.dividend) << 1;
        h.dm(0x100) = uint16_t(c.divisor);
        h.dm(0x101) = uint16_t(shifted >> 16);
        h.dm(0x102) = uint16_t(shifted);
        h.dm(0x300) = c.is_signed;
        h.run_to();
        const int32_t quotient = c.dividend / c.divisor;
        const bool inexact_negative = quotient * c.divisor != c.dividend && (c.dividend < 0) != (c.divisor < 0);
        const int32_t expected = inexact_negative ? quotient - 1 : quotient;
        if (c.is_signed) EXPECT_EQ(int16_t(h.dm(0x200)), expected) << h.describe();
        else EXPECT_EQ(h.dm(0x200), uint16_t(expected)) << h.describe();
    }
}
