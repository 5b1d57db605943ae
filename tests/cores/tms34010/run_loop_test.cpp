// The run loop's inline forms against the handlers: one program run from a direct window
// (fetched from the page, the common instructions inline) and from the bus (every instruction
// through its handler) must agree after every instruction on the registers, ST, PC, cycles and
// instruction count, and at the end on memory. The program covers flags, field sizes and
// extension, Rs = Rd, fields the inline forms leave to the handlers (odd sizes, unaligned,
// across a page end, on the bus) or write through the bus themselves, code the program
// rewrites, and a PC running off a page (an immediate straddling its end, a short jump past it,
// one-word instructions running on into the next page after a short jump to just before its end),
// calls and returns (in the page and to another, with the stack aligned or not, dropping words).
#include "rig.h"

namespace {

constexpr const char* program_source = R"(
        movi 0x180000, sp
        setf 16, 0, 0
        setf 32, 0, 1
        movi 0x80000000, a0
        movi 1, a1
        movi -1, b1
        move a0, a2
        move b1, a14
        move sp, b2
        xor a2, a2
        or a1, a2
        and a0, a2
        add a0, a0
        add b1, b1
        sub a1, a2
        cmp a0, a1
        cmp a1, a1
        addk 1, a3
        addk 32, a3
        subk 5, a3
        subk 32, a3
        movk 32, a4
        movk 1, b4
        movi 0x7FFFFFFF, a5
        addk 1, a5
        sll 31, a1
        sll 1, a1
        movi 0x40000001, a1
        srl 1, a1
        srl 31, b1
        sra 31, a0
        sra 1, b1
        movi -3, a6
        movi 7, a7
        mpys a6, a7
        movi 7, a8
        mpys a6, a8
        setf 8, 0, 1
        movi 0x1FF, a6
        mpys a6, a8
        setf 32, 0, 1
        movk 5, a10
loop1:  addk 1, a11
        dsjs a10, loop1
        movk 3, a10
loop2:  subk 1, a11
        dsj a10, loop2
        movk 4, a12
loop3:  subk 1, a12
        jrnz loop3
        cmp a1, a0
        jrlt skip1
        movk 7, a13
skip1:  jrge skip2
        movk 9, a13
skip2:  jrhi skip3
        movk 11, a13
skip3:  movk 1, b10
        dsjs b10, skip4
        movk 2, b10
skip4:  calla sub1
        addk 8, sp
        calla sub1
        subk 8, sp
        subk 32, sp
        calla sub2
        calla far1
        move a0, b0
        move a5, b3
        movi data, b5
        movi buffer, b6
        move b0, *b6+, 0
        move b3, *b6+, 1
        move *b5+, b7, 0
        move *b5+, b8, 1
        setf 16, 1, 0
        move *b5+, b9, 0
        move @data, a13, 0
        move @data, b14, 1
        move b3, @buffer+32, 1
        move b0, @buffer+64, 0
        move b3, @0xFFFF0500, 1
        move b0, @0xFFFF0540, 0
        setf 16, 0, 0
        move *b5+, *b6+, 0
        move *b5+, *b6+, 1
        move *b6+, *b6+, 1
        move *b5+, *b5+, 0
        setf 8, 1, 0
        move *b5+, *b6+, 0
        move b0, *b6+, 0
        move *b5+, b13, 0
        move @data, a13, 0
        move b0, @buffer+80, 0
        move b3, @buffer+84, 1
        setf 16, 0, 0
        movi buffer+8, b10
        move b0, *b10+, 0
        move *b10+, b13, 0
        movi 0xFFFF0400, b11
        move b3, *b11+, 1
        movi 0xFFFF0400, b11
        move *b11+, *b11+, 1
        movi 0xFFFF0400, b11
        move *b11+, b13, 1
        movi data, b5
        movi 0xFFFF0480, b11
        move *b5+, *b11+, 0
        move *b5+, *b11+, 1
        movi buffer+4, b10
        move *b5+, *b10+, 1
        movi 0xFFFF0, b12
        move *b12+, b13, 1
        movi 0x18E3, a13
        move a13, @patch, 0
patch:  nop
        jauc across
back:   movk 3, a3
        jauc walk
walked: movk 2, a3
done:   jruc done
sub1:   addk 1, b4
        rets
sub2:   addk 2, b4
        rets 2
data:   .word 0x8001, 0x1234, 0x5678, 0xFFFF, 0xFFFE, 0x0000, 0x4321, 0x8765, 0x00FF, 0xFF00
        .word 0x0102, 0x0304, 0x0506, 0x0708
buffer: .word 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

        .org 0xFFF80
across: movk 1, a9
        jruc over
        .org 0xFFFC0
page_end:
        addk 1, a3
        move a3, b13
        movi 0x12345678, a4
        xor a3, a4
        cmp a3, a4
        jauc back
        .org 0x100100
over:   jauc page_end
        .org 0x200000
far1:   addk 4, b4
        rets
        .org 0x3FFE00
walk:   jruc near_end
        .org 0x3FFF80
near_end:
        addk 1, a3
        xor a3, a4
        move a4, a5
        subk 2, a5
        sll 3, a5
        srl 1, a5
        cmp a3, a5
        addk 1, a3
        movk 1, a10
        jauc walked
)";

void expect_same_state(tms34010_rig& fast, tms34010_rig& handlers) {
    EXPECT_EQ(fast.cpu.pc(), handlers.cpu.pc());
    EXPECT_EQ(fast.st(), handlers.st());
    EXPECT_EQ(fast.cpu.state().r, handlers.cpu.state().r);
    EXPECT_EQ(fast.cpu.cycles_done(), handlers.cpu.cycles_done());
    EXPECT_EQ(fast.cpu.instructions_done(), handlers.cpu.instructions_done());
}

struct rig_pair {
    tms34010_rig fast, handlers;
    // Page 3 of the low RAM read from a copy of its own, followed by MOVK 7, A10 words that a
    // run reading on past the page's end would take for the next page's code.
    std::vector<uint16_t> page_3;
    rig_pair() {
        for (tms34010_rig* rig : {&fast, &handlers}) rig->load(program_source);
        // The low RAM as direct pages: the program runs from them through the run loop.
        constexpr uint32_t words = 1u << 20;
        EXPECT_TRUE(fast.cpu.set_direct_window(0, words, fast.bus.low.data(), fast.bus.low.data()));
        constexpr uint32_t page_words = 1u << 16;
        page_3.assign(fast.bus.low.begin() + 3 * page_words, fast.bus.low.begin() + 4 * page_words);
        page_3.resize(page_words + 16, 0x18EA);
        EXPECT_TRUE(fast.cpu.set_direct_window(3 * page_words * 16, page_words, page_3.data()));
    }
};

TEST(Tms34010RunLoop, InlineFormsMatchTheHandlersInstructionByInstruction) {
    rig_pair rigs;
    const uint32_t done = rigs.fast.label("done");
    for (int i = 0; rigs.handlers.cpu.pc() != done; ++i) {
        ASSERT_LT(i, 1000) << rigs.handlers.dump();
        const uint32_t pc = rigs.handlers.cpu.pc();
        rigs.fast.step();
        rigs.handlers.step();
        SCOPED_TRACE("instruction at " + std::to_string(pc));
        expect_same_state(rigs.fast, rigs.handlers);
        if (HasFailure()) return;
    }
    EXPECT_EQ(rigs.fast.bus.low, rigs.handlers.bus.low);
    EXPECT_EQ(rigs.fast.bus.top, rigs.handlers.bus.top);
    EXPECT_EQ(rigs.fast.b(13), 8u) << "the rewritten instruction ran (MOVK 7), then the code at the page's end";
    EXPECT_EQ(rigs.fast.a(9), 1u) << "the jump past the page's end was reached";
    EXPECT_EQ(rigs.fast.a(10), 1u) << "the instructions past the next page's end ran";
    EXPECT_EQ(rigs.fast.b(4), 1u + 1 + 1 + 2 + 4) << "every call was made";
    EXPECT_EQ(rigs.fast.cpu.state().r[tms34010::sp_index], 0x180000u) << "and every return";
}

TEST(Tms34010RunLoop, InlineFormsMatchTheHandlersInLongSlices) {
    rig_pair rigs;
    for (tms34010_rig* rig : {&rigs.fast, &rigs.handlers}) rig->run_to("done");
    expect_same_state(rigs.fast, rigs.handlers);
    EXPECT_EQ(rigs.fast.bus.low, rigs.handlers.bus.low);
    EXPECT_EQ(rigs.fast.bus.top, rigs.handlers.bus.top);
}

// The inline moves into the processor's own I/O registers, through the bus: enabling a pending
// interrupt takes it before the next instruction, and HLT stops the program at once.
constexpr const char* bus_write_program = R"(
        movi 0x100000, sp
        setf 16, 0, 0
        movi enable, a1
        movi 0xC0000110, a0
        movi 0x8000, a5
        clr a6
        clr a3
        eint
        move *a1+, *a0+, 0
        addk 1, a3
        move a5, @0xC0000100, 0
        addk 1, a3
done:   jruc done
int1:   move a3, b1
        move a6, @0xC0000110, 0
        addk 1, b2
        reti
enable: .word 0x0002
)";

TEST(Tms34010RunLoop, BusWritesThatRaiseAnInterruptOrHaltAreHonouredAtOnce) {
    tms34010_rig fast, handlers;
    for (tms34010_rig* rig : {&fast, &handlers}) {
        rig->load(bus_write_program);
        rig->set_vector(tms34010::trap_int1, rig->label("int1"));
        rig->cpu.set_line(0, line_assert);
    }
    EXPECT_TRUE(fast.cpu.set_direct_window(0, 1u << 20, fast.bus.low.data(), fast.bus.low.data()));
    for (tms34010_rig* rig : {&fast, &handlers})
        rig->machine.run_until(emu_time::from_cycles(8 * 2000, tms34010_rig::clock));
    expect_same_state(fast, handlers);
    EXPECT_EQ(fast.b(2), 1u) << "the interrupt was taken once";
    EXPECT_EQ(fast.b(1), 0u) << "before the instruction after the write";
    EXPECT_EQ(fast.a(3), 1u) << "no instruction ran after the halting write";
    EXPECT_EQ(fast.cpu.pc(), fast.label("done") - 16);
}

}  // namespace
