// Arithmetic, logic, shifts, multiply and divide: each case is a short program that loads
// A0, A1 and the status flags, runs the instruction(s) under test and reads ST back.
#include "rig.h"

#include <cinttypes>

namespace {

struct alu_case {
    const char* code;       // uses A0 (source) and A1 (destination)
    uint32_t a0, a1;
    const char* flags_in;   // N C Z V letters set before the code runs
    uint32_t expect_a1;
    const char* flags_out;
};

void run_cases(const std::vector<alu_case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " with A0=" + std::to_string(c.a0) + " A1=" + std::to_string(c.a1));
        tms34010_rig rig;
        char source[512];
        snprintf(source, sizeof source,
                 "  movi %" PRIu32 ", a0\n  movi %" PRIu32 ", a1\n  movi %" PRIu32 ", a3\n  putst a3\n"
                 "  %s\n  getst a2\ndone: jruc done\n",
                 c.a0, c.a1, flags_of(c.flags_in) | 0x10, c.code);
        rig.load(source);
        rig.run_to("done");
        EXPECT_EQ(rig.a(1), c.expect_a1);
        EXPECT_EQ(rig.a(2) & 0xF0000000u, flags_of(c.flags_out)) << rig.dump();
    }
}

TEST(Tms34010Alu, AddSubtractCompareAndNegate) {
    run_cases({
        {"add a0, a1", 1, 0x7FFFFFFF, "", 0x80000000, "NV"},
        {"add a0, a1", 1, 0xFFFFFFFF, "", 0, "CZ"},
        {"add a0, a1", 0x80000000, 0x80000000, "", 0, "CZV"},
        {"addc a0, a1", 2, 1, "C", 4, ""},
        {"addc a0, a1", 0xFFFFFFFF, 0, "C", 0, "CZ"},
        {"sub a0, a1", 7, 5, "", 0xFFFFFFFE, "NC"},
        {"sub a0, a1", 1, 0x80000000, "", 0x7FFFFFFF, "V"},
        {"subb a0, a1", 3, 10, "C", 6, ""},
        {"subb a0, a1", 0, 0, "C", 0xFFFFFFFF, "NC"},
        {"cmp a0, a1", 7, 7, "NCV", 7, "Z"},
        {"cmp a0, a1", 0xFFFFFFFF, 1, "", 1, "C"},  // unsigned 1 < 0xFFFFFFFF: borrow
        {"cmp a0, a1", 1, 0x80000000, "C", 0x80000000, "V"},
        {"neg a1", 0, 0x80000000, "", 0x80000000, "NCV"},
        {"neg a1", 0, 0, "C", 0, "Z"},
        {"negb a1", 0, 0, "C", 0xFFFFFFFF, "NC"},
        {"abs a1", 0, 0xFFFFFFFB, "", 5, ""},
        {"abs a1", 0, 5, "C", 5, "NC"},  // N from 0 - Rd; C unaffected
        {"abs a1", 0, 0x80000000, "", 0x80000000, "NV"},
        {"addk 32, a1", 0, 0xFFFFFFE0, "", 0, "CZ"},
        {"subk 32, a1", 0, 32, "NV", 0, "Z"},
        {"addk 1, a1", 0, 0x7FFFFFFF, "C", 0x80000000, "NV"},  // no carry in
        {"subk 1, a1", 0, 0x80000000, "", 0x7FFFFFFF, "V"},
        {"dec a1", 0, 0, "", 0xFFFFFFFF, "NC"},
        {"addi -1, a1", 0, 0, "", 0xFFFFFFFF, "N"},
        {"addi 100000, a1", 0, 1, "", 100001, ""},
        {"subi 1, a1", 0, 1, "NC", 0, "Z"},
        {"subi 100000, a1", 0, 0, "", uint32_t(-100000), "NC"},
        {"cmpi 5, a1", 0, 5, "", 5, "Z"},
        {"cmpi 100000, a1", 0, 5, "", 5, "NC"},
        {"cmpi -1, a1", 0, 0, "", 0, "C"},  // 0 - 0xFFFFFFFF borrows
        {"movi 0, a1", 0, 7, "NCV", 0, "CZ"},
        {"move a0, a1", 0x80000000, 0, "V", 0x80000000, "N"},
        {"movk 32, a1", 0, 0, "NCZV", 32, "NCZV"},  // MOVK leaves the flags alone
    });
}

TEST(Tms34010Alu, LogicTouchesOnlyZ) {
    run_cases({
        {"and a0, a1", 0x0F, 0xF0, "NCV", 0, "NCZV"},
        {"andn a0, a1", 0x0F, 0xFF, "", 0xF0, ""},
        {"or a0, a1", 0x80000000, 1, "C", 0x80000001, "C"},
        {"xor a0, a1", 0xFF, 0x0F, "Z", 0xF0, ""},
        {"clr a1", 0, 1234, "N", 0, "NZ"},
        {"not a1", 0, 0xFFFFFFFF, "", 0, "Z"},
        {"andi 0xFF, a1", 0, 0x1234, "", 0x34, ""},
        {"andni 0xFF, a1", 0, 0x1234, "", 0x1200, ""},
        {"ori 0x10000, a1", 0, 1, "", 0x10001, ""},
        {"xori 0xFFFFFFFF, a1", 0, 0xFFFFFFFF, "C", 0, "CZ"},
        {"btst 3, a1", 0, 8, "Z", 8, ""},
        {"btst 2, a1", 0, 8, "", 8, "Z"},
        {"btst a0, a1", 31, 0x80000000, "Z", 0x80000000, ""},
        {"lmo a0, a1", 0x00010000, 0, "Z", 15, ""},
        {"lmo a0, a1", 1, 0, "", 31, ""},
        {"lmo a0, a1", 0, 5, "", 0, "Z"},
    });
}

TEST(Tms34010Alu, SignAndZeroExtensionFollowTheFieldSize) {
    run_cases({
        {"setf 8, 0, 0\n sext a1, 0", 0, 0x1280, "", 0xFFFFFF80, "N"},
        {"setf 8, 0, 1\n sext a1, 1", 0, 0x127F, "", 0x7F, ""},
        {"setf 12, 0, 1\n zext a1, 1", 0, 0xFFFFF000, "N", 0, "NZ"},
        {"setf 32, 0, 0\n sext a1, 0", 0, 0x80000000, "", 0x80000000, "N"},
    });
}

TEST(Tms34010Alu, ShiftsAndRotates) {
    run_cases({
        {"sla 1, a1", 0, 0x40000000, "", 0x80000000, "NV"},
        {"sla 4, a1", 0, 0x10000001, "", 0x00000010, "CV"},
        {"sla 4, a1", 0, 0xF8000001, "", 0x80000010, "NC"},  // sign never changes: no V
        {"sla 0, a1", 0, 0x80000000, "CV", 0x80000000, "N"},
        {"sll 31, a1", 0, 3, "", 0x80000000, "C"},           // SLL leaves N and V
        {"sll 1, a1", 0, 0x80000000, "NV", 0, "NCZV"},
        {"sll 0, a1", 0, 5, "CZ", 5, ""},  // a count of 0: C cleared, Z from the value
        {"sra 1, a1", 0, 0x80000001, "", 0xC0000000, "NC"},
        {"sra 31, a1", 0, 0x40000000, "", 0, "CZ"},
        {"srl 4, a1", 0, 0xF000000F, "N", 0x0F000000, "NC"},
        {"srl 1, a1", 0, 1, "", 0, "CZ"},
        {"rl 4, a1", 0, 0x10000001, "", 0x00000011, "C"},
        {"rl 0, a1", 0, 5, "C", 5, ""},
        // Register counts: five low bits; right shifts take the two's complement.
        {"sla a0, a1", 33, 3, "", 6, ""},
        {"sra a0, a1", uint32_t(-4), 0xFFFFFF00, "", 0xFFFFFFF0, "N"},
        {"srl a0, a1", uint32_t(-8), 0x8000FF00, "", 0x008000FF, ""},
        {"srl a0, a1", 0, 0, "C", 0, "Z"},
        {"rl a0, a1", 16, 0x12345678, "", 0x56781234, ""},
    });
}

TEST(Tms34010Alu, MultiplyDivideAndModuloOnSingleRegisters) {
    run_cases({
        {"mpys a0, a1", uint32_t(-3), 7, "", uint32_t(-21), "N"},
        {"mpyu a0, a1", 2, 0xFFFFFFFF, "", 0xFFFFFFFE, ""},
        {"setf 8, 0, 1\n mpys a0, a1", 0xFF, 3, "", uint32_t(-3), "N"},  // FS1-bit multiplier
        {"setf 8, 0, 1\n mpyu a0, a1", 0x1FF, 3, "", 0x2FD, ""},
        {"divs a0, a1", 2, uint32_t(-7), "", uint32_t(-3), "N"},
        {"divs a0, a1", 0, 9, "", 9, "V"},
        {"divs a0, a1", uint32_t(-1), 0x80000000, "", 0x80000000, "V"},
        {"divu a0, a1", 2, 7, "", 3, ""},
        {"divu a0, a1", 0, 7, "", 7, "V"},
        {"mods a0, a1", 2, uint32_t(-7), "", uint32_t(-1), "N"},
        {"mods a0, a1", 0, 7, "", 7, "V"},
        {"modu a0, a1", 4, 7, "", 3, ""},
        {"modu a0, a1", 7, 14, "", 0, "Z"},
    });
}

// MPYS into the pair A0:A1 (A1 gets the low word): N and Z from all 64 bits, not the low word.
TEST(Tms34010Alu, SignedMultiplyIntoAPairFlagsTheWholeProduct) {
    run_cases({
        {"mpys a1, a0", 0x10000, 0xFFFF8000, "Z", 0x80000000, "N"},   // -2^31
        {"mpys a1, a0", 0x10000, 0x8000, "N", 0x80000000, ""},        // 2^31: low word's sign only
        {"mpys a1, a0", 0x10000, 0x10000, "Z", 0, ""},                // 2^32: low word zero only
        {"mpys a1, a0", 0, 5, "N", 0, "Z"},
        {"mpys a1, a0", uint32_t(-1), uint32_t(-1), "NCZV", 1, "CV"}, // C and V kept
    });
}

// An even destination names a register pair: high word in Rd, low word in Rd+1.
TEST(Tms34010Alu, MultiplyAndDivideUseRegisterPairsForEvenDestinations) {
    tms34010_rig rig;
    rig.load(
        "  movi 0x10000, a0\n  movi 0x30000, a2\n  mpyu a0, a2\n"   // 3 * 2^32
        "  movi -2, a4\n  movi 0x40000000, a6\n  mpys a4, a6\n"     // -2^31
        "  movi 0xFFFFFFFF, b0\n  movi -7, b1\n  movi 2, b2\n  divs b2, b0\n"  // -7 / 2
        "  movi 1, b4\n  movi 0, b5\n  movi 4, b6\n  divu b6, b4\n"           // 2^32 / 4
        "  movi 1, b8\n  movi 0, b9\n  movi 1, b10\n  divu b10, b8\n"         // too big: V
        "  getst a8\n"
        "done: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.a(2), 3u);
    EXPECT_EQ(rig.a(3), 0u);
    EXPECT_EQ(rig.a(6), 0xFFFFFFFFu);
    EXPECT_EQ(rig.a(7), 0x80000000u);
    EXPECT_EQ(rig.b(0), uint32_t(-3));
    EXPECT_EQ(rig.b(1), uint32_t(-1));  // the remainder takes the dividend's sign
    EXPECT_EQ(rig.b(4), 0x40000000u);
    EXPECT_EQ(rig.b(5), 0u);
    EXPECT_EQ(rig.b(8), 1u);  // unchanged on overflow
    EXPECT_EQ(rig.b(9), 0u);
    EXPECT_TRUE(rig.a(8) & flags_of("V"));
}

TEST(Tms34010Alu, XyArithmeticWorksOnBothHalves) {
    run_cases({
        // Y:X. N = X zero, C = Y negative, Z = Y zero, V = X negative.
        {"addxy a0, a1", 0x00010002, 0x00030004, "", 0x00040006, ""},
        {"addxy a0, a1", 0x0001FFFF, 0xFFFF0001, "", 0x00000000, "NZ"},
        {"subxy a0, a1", 0x00050001, 0x00030002, "", 0xFFFE0001, "C"},
        {"subxy a0, a1", 0x00010003, 0x00010002, "", 0x0000FFFF, "ZV"},
        {"cmpxy a0, a1", 0x00020002, 0x00020002, "", 0x00020002, "NZ"},
        {"movx a0, a1", 0x11112222, 0x33334444, "Z", 0x33332222, "Z"},
        {"movy a0, a1", 0x11112222, 0x33334444, "", 0x11114444, ""},
    });
}

}  // namespace
