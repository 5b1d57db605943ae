// Cycle counts of single instructions: the program runs up to the label "test" and the
// instruction there is executed on its own with a budget of one cycle, so the cycles used
// are exactly its own.
#include "rig.h"

namespace {

struct cycle_case {
    const char* instruction;
    uint64_t cycles;
};

// A0 = 3, A1 = an aligned data word, A3 odd destination, A4 loop count, Z clear.
constexpr const char* prelude =
    "  movi 0x100000, sp\n  setf 16, 0, 0\n  setf 32, 0, 1\n"
    "  movk 3, a0\n  movi data, a1\n  movk 7, a2\n  movk 9, a3\n  movk 5, a4\n  movi test, a5\n  movk 1, a6\n";

TEST(Tms34010Cycles, InstructionTable) {
    const cycle_case cases[] = {
        {"add a0, a2", 1},          {"nop", 1},                  {"movk 5, a0", 1},
        {"movi 5, a0", 2},          {"movi 100000, a0", 3},      {"addi 5, a0", 2},
        {"ori 5, a0", 3},           {"sext a0, 0", 3},           {"setf 5, 0, 1", 2},
        {"dint", 3},                {"eint", 3},                 {"getst a0", 1},
        {"mpys a0, a3", 20},        {"mpyu a0, a3", 21},         {"divs a0, a3", 39},
        {"divs a0, a2", 40},        {"divu a0, a3", 37},         {"mods a0, a3", 40},
        {"modu a0, a3", 35},        {"jruc test", 2},            {"jreq test", 1},
        {"jauc test", 4},           {"jaeq test", 3},            {"jruc far", 3},
        {"jreq far", 2},            {"dsjs a4, test", 2},        {"dsjs a6, next", 3},
        {"dsj a4, test", 3},        {"dsj a6, next", 2},         {"move a0, *a1, 0", 1},
        {"move *a1, a0, 0", 3},     {"move a0, *a1, 1", 3},      {"move *a1, a0, 1", 5},
        {"move *a1+, *a1+, 0", 4},  {"move a0, *a1(16), 0", 3},  {"move @data, a0, 0", 5},
        {"movb *a1, a0", 3},        {"movb a0, *a1", 1},         {"call a5", 3},
        {"calla test", 4},          {"callr test", 4},           {"rets", 7},
        {"reti", 11},               {"trap 3", 16},              {"mmtm sp, a0, a1", 10},
        {"mmfm sp, a0, a1", 11},    {"pushst", 2},               {"popst", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        tms34010_rig rig;
        rig.load(std::string(prelude) + "test: " + c.instruction +
                 "\nnext: nop\ndone: jruc done\ndata: .word 0x1234, 0x5678\n  .org 0x30000\nfar: nop\n");
        rig.step_to("test");
        EXPECT_EQ(rig.step(), c.cycles);
    }
}

TEST(Tms34010Cycles, MisalignedAndMultiWordFieldsCostMore) {
    const cycle_case cases[] = {
        {"move *a1, a0, 0", 3},             // one word
        {"addk 8, a1\n test2: move *a1, a0, 0", 5},   // straddles two words
        {"addk 8, a1\n test2: move *a1, a0, 1", 7},   // 32 bits over three words
        {"addk 8, a1\n test2: move a0, *a1, 1", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        tms34010_rig rig;
        std::string code = c.instruction;
        bool two = code.find("test2") != std::string::npos;
        rig.load(std::string(prelude) + "test: " + code + "\ndone: jruc done\ndata: .word 0, 0, 0\n");
        rig.step_to(two ? "test2" : "test");
        EXPECT_EQ(rig.step(), c.cycles);
    }
}

// Fifty MHz input clock, one cycle per eight clocks: 1 ms is 6250 cycles.
TEST(Tms34010Cycles, ClockConversion) {
    tms34010_rig rig;
    rig.load("loop: jruc loop\n");
    rig.machine.run_until(emu_time{0, 1'000'000'000'000'000});
    EXPECT_GE(rig.cpu.cycles_done(), 6250u);
    EXPECT_LE(rig.cpu.cycles_done(), 6251u);
    EXPECT_EQ(rig.cpu.clocks_to_cycles(9), 2u);
    EXPECT_EQ(rig.cpu.cycles_to_clocks(2), 16u);
}

}  // namespace
