// MAC: multiply, accumulate and subtract in the four sign modes, fractional against
// integer placement, unbiased rounding at the halfway point, MV, saturation and the MF
// destination.
#include "harness.h"

using namespace adsp2105;

namespace {

struct mac_case {
    const char* operation;
    uint16_t x, y;
    uint64_t mr_before;  // 40 bits
    bool integer_mode;
    uint64_t mr_after;  // 40 bits
    bool mv;
};

const mac_case mac_cases[] = {
    {"MR = MX0 * MY0 (SS)", 0x4000, 0x4000, 0, false, 0x0020000000, false},  // 0.5 x 0.5 = 0.25
    {"MR = MX0 * MY0 (SS)", 0x4000, 0x4000, 0, true, 0x0010000000, false},
    {"MR = MX0 * MY0 (SS)", 0xFFFF, 0x0002, 0, false, 0xFFFFFFFFFC, false},
    {"MR = MX0 * MY0 (SU)", 0xFFFF, 0xFFFF, 0, true, 0xFFFFFF0001, false},  // -1 x 65535
    {"MR = MX0 * MY0 (US)", 0xFFFF, 0xFFFF, 0, true, 0xFFFFFF0001, false},  // 65535 x -1
    {"MR = MX0 * MY0 (UU)", 0xFFFF, 0xFFFF, 0, true, 0x00FFFE0001, true},
    {"MR = MX0 * MY0 (UU)", 0xFFFF, 0xFFFF, 0, false, 0x01FFFC0002, true},
    {"MR = MX0 * MY0 (SS)", 0x8000, 0x8000, 0, false, 0x0080000000, true},  // -1 x -1 = +1 overflows 1.31
    {"MR = MR + MX0 * MY0 (SS)", 0x0002, 0x0003, 0x0000000100, true, 0x0000000106, false},
    {"MR = MR - MX0 * MY0 (SS)", 0x0002, 0x0003, 0x0000000100, true, 0x00000000FA, false},
    {"MR = MR + MX0 * MY0 (UU)", 0x0001, 0x0001, 0x007FFFFFFF, true, 0x0080000000, true},
    {"MR = MR - MX0 * MY0 (SS)", 0x0001, 0x0001, 0xFF80000000, true, 0xFF7FFFFFFF, true},
    {"MR = MR + MX0 * MY0 (SS)", 0x0001, 0x0001, 0x7FFFFFFFFF, true, 0x8000000000, true},  // wraps at 40 bits
    // Rounding: halfway rounds to the even upper word, anything else to the nearest.
    {"MR = MR (RND)", 0, 0, 0x0012348000, false, 0x0012340000, false},
    {"MR = MR (RND)", 0, 0, 0x0012358000, false, 0x0012360000, false},
    {"MR = MR (RND)", 0, 0, 0x0012348001, false, 0x0012350001, false},
    {"MR = MR (RND)", 0, 0, 0x0012347FFF, false, 0x001234FFFF, false},
    {"MR = MR (RND)", 0, 0, 0xFFFFFF8000, false, 0x0000000000, false},
    {"MR = MX0 * MY0 (RND)", 0x4000, 0x0001, 0, false, 0x0000000000, false},  // 0x8000: halfway to 0
    {"MR = MR + MX0 * MY0 (RND)", 0x0001, 0x4000, 0x0000010000, true, 0x000001C000, false},
    {"MR = 0", 0x1234, 0x5678, 0x1234567890, false, 0, false},
};

}  // namespace

TEST(adsp2105_mac, modes_rounding_and_overflow) {
    for (const mac_case& c : mac_cases) {
        SCOPED_TRACE(string_format("%s X=%04X Y=%04X MR=%010llX %s", c.operation, c.x, c.y,
                                   (unsigned long long)c.mr_before, c.integer_mode ? "integer" : "fractional"));
        adsp2105_rig h(string_format(R"(
                MR1 = %u; MR2 = %u; MR0 = %u;
                MX0 = %u; MY0 = %u;
                %s
                %s;
            done: JUMP done;)",
                                     unsigned(c.mr_before >> 16 & 0xFFFF), unsigned(c.mr_before >> 32 & 0xFF),
                                     unsigned(c.mr_before & 0xFFFF), c.x, c.y, c.integer_mode ? "ENA M_MODE;" : "",
                                     c.operation));
        h.run_to();
        const uint64_t mr = uint64_t(h.reg(MR2) & 0xFF) << 32 | uint64_t(h.reg(MR1)) << 16 | h.reg(MR0);
        EXPECT_EQ(mr, c.mr_after) << h.describe();
        EXPECT_EQ(int16_t(h.reg(MR2)), int8_t(h.reg(MR2))) << "MR2 reads sign-extended";
        EXPECT_EQ((h.regs().astat & astat::mv) != 0, c.mv);
    }
}

// SAT MR clamps an overflowed accumulator to the largest 32-bit value of its true sign and
// leaves a valid one alone; MF takes bits 31-16 of a result without touching MR or MV;
// loading MR1 sign-extends into MR2.
TEST(adsp2105_mac, saturation_feedback_and_mr1_extension) {
    adsp2105_rig h(R"(
            ENA M_MODE;
            MR1 = 0x7FFF; MR0 = 0xFFFF; MX0 = 1; MY0 = 1;
            MR = MR + MX0 * MY0 (SS);
            IF MV SAT MR;
            DM(0x200) = MR2; DM(0x201) = MR1; DM(0x202) = MR0;
            MR1 = 0x8000; MR0 = 0;
            DM(0x203) = MR2;
            MR = MR - MX0 * MY0 (SS);
            IF MV SAT MR;
            DM(0x204) = MR2; DM(0x205) = MR1; DM(0x206) = MR0;
            MR1 = 0x1234; MR0 = 0x5678;
            MR = MR + MX0 * MY0 (SS);
            IF MV SAT MR;                        { no overflow: unchanged }
            DM(0x207) = MR1; DM(0x208) = MR0;
            DIS M_MODE;
            MX1 = 0x4000; MY1 = 0x2000;
            MF = MX1 * MY1 (RND);                 { 0.5 x 0.25 }
            MR = MR + MX0 * MF (SS);              { MF feeds back as Y }
        done: JUMP done;)");
    h.run_to();
    EXPECT_EQ(h.dm(0x200), 0x0000);
    EXPECT_EQ(h.dm(0x201), 0x7FFF);
    EXPECT_EQ(h.dm(0x202), 0xFFFF);
    EXPECT_EQ(h.dm(0x203), 0xFFFF);
    EXPECT_EQ(h.dm(0x204), 0xFFFF);
    EXPECT_EQ(h.dm(0x205), 0x8000);
    EXPECT_EQ(h.dm(0x206), 0x0000);
    EXPECT_EQ(h.dm(0x207), 0x1234);
    EXPECT_EQ(h.dm(0x208), 0x5679);
    EXPECT_EQ(h.reg(MF), 0x1000);
    // 0x12345679 + (1 x 0x1000) << 1
    EXPECT_EQ(h.reg(MR1), 0x1234);
    EXPECT_EQ(h.reg(MR0), 0x5679 + 0x2000);
}
