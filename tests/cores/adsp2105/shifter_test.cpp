// Shifter: logical and arithmetic shifts by SE and by a constant, HI/LO placement, OR-ing,
// and the exponent instructions normalising single words, a double word and a block.
#include "harness.h"

using namespace adsp2105;

namespace {

struct shift_case {
    const char* operation;
    uint16_t si;
    int8_t se;
    uint32_t sr_before;
    uint32_t sr_after;
};

const shift_case shift_cases[] = {
    {"SR = LSHIFT SI (HI)", 0x1234, 0, 0, 0x12340000},
    {"SR = LSHIFT SI (HI)", 0x1234, 4, 0, 0x23400000},
    {"SR = LSHIFT SI (HI)", 0x1234, -4, 0, 0x01234000},
    {"SR = LSHIFT SI (LO)", 0x1234, -4, 0, 0x00000123},
    {"SR = LSHIFT SI (HI)", 0x1234, 32, 0, 0x00000000},
    {"SR = LSHIFT SI (LO)", 0x8000, -40, 0, 0x00000000},
    {"SR = ASHIFT SI (HI)", 0x8000, -4, 0, 0xF8000000},
    {"SR = ASHIFT SI (LO)", 0x8000, 0, 0, 0xFFFF8000},
    {"SR = ASHIFT SI (LO)", 0x8000, -40, 0, 0xFFFFFFFF},
    {"SR = ASHIFT SI (LO)", 0x4000, 1, 0, 0x00008000},
    {"SR = SR OR LSHIFT SI (LO)", 0x5678, 0, 0x12340000, 0x12345678},
    {"SR = SR OR ASHIFT SI (HI)", 0x0001, -1, 0x00001111, 0x00009111},
    {"SR = LSHIFT SI BY 8 (LO)", 0x1234, 0, 0, 0x00123400},
    {"SR = ASHIFT SI BY -1 (HI)", 0x8000, 0, 0, 0xC0000000},
    {"SR = SR OR LSHIFT SI BY -16 (HI)", 0xABCD, 0, 0xFFFF0000, 0xFFFFABCD},
    {"SR = NORM SI (HI)", 0x0123, -7, 0, 0x91800000},
    {"SR = NORM SI (LO)", 0x0123, -4, 0, 0x00001230},
};

}  // namespace

TEST(adsp2105_shifter, shifts) {
    for (const shift_case& c : shift_cases) {
        SCOPED_TRACE(string_format("%s SI=%04X SE=%d SR=%08X", c.operation, c.si, c.se, c.sr_before));
        adsp2105_rig h(string_format(R"(
                SI = %u; SE = %d; SR1 = %u; SR0 = %u;
                %s;
            done: JUMP done;)",
                                     c.si, c.se, c.sr_before >> 16, c.sr_before & 0xFFFF, c.operation));
        h.run_to();
        EXPECT_EQ(uint32_t(h.reg(SR1)) << 16 | h.reg(SR0), c.sr_after) << h.describe();
    }
}

// EXP finds the redundant sign bits (SE = -count) and NORM removes them; EXP (LO) carries
// a double word's exponent on into its low word; EXP (HIX) and NORM undo an ALU overflow;
// EXPADJ keeps the largest exponent of a block in SB, by which the block is then scaled.
TEST(adsp2105_shifter, exponents_and_block_normalisation) {
    adsp2105_rig h(R"(
            .dm
            .org 0x100
    block:  .var 0x0100, 0xFF00, 0x0030, 0xFFF0
            .pm
            SI = 0x0123;
            SE = EXP SI (HI);
            DM(0x200) = SE;
            SR = NORM SI (HI);
            DM(0x201) = SR1;
            { double word 0xFFFFF123 }
            AX0 = 0xFFFF; AX1 = 0xF123;
            SI = AX0; SE = EXP SI (HI);
            SI = AX1; SE = EXP SI (LO);
            DM(0x202) = SE;
            SI = AX0; SR = NORM SI (HI);
            SI = AX1; SR = SR OR NORM SI (LO);
            DM(0x203) = SR1; DM(0x204) = SR0;
            { an overflowed sum: 0x7FFF + 1 }
            AX0 = 0x7FFF; AY0 = 1; AR = AX0 + AY0;
            SE = EXP AR (HIX);
            DM(0x205) = SE;
            SR = NORM AR (HI);
            DM(0x206) = SR1;
            { block exponent }
            SB = -16;
            I0 = block; M0 = 1; L0 = 0;
            CNTR = 4; DO scan UNTIL CE;
                SI = DM(I0, M0);
    scan:       SB = EXPADJ SI;
            DM(0x207) = SB;
            SE = SB;
            I0 = block; I1 = 0x210; M0 = 1;
            CNTR = 4; DO scale UNTIL CE;
                SI = DM(I0, M0);
                SR = NORM SI (LO);
    scale:      DM(I1, M0) = SR0;
        done: JUMP done;)");
    h.run_to();
    EXPECT_EQ(int16_t(h.dm(0x200)), -6);
    EXPECT_EQ(h.dm(0x201), 0x48C0);
    EXPECT_EQ(int16_t(h.dm(0x202)), -19);
    EXPECT_EQ(h.dm(0x203), 0x8918);
    EXPECT_EQ(h.dm(0x204), 0x0000);
    EXPECT_EQ(int16_t(h.dm(0x205)), 1);
    EXPECT_EQ(h.dm(0x206), 0x4000);
    EXPECT_EQ(int16_t(h.dm(0x207)), -6);
    const uint16_t scaled[4] = {0x4000, 0xC000, 0x0C00, 0xFC00};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.dm(uint32_t(0x210 + k)), scaled[k]) << k;
}
