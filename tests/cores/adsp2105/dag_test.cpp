// Data address generators: post-modify, circular buffers wrapping at L for positive and
// negative steps (the base taken when I is loaded), bit-reversed DAG1 addresses, MODIFY,
// and the board's access to the address registers.
#include "harness.h"

using namespace adsp2105;

namespace {

// Logs I0 for eight accesses with the given length and step, starting at `start`.
std::vector<uint16_t> circular_walk(uint16_t start, uint16_t length, int16_t step) {
    adsp2105_rig h(string_format(R"(
            L0 = %u; I0 = %u; M0 = %d;
            I4 = 0x300; M4 = 1;
            CNTR = 8; DO walk UNTIL CE;
                AX0 = I0;
                DM(I4, M4) = AX0;
    walk:       AY0 = DM(I0, M0);
        done: JUMP done;)",
                                 length, start, step));
    h.run_to();
    std::vector<uint16_t> log;
    for (int k = 0; k < 8; ++k) log.push_back(h.dm(uint32_t(0x300 + k)));
    return log;
}

}  // namespace

TEST(adsp2105_dag, circular_buffers_wrap_at_length) {
    EXPECT_EQ(circular_walk(0x100, 5, 2), (std::vector<uint16_t>{0x100, 0x102, 0x104, 0x101, 0x103, 0x100, 0x102, 0x104}));
    EXPECT_EQ(circular_walk(0x104, 5, -2), (std::vector<uint16_t>{0x104, 0x102, 0x100, 0x103, 0x101, 0x104, 0x102, 0x100}));
    // A buffer that does not start on its power-of-two boundary: I = 0x10A with L = 6 has
    // its base at 0x108.
    EXPECT_EQ(circular_walk(0x10A, 6, 3), (std::vector<uint16_t>{0x10A, 0x10D, 0x10A, 0x10D, 0x10A, 0x10D, 0x10A, 0x10D}));
    EXPECT_EQ(circular_walk(0x10A, 6, 1), (std::vector<uint16_t>{0x10A, 0x10B, 0x10C, 0x10D, 0x108, 0x109, 0x10A, 0x10B}));
    // Linear: L = 0, and the 14-bit address wraps.
    EXPECT_EQ(circular_walk(0x3FFE, 0, 1), (std::vector<uint16_t>{0x3FFE, 0x3FFF, 0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005}));
}

TEST(adsp2105_dag, bit_reverse_modify_and_board_access) {
    adsp2105_rig h(R"(
            ENA BIT_REV;
            I0 = 1; M0 = 1; I4 = 0x200; M4 = 1;
            AX0 = 0x1111; DM(I0, M0) = AX0;       { 1 reversed over 14 bits: 0x2000 }
            AX0 = 0x2222; DM(I0, M0) = AX0;       { 2: 0x1000 }
            AX0 = 0x3333; DM(I0, M0) = AX0;       { 3: 0x3000 }
            AX0 = 0x4444; DM(I4, M4) = AX0;       { DAG2 is never reversed }
            DIS BIT_REV;
            M1 = -3; I1 = 0x50;
            MODIFY (I1, M1);
            AX1 = I1; DM(0x201) = AX1;
            M5 = 4; L5 = 8; I5 = 0x106;
            MODIFY (I5, M5);
            AX1 = I5; DM(0x202) = AX1;
            AX1 = M1; DM(0x203) = AX1;
        done: JUMP done;)");
    h.run_to();
    EXPECT_EQ(h.dm(0x2000), 0x1111);
    EXPECT_EQ(h.dm(0x1000), 0x2222);
    EXPECT_EQ(h.dm(0x3000), 0x3333);
    EXPECT_EQ(h.dm(0x200), 0x4444);
    EXPECT_EQ(h.dm(0x201), 0x4D);
    EXPECT_EQ(h.dm(0x202), 0x102);
    EXPECT_EQ(h.dm(0x203), 0xFFFD) << "M registers read back sign-extended";

    // The board reads the registers and sets an index register as a program load does.
    EXPECT_EQ(h.cpu.length_register(5), 8);
    EXPECT_EQ(h.cpu.modify_register(1), 0x3FFD);
    EXPECT_EQ(h.cpu.circular_base(5), 0x100);
    h.cpu.set_index_register(5, 0x1234);
    EXPECT_EQ(h.cpu.index_register(5), 0x1234);
    EXPECT_EQ(h.cpu.circular_base(5), 0x1230);
    h.cpu.set_index_register(5, 0xFFFF);
    EXPECT_EQ(h.cpu.index_register(5), 0x3FFF);
}
