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

namespace {

// Two banks with other code at the same addresses. The program switches banks itself (the
// next instruction must come from the new bank), runs from the bank's last byte straight on
// into fixed ROM and branches back below the fixed page, and at the end loops in the bank
// while a timer switches banks between slices (as a state load may).
const char* const bank_program = R"(
        org $8000
        cmpa #3                 ; straight on from the bank's last byte
        bne $7FF8
        sta $0044
        jmp $4028
start:  lds #$1F00
        jmp $4000
)";
const char* const bank_sources[2] = {R"(
        org $4000
b0:     inc $0041
        ldx #20
d0:     leax -1,x
        bne d0
        lda #1
        bra sw0
        org $4010
sw0:    sta $3400               ; on in bank 1
        org $402B
        inc $0043               ; back from bank 1
        lda $0041
        cmpa #25
        bne b0
        jmp $4100
        org $4100
idle:   inc $0050
        bra idle
)",
                                     R"(
        org $4013
        inc $0042
        ldx #30
d1:     leax -1,x
        bne d1
        clra
        jmp $7FF8
        org $4028
        clr $3400               ; on in bank 0
        org $4100
idle:   inc $0051
        bra idle
        org $7FF8
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        inca
)"};

}  // namespace

TEST(mc6809_code_window, bank_switches_under_the_running_code_move_its_window) {
    rig direct(std::string(bank_program) + handlers, {.skip = false, .direct_pages = true});
    rig bus(std::string(bank_program) + handlers, {.skip = false, .direct_pages = false});
    for (int b = 0; b < 2; ++b) {
        asm6809::result code = asm6809::assemble(bank_sources[b]);
        for (const std::string& error : code.errors) ADD_FAILURE() << error;
        std::vector<uint8_t> image(0x10000, 0);
        code.load(image.data());
        for (rig* r : {&direct, &bus})
            r->bus.banks[b].assign(image.begin() + port_bus::bank_start,
                                   image.begin() + port_bus::bank_start + port_bus::bank_bytes);
    }
    direct.bus.banked_window = true;
    EXPECT_TRUE(direct.cpu.set_direct_window(port_bus::bank_start, port_bus::bank_bytes, direct.bus.banks[0].data()));
    for (rig* r : {&direct, &bus}) {
        int bank = 0;
        for (uint64_t at : {30000, 30400, 31000}) {
            emu_timer* timer = r->machine.timer_alloc("test.bank" + std::to_string(at),
                                                      [r](int32_t b) { r->bus.write(0x3400, uint32_t(b), 0xFF); });
            timer->arm(emu_time::from_cycles(at, clock_hz), bank ^= 1, time_never);
        }
        r->run(16000, 37);
    }
    expect_same(direct, bus);
    EXPECT_EQ(direct.bus.memory[0x0041], 25);
    EXPECT_EQ(direct.bus.memory[0x0042], 25);
    EXPECT_EQ(direct.bus.memory[0x0043], 25);
    EXPECT_EQ(direct.bus.memory[0x0044], 3) << "the bank's end and the branch back below fixed ROM";
    EXPECT_NE(direct.bus.memory[0x0050], 0);
    EXPECT_NE(direct.bus.memory[0x0051], 0);
}
