// Reset, traps and interrupts: the vectors at the top of memory, the PC and ST saved on the
// stack, priorities, INTENB/INTPEND, held lines released on acceptance.
#include "rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

constexpr uint32_t io_address(int reg) { return 0xC0000000u + 16u * uint32_t(reg); }

TEST(Tms34010Interrupts, ResetLoadsThePcFromTheTopOfMemoryAndClearsSt) {
    tms34010_rig rig;
    // Sets all of N, C, Z and V in ST, so that reset's clearing of ST can be seen in the check
    // below.
    rig.load("  movi 0xF0000000, a0\n  putst a0\ndone: jruc done\n");
    rig.run_to("done");
    // A nonzero INTENB is written after the program stops, so the check that reset leaves INTENB
    // at 0 cannot pass by default.
    rig.cpu.io_write(INTENB, 0x0402, 0xFFFF);
    rig.cpu.reset();
    // The PC comes from the reset vector, which load pointed at origin.
    EXPECT_EQ(rig.cpu.pc(), tms34010_rig::origin);
    EXPECT_EQ(rig.st(), 0x00000010u);
    EXPECT_EQ(rig.cpu.io_read(INTENB), 0);
}

TEST(Tms34010Interrupts, HaltOnResetWaitsForTheHost) {
    tms34010_rig rig;
    rig.cpu.set_halt_on_reset(true);
    rig.load("  movk 7, a0\ndone: jruc done\n");
    // Runs a fixed stretch of 1000 cycles rather than run_to, because run_to would fail the test
    // while the held processor never reaches done.
    rig.machine.run_until(emu_time::from_cycles(8 * 1000, tms34010_rig::clock));
    EXPECT_EQ(rig.a(0), 0u);
    // Writing HSTCTLH with every bit zero is what lets the held processor start here.
    rig.cpu.io_write(HSTCTLH, 0, 0xFFFF);
    rig.run_to("done");
    EXPECT_EQ(rig.a(0), 7u);
}

TEST(Tms34010Interrupts, TrapSavesPcAndStAndRetiRestoresThem) {
    tms34010_rig rig;
    rig.load(
        "  movi 0x100000, sp\n"
        "  movi 0xA0200010, a0\n  putst a0\n"   // N, Z, IE set
        "  trap 5\n"
        "after: getst a4\n"
        "done: jruc done\n"
        "handler: getst a1\n"
        "  move *sp, a2, 1\n  move *sp(32), a3, 1\n"
        "  reti\n");
    // Vector 5 lies at 0xFFFFFFE0 − 5·32 = 0xFFFFFF40, in the bus's top RAM.
    rig.set_vector(5, rig.label("handler"));
    rig.run_to("done");
    EXPECT_EQ(rig.a(1), 0x00000010u);  // interrupts off, fields reset in the handler
    EXPECT_EQ(rig.a(2), 0xA0200010u);  // ST pushed last, at the lower address
    EXPECT_EQ(rig.a(3), rig.label("after"));
    EXPECT_EQ(rig.a(4), 0xA0200010u);
    // The trap's two 32-bit pushes and RETI's two pops leave SP where it started.
    EXPECT_EQ(rig.sp(), 0x100000u);
}

// Each handler shifts A5 a nibble left and adds its own number, so A5 records the order the
// handlers ran in: INT1 then INT2 gives 0x12, and INT2 alone gives 0x2.
constexpr const char* interrupt_program =
    "  movi 0x100000, sp\n"
    "  movi 0x0006, a0\n  move a0, @0xC0000110, 0\n"  // INTENB: X1 and X2
    "  clr a5\n"
    "  eint\n"
    "wait: jruc wait\n"
    "int1: sll 4, a5\n  addk 1, a5\n  reti\n"
    "int2: sll 4, a5\n  addk 2, a5\n  reti\n";

struct interrupt_rig : tms34010_rig {
    interrupt_rig() {
        load(interrupt_program);
        set_vector(trap_int1, label("int1"));
        set_vector(trap_int2, label("int2"));
    }
    // Time is counted from base_time, so successive calls add up, unlike the absolute run_until
    // calls elsewhere in these tests.
    void run_for(uint64_t cycles) {
        machine.run_until(machine.base_time() + emu_time::from_cycles(8 * cycles, clock));
    }
};

TEST(Tms34010Interrupts, ExternalInterruptOneComesBeforeTwoAndHeldLinesAreReleased) {
    interrupt_rig rig;
    rig.run_for(100);
    rig.cpu.set_line(1, line_hold);
    rig.cpu.set_line(0, line_hold);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 0x12u);
    // Held lines are cleared when their interrupt is accepted, so neither handler runs a second
    // time.
    EXPECT_EQ(rig.cpu.line_state(0), line_clear);
    EXPECT_EQ(rig.cpu.line_state(1), line_clear);
    EXPECT_EQ(rig.cpu.io_read(INTPEND) & (int_x1 | int_x2), 0);
    EXPECT_EQ(rig.cpu.pc(), rig.label("wait"));
}

TEST(Tms34010Interrupts, DisabledOrMaskedInterruptsStayPending) {
    interrupt_rig rig;
    rig.run_for(100);
    rig.cpu.io_write(INTENB, int_x2, 0xFFFF);  // X1 masked
    // X1's request is latched in INTPEND even though INTENB masks it.
    rig.cpu.set_line(0, line_assert);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 0u);
    EXPECT_EQ(rig.cpu.io_read(INTPEND) & int_x1, int_x1);
    // Clears IE directly in ST, as DINT would.
    rig.cpu.state().st &= ~st_ie;              // DINT'd
    rig.cpu.set_line(1, line_hold);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 0u);
    rig.cpu.set_line(0, line_clear);
    rig.cpu.state().st |= st_ie;
    rig.cpu.io_write(INTENB, int_x1 | int_x2, 0xFFFF);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 2u);
}

// A line raised while INTENB masks it, or while ST's IE is clear, asks for nothing then:
// enabling it later, by INTENB or by EINT, must.
TEST(Tms34010Interrupts, APendingLineIsTakenOnceEnabled) {
    interrupt_rig rig;
    rig.run_for(100);
    rig.cpu.io_write(INTENB, int_x2, 0xFFFF);
    rig.cpu.set_line(0, line_hold);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 0u);
    // Unmasking X1 while its line is still held lets the interrupt be taken, and acceptance clears
    // the held line.
    rig.cpu.io_write(INTENB, int_x1 | int_x2, 0xFFFF);
    rig.run_for(200);
    EXPECT_EQ(rig.a(5), 1u);
    EXPECT_EQ(rig.cpu.line_state(0), line_clear);

    tms34010_rig late;
    late.load(
        "  movi 0x100000, sp\n"
        "  movi 0x0006, a0\n  move a0, @0xC0000110, 0\n"
        "  clr a5\n  movi 100, a7\n"
        "spin: dsj a7, spin\n"
        "  eint\n"
        "wait: jruc wait\n"
        "int1: addk 1, a5\n  reti\n");
    late.set_vector(trap_int1, late.label("int1"));
    const auto run_for = [&](uint64_t cycles) {
        late.machine.run_until(late.machine.base_time() + emu_time::from_cycles(8 * cycles, late.clock));
    };
    // The line rises while the DSJ loop still runs with IE clear. The check 50 cycles later relies
    // on EINT not yet being reached, and the 1000-cycle run must reach EINT and take the
    // interrupt.
    run_for(50);
    late.cpu.set_line(0, line_hold);
    run_for(50);
    EXPECT_EQ(late.a(5), 0u);
    run_for(1000);
    EXPECT_EQ(late.a(5), 1u);
}

TEST(Tms34010Interrupts, NmiIsTakenWithInterruptsDisabled) {
    // With NMIM set, the handler sees SP unchanged. Without it, SP is 64 bits lower, for the
    // pushed PC and ST.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "saving context" : "NMIM set: no context saved");
        tms34010_rig rig;
        rig.load(
            "  movi 0x100000, sp\n  dint\n"
            "  movi " + std::string(save ? "0x0100" : "0x0300") + ", a0\n"
            "  move a0, @0xC0000100, 0\n"       // HSTCTLH: NMI (and NMIM)
            "wait: jruc wait\n"
            "nmi: movk 1, a1\n  move sp, a2\n"
            "done: jruc done\n");
        rig.set_vector(trap_nmi, rig.label("nmi"));
        rig.run_to("done");
        EXPECT_EQ(rig.a(1), 1u);
        EXPECT_EQ(rig.a(2), save ? 0x100000u - 64 : 0x100000u);
        EXPECT_EQ(rig.cpu.io_read(HSTCTLH) & hstctlh_nmi, 0);
    }
}

TEST(Tms34010Interrupts, HostAndIllegalOpcodeVectors) {
    tms34010_rig rig;
    rig.load(
        "  movi 0x100000, sp\n"
        "  .word 0x0000\n"                     // not an instruction
        "back: movi 0x0200, a0\n  move a0, @0xC0000110, 0\n  eint\n"
        "wait: jruc wait\n"
        "illop: movk 1, a1\n  move *sp(32), a3, 1\n  reti\n"
        "host: movk 2, a2\n"
        "done: jruc done\n");
    rig.set_vector(trap_illop, rig.label("illop"));
    rig.set_vector(trap_hi, rig.label("host"));
    // The illegal opcode is reported on stderr, which is captured here so its text can be checked.
    testing::internal::CaptureStderr();
    rig.machine.run_until(emu_time::from_cycles(8 * 300, tms34010_rig::clock));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("illegal opcode 0000"), std::string::npos) << log;
    EXPECT_EQ(rig.a(1), 1u);
    // The PC saved at SP+32 points to back, the word after the illegal one.
    EXPECT_EQ(rig.a(3), rig.label("back"));
    // The host handler has not run yet, because nothing has raised the host interrupt.
    EXPECT_EQ(rig.a(2), 0u);
    // After the program's INTENB write and EINT, raising the host interrupt sends the processor to
    // host.
    rig.cpu.host_interrupt(true);
    rig.run_to("done");
    EXPECT_EQ(rig.a(2), 2u);
}

}  // namespace

namespace {

// A program of garbage: the same illegal opcode over and over is reported once, and the total
// when the processor goes, not a line per instruction.
TEST(Tms34010Interrupts, IllegalOpcodesAreReportedOnceWithATotal) {
    testing::internal::CaptureStderr();
    {
        tms34010_rig rig;
        rig.load("  movi 0x100000, sp\nbad: .word 0x0000\n  .word 0x0001\n");
        rig.set_vector(trap_illop, rig.label("bad"));  // every trap lands on the next illegal word
        rig.machine.run_until(emu_time::from_cycles(8 * 20000, tms34010_rig::clock));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // Counts every occurrence of the message. A count above one would mean the opcode was reported
    // once per execution.
    size_t lines = 0;
    for (size_t at = log.find("illegal opcode 0000"); at != std::string::npos;
         at = log.find("illegal opcode 0000", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("illegal opcodes executed (1 different)"), std::string::npos) << log;
    // No count line prefixed with the processor's name may appear; the total is carried by the
    // summary line instead.
    EXPECT_EQ(log.find("maincpu: 1 illegal"), std::string::npos) << "thousands ran: " << log;
    // A small log size bounds how much the run printed, whatever the wording.
    EXPECT_LT(log.size(), 400u);
}

}  // namespace
