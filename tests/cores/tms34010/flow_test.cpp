// Program flow: calls and returns with the stack, register lists, status moves, jumps on
// every condition after a compare, and the decrement-and-jump loops.
#include "rig.h"

#include <cinttypes>

namespace {

constexpr const char* stack_setup = "  movi 0x100000, sp\n  setf 32, 0, 1\n";

TEST(Tms34010Flow, CallsAndReturnsThroughTheStack) {
    tms34010_rig rig;
    rig.load(std::string(stack_setup) +
             "  clr a0\n"
             "  movi sub1, a1\n  call a1\n"
             "back1: calla sub2\n"
             "back2: callr sub3\n"
             "  movi 0x7777, a2\n  move a2, -*sp, 0\n  move a2, -*sp, 0\n"  // two argument words
             "  callr sub4\n"
             "done: jruc done\n"
             "sub1: addk 1, a0\n  move *sp, a5, 1\n  rets\n"
             "sub2: addi 10, a0\n  move *sp, a6, 1\n  rets\n"
             "sub3: addi 100, a0\n  rets\n"
             "sub4: addi 1000, a0\n  rets 2\n");
    rig.run_to("done");
    EXPECT_EQ(rig.a(0), 1111u);
    EXPECT_EQ(rig.a(5), rig.label("back1"));  // the return address is the next instruction
    EXPECT_EQ(rig.a(6), rig.label("back2"));
    EXPECT_EQ(rig.sp(), 0x100000u);  // RETS 2 dropped the two argument words
}

// MMTM stores R0 first with pre-decrement, so the lowest address holds the last register;
// MMFM reads them back in that order.
TEST(Tms34010Flow, RegisterListsKeepTheirMemoryOrder) {
    tms34010_rig rig;
    rig.load(std::string(stack_setup) +
             "  movk 1, a0\n  movk 2, a1\n  movk 3, a2\n  movk 14, a14\n"
             "  movi 0x80000, b9\n  movk 7, b3\n  movk 8, b12\n"
             "  mmtm sp, a0, a1, a2, a14\n"
             "  mmtm b9, b3, b12\n"
             "  move sp, a9\n"
             "  clr a0\n  clr a1\n  clr a2\n  clr a14\n  clr b3\n  clr b12\n"
             "  mmfm sp, a0, a1, a2, a14\n"
             "  mmfm b9, b3, b12\n"
             "done: jruc done\n");
    rig.run_to("done");
    uint32_t low = 0x100000 - 4 * 32;
    EXPECT_EQ(rig.a(9), low);
    EXPECT_EQ(rig.peek_long(low), 14u);
    EXPECT_EQ(rig.peek_long(low + 32), 3u);
    EXPECT_EQ(rig.peek_long(low + 64), 2u);
    EXPECT_EQ(rig.peek_long(low + 96), 1u);
    EXPECT_EQ(rig.peek_long(0x80000 - 64), 8u);
    EXPECT_EQ(rig.sp(), 0x100000u);
    EXPECT_EQ(rig.b(9), 0x80000u);
    EXPECT_EQ((std::vector<uint32_t>{rig.a(0), rig.a(1), rig.a(2), rig.a(14), rig.b(3), rig.b(12)}),
              (std::vector<uint32_t>{1, 2, 3, 14, 7, 8}));
}

// A register block in one direct page moves at once; blocks elsewhere, across a page's end or
// at an odd bit address, and lists holding their own pointer, go register by register. Both
// ways must leave the same memory, registers and cycle count as the bus alone. A trap and its
// RETI move the PC and ST through the stack at the same places.
TEST(Tms34010Flow, RegisterListsMoveAlikeThroughDirectPagesAndTheBus) {
    struct list_case {
        const char* pointer;
        uint32_t address;
        const char* list;
    };
    const list_case cases[] = {
        {"sp", 0x80000, "a0, a1, a2, a14"},
        {"b9", 0x80000, "b0, b1, b2, b3, b4, b5, b6, b7, b8, b10, b11, b12, b13, b14, sp"},
        {"a3", 0x100000, "a0, a1, a2"},                 // ends at the first page's end
        {"a3", 0x100000 + 32, "a0, a1, a2"},            // across it
        {"a3", 0x80000 + 8, "a0, a1, a2"},              // at an odd bit address
        {"sp", 0x80000, "a0, a5, sp"},                  // the pointer in the list
        {"a5", 0x80000, "a0, a5, a9"},
        {"a3", 0xFFFF8000u, "a0, a1, a2"},              // memory outside the direct pages
        {"a3", 0x80000, "a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, sp"},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " " + std::to_string(c.address) + ": " + c.list);
        std::string source = "  setf 32, 0, 1\n";
        for (int n = 0; n < 15; ++n)
            for (char file : {'a', 'b'})
                source += "  movi " + std::to_string(0x10001 * (n + 1) + (file == 'b' ? 0x800000 : 0)) + ", " +
                          file + std::to_string(n) + "\n";
        source += "  movi " + std::to_string(c.address) + ", " + c.pointer + "\n";
        source += std::string("  mmtm ") + c.pointer + ", " + c.list + "\n";
        source += "  move " + std::string(c.pointer) + ", a0\n  move a0, b0\n";  // the lowered pointer
        for (int n = 1; n < 15; ++n) source += "  movk " + std::to_string(n) + ", a" + std::to_string(n) + "\n";
        source += std::string("  mmfm ") + c.pointer + ", " + c.list + "\n";
        source += "  movi " + std::to_string(c.address) + ", sp\n  trap 5\ndone: jruc done\nhandler: reti\n";
        tms34010_rig direct, bus;
        for (tms34010_rig* rig : {&direct, &bus}) {
            rig->load(source);
            rig->set_vector(5, rig->label("handler"));
        }
        ASSERT_TRUE(direct.cpu.set_direct_window(0, uint32_t(direct.bus.low.size()), direct.bus.low.data(),
                                                 direct.bus.low.data()));
        for (tms34010_rig* rig : {&direct, &bus}) rig->run_to("done");
        EXPECT_EQ(direct.cpu.state().r, bus.cpu.state().r);
        EXPECT_EQ(direct.cpu.cycles_done(), bus.cpu.cycles_done());
        EXPECT_EQ(direct.bus.low, bus.bus.low);
        EXPECT_EQ(direct.bus.top, bus.bus.top);
    }
}

TEST(Tms34010Flow, StatusFieldsAndProgramCounterMoves) {
    tms34010_rig rig;
    rig.load(std::string(stack_setup) +
             "  movi 0xD0000010, a0\n  putst a0\n"
             "  pushst\n"
             "  movk 16, a1\n  putst a1\n"
             "  popst\n  getst a2\n"                  // restored
             "  setf 5, 1, 0\n  setf 20, 0, 1\n  getst a3\n"
             "  movi 0x3F, a4\n  exgf a4, 1\n  getst a10\n"
             "  getpc a5\n"
             "here: movi there, a6\n  jump a6\n"
             "  movk 9, a7\n"                         // skipped
             "there: movi back, a8\n  exgpc a8\n"
             "after: jruc done\n"
             "back: jump a8\n"
             "done: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.a(2), 0xD0000010u);
    EXPECT_EQ(rig.a(3) & 0xFFF, (20u << 6) | (1u << 5) | 5u);
    EXPECT_EQ(rig.a(4), 20u);                       // old FS1, FE1 = 0
    EXPECT_EQ((rig.a(10) >> 6) & 0x3F, 0x3Fu);      // new FS1 = 31, FE1 = 1
    EXPECT_EQ(rig.a(5), rig.label("here"));
    EXPECT_EQ(rig.a(7), 0u);
    EXPECT_EQ(rig.a(8), rig.label("after"));
}

struct branch_case {
    uint32_t a0, a1;   // CMP A0, A1 computes A1 - A0
    const char* condition;
    bool taken;
};

const branch_case branch_cases[] = {
    {1, 2, "gt", true},   {1, 2, "ge", true},   {1, 2, "lt", false},  {1, 2, "le", false},
    {1, 2, "hi", true},   {1, 2, "ls", false},  {1, 2, "lo", false},  {1, 2, "hs", true},
    {1, 2, "eq", false},  {1, 2, "ne", true},   {1, 2, "p", true},    {1, 2, "nn", true},
    {2, 2, "eq", true},   {2, 2, "ge", true},   {2, 2, "le", true},   {2, 2, "gt", false},
    {2, 2, "hi", false},  {2, 2, "ls", true},   {2, 2, "p", false},   {2, 2, "uc", true},
    {1, uint32_t(-1), "lt", true}, {1, uint32_t(-1), "gt", false},     // signed -1 < 1
    {1, uint32_t(-1), "hi", true}, {1, uint32_t(-1), "lo", false},     // unsigned 0xFFFFFFFF > 1
    {1, uint32_t(-1), "n", true},  {1, uint32_t(-1), "p", false},
    {0x80000000, 1, "v", true},    {0x80000000, 1, "nv", false},       // 1 - min overflows
    {0x80000000, 1, "gt", true},   {0x80000000, 1, "lt", false},
    {0x80000000, 1, "c", true},    {0x80000000, 1, "nc", false},
};

// Each condition in its three forms: 8-bit displacement, 16-bit displacement, absolute.
TEST(Tms34010Flow, ConditionalJumpsAfterCompare) {
    for (const auto& c : branch_cases) {
        for (const char* form : {"short", "long", "absolute"}) {
            SCOPED_TRACE(std::string(c.condition) + " " + form + " A0=" + std::to_string(c.a0) +
                         " A1=" + std::to_string(c.a1));
            std::string jump = std::string(form == std::string("absolute") ? "ja" : "jr") + c.condition + " yes\n";
            std::string padding = form == std::string("long") ? "  .org 0x20000\n" : "";
            char source[600];
            snprintf(source, sizeof source,
                     "  movi %" PRIu32 ", a0\n  movi %" PRIu32 ", a1\n  movk 1, a2\n  cmp a0, a1\n  %s"
                     "  movk 2, a2\n  jruc done\n%syes: movk 3, a2\ndone: jruc done\n",
                     c.a0, c.a1, jump.c_str(), padding.c_str());
            tms34010_rig rig;
            rig.load(source);
            rig.run_to("done");
            EXPECT_EQ(rig.a(2), c.taken ? 3u : 2u) << rig.dump();
        }
    }
}

TEST(Tms34010Flow, DecrementAndJumpLoops) {
    tms34010_rig rig;
    rig.load(
        "  movk 5, a0\n  clr a1\n"
        "loop1: addk 1, a1\n  dsjs a0, loop1\n"        // five passes
        "  movk 3, a2\n  clr a3\n"
        "loop2: addk 1, a3\n  dsj a2, loop2\n"         // three passes
        "  movk 2, a4\n  clr a5\n"
        "loop3: addk 1, a5\n  clr a6\n  dsjeq a4, loop3\n"  // Z set: counts and loops
        "  movk 2, a7\n  clr a6\n  dsjne a7, done\n"        // Z set: no count, no jump
        "  movk 2, a8\n  movi 1, a9\n  dsjeq a8, done\n"    // Z clear: no count
        "  movk 2, a10\n  dsjs a10, skip\n  movk 9, a11\n"  // forward DSJS
        "skip: nop\n"
        "done: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.a(1), 5u);
    EXPECT_EQ(rig.a(0), 0u);
    EXPECT_EQ(rig.a(3), 3u);
    EXPECT_EQ(rig.a(5), 2u);
    EXPECT_EQ(rig.a(4), 0u);
    EXPECT_EQ(rig.a(7), 2u);
    EXPECT_EQ(rig.a(8), 2u);
    EXPECT_EQ(rig.a(10), 1u);
    EXPECT_EQ(rig.a(11), 0u);
}

}  // namespace
