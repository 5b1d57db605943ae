// The execution loop reads instruction bytes straight from the direct page PC is in, and looks
// at the interrupt inputs only when that window closes (after a bus access, CWAI or SYNC, or
// when PC leaves the page). Run with direct pages or with every byte through the bus, a
// program must give the same registers, cycles, memory and port accesses at the same times:
// with its code placed at every offset against a page end (instructions that straddle it),
// under interrupts that arrive masked and are unmasked inside the window, and through
// CWAI and SYNC waits.
#include <string>
#include <vector>

#include "port_rig.h"

namespace {

// Copies from a table to RAM and back, branches, calls and jumps (TFR to PC, JMP) across the
// page end, PC-relative operands, immediate operands of one and two bytes; every round masks
// IRQ for a while and unmasks it with ANDCC, raises IRQ itself through a port, waits once in
// SYNC (any line ends it) and once in CWAI (the IRQ ends it).
std::string program_at(unsigned origin) {
    char org[32];
    std::snprintf(org, sizeof org, "        org $%04X\n", origin);
    return std::string(org) + R"(
start:  lds #$1F00
        ldu #$1800
        clr $0030
        bra round
back:   ldx #home
        jmp ,x
round:  orcc #$10
        ldx #table
        ldy #$0100
copy:   lda ,x+
        adda #3
        sta ,y+
        ldd -2,y
        addd #$0101
        std $0200
        cmpx #table+6
        bne copy
        leax table,pcr
        ldb 2,x
        andcc #$EF
        bsr far
        sta $2C00
        sta $2801
        inc $0030
        lda $0030
        cmpa #5
        bne notsync
        sync
notsync cmpa #9
        bne round
        cwai #$EF
        lbra round
far:    pshs a,b,x
        ldx #$0003
down:   leax -1,x
        bne down
        leax back,pcr
        tfr x,pc
home:   puls a,b,x,pc
table:  fcb 1,2,3,4,5,6,7,8
)";
}

void expect_same(const rig& direct, const rig& bus) {
    EXPECT_EQ(direct.cpu.registers(), bus.cpu.registers());
    EXPECT_EQ(direct.cpu.cycles_done(), bus.cpu.cycles_done());
    EXPECT_EQ(direct.cpu.instructions_done(), bus.cpu.instructions_done());
    EXPECT_EQ(direct.cpu.waiting(), bus.cpu.waiting());
    EXPECT_EQ(direct.bus.memory, bus.bus.memory);
    EXPECT_EQ(direct.bus.log, bus.bus.log) << "port accesses at other times";
}

}  // namespace

TEST(mc6809_code_window, direct_pages_run_as_the_bus_does_at_every_page_offset) {
    // The code starts this far before a page end, so that each of its first instructions
    // straddles the end in one of the placements.
    for (unsigned before_end = 1; before_end <= 12; ++before_end) {
        SCOPED_TRACE("code from " + std::to_string(before_end) + " bytes before a page end");
        const std::string source = program_at(0x9100 - before_end) + handlers;
        rig direct(source, {.skip = false, .direct_pages = true});
        rig bus(source, {.skip = false, .direct_pages = false});
        for (rig* r : {&direct, &bus}) {
            r->schedule(mc6809e_device::irq_line, 700);    // masked at first
            r->schedule(mc6809e_device::firq_line, 1900);  // FIRQ stays masked: only ends SYNC
            r->schedule(mc6809e_device::irq_line, 2600);
            r->schedule(mc6809e_device::irq_line, 4100);
            r->schedule(mc6809e_device::nmi_line, 5300);
            r->run(3500, 29);
        }
        expect_same(direct, bus);
        EXPECT_GE(direct.bus.memory[0x0030], 9) << "the program did not get round";
        EXPECT_FALSE(direct.bus.log.empty());
    }
}
