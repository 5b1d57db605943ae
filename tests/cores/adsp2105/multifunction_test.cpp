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
