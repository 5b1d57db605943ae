// Branches (short and long, every condition), subroutines, jumps and software interrupts.
#include "harness.h"

namespace {
constexpr uint8_t N = cc_bits::n, Z = cc_bits::z, V = cc_bits::v, C = cc_bits::c;
}

TEST(mc6809_flow, every_condition_short_and_long) {
    struct branch_case {
        const char* name;  // without the leading 'l' of the long form
        uint8_t cc;
        bool taken;
    };
    // Each case sets CC to exactly its value, because andcc #0 clears every flag first. B ends as
    // 2 when the branch is taken and 1 when it falls through. For example, bge is taken when N
    // equals V, so N|V and 0 take it but N or V alone do not.
    const branch_case cases[] = {
        {"bra", 0, true},         {"brn", N | Z | V | C, false},
        {"bhi", 0, true},         {"bhi", C, false},       {"bhi", Z, false},
        {"bls", C, true},         {"bls", Z, true},        {"bls", 0, false},
        {"bhs", Z | N | V, true}, {"bhs", C, false},       {"blo", C, true},   {"blo", 0, false},
        {"bne", C, true},         {"bne", Z, false},       {"beq", Z, true},   {"beq", 0, false},
        {"bvc", 0, true},         {"bvc", V, false},       {"bvs", V, true},   {"bvs", 0, false},
        {"bpl", Z, true},         {"bpl", N, false},       {"bmi", N, true},   {"bmi", 0, false},
        {"bge", N | V, true},     {"bge", 0, true},        {"bge", N, false},  {"bge", V, false},
        {"blt", N, true},         {"blt", V, true},        {"blt", N | V, false},
        {"bgt", 0, true},         {"bgt", N | V, true},    {"bgt", Z, false},  {"bgt", N, false},
        {"ble", Z, true},         {"ble", V, true},        {"ble", N | V, false},
        {"bcc", 0, true},         {"bcs", C, true},
    };
    for (const branch_case& c : cases) {
        for (bool is_long : {false, true}) {
            std::string name = (is_long ? "l" : "") + std::string(c.name);
            if (name == "lbra") name = "lbra";
            SCOPED_TRACE(string_format("%s with CC=%02X", name.c_str(), c.cc));
            mc6809_harness h(string_format(R"(
        org $1000
start:  clrb
        andcc #0
        orcc #%d
        %s taken
        ldb #1
        bra done
taken:  ldb #2
done:   bra done
)",
                                           c.cc, name.c_str()));
            // done branches to itself, so run_to_label stops as soon as either path arrives there.
            h.run_to_label();
            EXPECT_EQ(h.regs().b, c.taken ? 2 : 1) << h.describe();
        }
    }
}

// Signed and unsigned comparisons of the same bytes disagree exactly where they should.
TEST(mc6809_flow, signed_and_unsigned_comparisons) {
    // Expected B is $0F. Bit 0 comes from bhi ($80 > $01 unsigned), bit 1 from blt (-128 < 1), bit
    // 2 from bge on equal values, and bit 3 from the bhs that is not taken ($80 < $81). CMPA
    // leaves A at $80 throughout.
    mc6809_harness h(R"(
        org $1000
start:  clrb
        lda #$80
        cmpa #$01
        bhi u_gt        ; $80 > $01 unsigned
        bra next1
u_gt:   orb #$01
next1:  cmpa #$01
        blt s_lt        ; -128 < 1 signed
        bra next2
s_lt:   orb #$02
next2:  cmpa #$80
        bge s_ge        ; equal: taken
        bra next3
s_ge:   orb #$04
next3:  cmpa #$81
        bhs u_hs        ; $80 < $81: not taken
        orb #$08
u_hs:
done:   bra done
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().b, 0x0F);
}

// Falling from add4 into add2 into add1 gives each entry its own power of two: add2 calls add1 and
// then falls into it, and add4 does the same with add2. jsr [1,x] reads add2 from the table for 2
// more, and jsr ,x hits the RTS for 0, so A totals 9. S back at $0800 shows every push was pulled.
TEST(mc6809_flow, subroutines_nest_and_return) {
    mc6809_harness h(R"(
        org $1000
start:  lds #$0800
        clra
        bsr add1
        jsr add2
        lbsr add4
        ldx #table
        jsr [1,x]       ; add2 through a jump table
        jsr ,x          ; the table starts with an RTS
        jmp done
add4:   bsr add2
add2:   bsr add1
add1:   inca
        rts
        org $1100
table:  rts
        fdb add2
done:   bra done
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().a, 1 + 2 + 4 + 2);
    EXPECT_EQ(h.regs().s, 0x0800);
}

// After the three-byte lbra at $7000, PC is $7003, so the offset to $F000 is $7FFD, just under the
// largest positive 16-bit offset of $7FFF.
TEST(mc6809_flow, branch_offsets_reach_both_directions_and_wrap) {
    mc6809_harness h(R"(
        org $1000
start:  ldb #3
back:   decb
        bne back        ; backward short branch
        lbra forward
        org $7000
forward: lbra $F000     ; lands beyond $8000 the short way round 16 bits
        org $F000
        ldb #$42
done:   bra done
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().b, 0x42);
}

// An instruction whose bytes run past $FFFF takes the rest from $0000, and PC goes on from
// there. The reset vector is the instruction's own first two bytes.
TEST(mc6809_flow, instruction_bytes_wrap_round_the_top_of_memory) {
    // The program's own bytes $8E,$10 at $FFFE are non-zero, so the harness keeps them and reset
    // goes to $8E10. The jump then runs LDX #$1020 from $FFFE, $FFFF and $0000, and PC continues
    // at $0001, where done is.
    mc6809_harness h(R"(
        org $8E10
start:  jmp $FFFE
        org $FFFE
        fcb $8E,$10     ; ldx #$1020, its last byte at $0000
        org $0000
        fcb $20
done:   bra done
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().x, 0x1020);
    EXPECT_EQ(h.regs().pc, 0x0001);
}

// SWI stacks the entire state and masks FIRQ and IRQ; SWI2 and SWI3 mask nothing. RTI brings
// every register back.
TEST(mc6809_flow, software_interrupts_stack_state_and_return) {
    mc6809_harness h(R"(
        org $1000
start:  lds #$0800
        ldu #$0700
        andcc #$AF      ; unmask both
        lda #$11
        ldb #$22
        ldx #$3333
        ldy #$4444
        swi
        swi2
        swi3
done:   bra done
swi_handler:
        tfr cc,a
        sta swi_cc
        clra            ; clobbered registers come back through RTI
        ldx #0
        rti
swi2_handler:
        tfr cc,a
        sta swi2_cc
        inc count
        rti
swi3_handler:
        inc count
        ldb 1,s         ; stacked A
        stb stacked_a
        rti
swi_cc:   rmb 1
swi2_cc:  rmb 1
count:    rmb 1
stacked_a: rmb 1
        org $FFF2
        fdb swi3_handler,swi2_handler,0,0,swi_handler,0,start
)");
    h.run_to_label();
    EXPECT_EQ(h.byte_at(h.address_of("swi_cc")) & (cc_bits::e | cc_bits::f | cc_bits::i),
              cc_bits::e | cc_bits::f | cc_bits::i);
    EXPECT_EQ(h.byte_at(h.address_of("swi2_cc")) & (cc_bits::e | cc_bits::f | cc_bits::i), cc_bits::e);
    EXPECT_EQ(h.byte_at(h.address_of("count")), 2);
    EXPECT_EQ(h.byte_at(h.address_of("stacked_a")), 0x11);
    EXPECT_EQ(h.regs().a, 0x11);
    EXPECT_EQ(h.regs().x, 0x3333);
    EXPECT_EQ(h.regs().y, 0x4444);
    EXPECT_EQ(h.regs().u, 0x0700);
    EXPECT_EQ(h.regs().s, 0x0800);
    EXPECT_EQ(h.regs().cc & (cc_bits::f | cc_bits::i), 0);
}

// No stepping is needed: the harness constructor has already reset the processor, so these checks
// read the state reset leaves.
TEST(mc6809_flow, reset_fetches_vector_and_masks_interrupts) {
    mc6809_harness h(R"(
        org $1234
start:  nop
)");
    EXPECT_EQ(h.regs().pc, 0x1234);
    EXPECT_EQ(h.regs().dp, 0);
    EXPECT_EQ(h.regs().cc & (cc_bits::f | cc_bits::i), cc_bits::f | cc_bits::i);
}

// Undefined opcodes run as a NOP of the bytes fetched and are reported once each; an
// undefined indexed post-byte addresses the register itself.
TEST(mc6809_flow, undefined_opcodes_are_nops_reported_once) {
    mc6809_harness h(R"(
        org $1000
start:  fcb $01         ; undefined on page 0
        fcb $01
        fcb $10,$01     ; undefined after the prefix
        ldx #value
        fcb $E6,$87     ; LDB with an undefined post-byte: reads ,X
        lda #7
done:   bra done
value:  fcb $42
)");
    // Capture starts after construction, so only reports made while running are checked.
    testing::internal::CaptureStderr();
    h.run_to_label();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.regs().a, 7);
    EXPECT_EQ(h.regs().pc, h.address_of("done"));
    size_t first = log.find("undefined opcode 01 at 1000");
    EXPECT_NE(first, std::string::npos) << log;
    // Searching on from the first report would find a second report for the $01 at $1001, and none
    // is expected. The prefixed pair has its own text, which does not match this search.
    EXPECT_EQ(log.find("undefined opcode 01", first + 1), std::string::npos) << "reported twice:\n" << log;
    EXPECT_NE(log.find("undefined opcode 10 01 at 1002"), std::string::npos) << log;
    EXPECT_NE(log.find("undefined indexed post-byte 87"), std::string::npos) << log;
    // B holds $42 because the undefined post-byte $87 addresses ,X, which points at value.
    EXPECT_EQ(h.regs().b, 0x42);
}
