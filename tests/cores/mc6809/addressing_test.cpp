// Addressing modes: every indexed form, direct page, extended and PC-relative operands.
// Memory 0x1F00-0x21FF holds its own low address byte, so the byte loaded names the
// effective address; pointers for the indirect forms sit at 0x3000.
#include "harness.h"

namespace {

struct indexed_case {
    const char* code;    // run with X=$2010 Y=$2020 U=$2030 S=$0800 D=0
    uint8_t a;           // expected A
    int x;               // expected X, or -1
};

const char* const prologue = R"(
        org $1000
start:  lds #$0800
        ldx #$2010
        ldy #$2020
        ldu #$2030
)";

const char* const epilogue = R"(
done:   bra done
near:   fcb $5A
        org $6000
far:    fcb $A5
        org $3000
        fdb $2042,$2077,$2199
)";

}  // namespace

TEST(mc6809_addressing, indexed_forms_reach_the_documented_address) {
    const indexed_case cases[] = {
        {"lda ,x", 0x10, 0x2010},
        {"lda 5,x", 0x15, -1},              // 5-bit offset
        {"lda -16,y", 0x10, -1},            // 5-bit, most negative
        {"lda 100,x", 0x74, -1},            // 8-bit
        {"lda -100,x", 0xAC, -1},
        {"lda 300,x", 0x3C, -1},            // 16-bit
        {"lda >1,x", 0x11, -1},             // forced 16-bit
        {"ldb #5\n lda b,x", 0x15, -1},
        {"ldb #-2\n lda b,x", 0x0E, -1},    // accumulator offsets are signed
        {"lda #3\n lda a,y", 0x23, -1},
        {"ldd #$0105\n lda d,u", 0x35, -1},
        {"ldd #-2\n lda d,u", 0x2E, -1},
        {"lda ,x+", 0x10, 0x2011},
        {"lda ,x++", 0x10, 0x2012},
        {"lda ,-x", 0x0F, 0x200F},
        {"lda ,--x", 0x0E, 0x200E},
        {"lda ,s", 0x00, -1},               // S=$0800 holds 0
        {"lda 2,u", 0x32, -1},
        {"ldy #$3000\n lda [,y]", 0x42, -1},
        {"ldy #$3000\n lda [2,y]", 0x77, -1},
        {"lda [$3002]", 0x77, -1},
        {"ldx #$3000\n lda [,x++]", 0x42, 0x3002},
        {"ldx #$3004\n lda [,--x]", 0x77, 0x3002},
        {"ldx #$2F00\n lda [$102,x]", 0x77, -1},   // 16-bit offset, indirect
        {"ldx #$3000\n ldb #4\n lda [b,x]", 0x99, -1},
        {"lda near,pcr", 0x5A, -1},         // 8-bit PC-relative
        {"lda far,pcr", 0xA5, -1},          // 16-bit PC-relative
        {"leax near,pcr\n lda ,x", 0x5A, -1},
        {"leax 5,x\n lda ,x", 0x15, 0x2015},
        {"leax -1,x\n leax d,x\n lda ,x", 0x0F, 0x200F},  // D is 0 here
        {"lda $2055", 0x55, -1},            // extended
        {"lda #$20\n tfr a,dp\n lda <$66", 0x66, -1},  // direct page
        {"lda #$21\n tfr a,dp\n lda <$02", 0x02, -1},
    };
    for (const indexed_case& c : cases) {
        SCOPED_TRACE(c.code);
        mc6809_harness h(std::string(prologue) + " ldd #0\n " + c.code + epilogue);
        for (int address = 0x1F00; address < 0x2200; ++address) h.bus.memory[address] = uint8_t(address);
        h.run_to_label();
        EXPECT_EQ(h.regs().a, c.a) << h.describe();
        if (c.x >= 0) {
            EXPECT_EQ(h.regs().x, c.x);
        }
    }
}

TEST(mc6809_addressing, stores_go_through_each_form) {
    mc6809_harness h(R"(
        org $1000
start:  lda #$40
        tfr a,dp
        ldx #$2000
        lda #1
        sta <$10        ; $4010
        lda #2
        sta ,x+         ; $2000
        lda #3
        sta [ptr]       ; $2100
        ldd #$BEEF
        std 2,x         ; $2003-4
        ldy #$CAFE
        sty $2200
        leau -1,x
        stu $2202
done:   bra done
ptr:    fdb $2100
)");
    h.run_to_label();
    EXPECT_EQ(h.byte_at(0x4010), 1);
    EXPECT_EQ(h.byte_at(0x2000), 2);
    EXPECT_EQ(h.byte_at(0x2100), 3);
    EXPECT_EQ(h.word_at(0x2003), 0xBEEF);
    EXPECT_EQ(h.word_at(0x2200), 0xCAFE);
    EXPECT_EQ(h.word_at(0x2202), 0x2000);
    EXPECT_EQ(h.bus.last_write_mask, 0xFFu);
}

// LEAX/LEAY set Z (loop counters); LEAS/LEAU leave every flag alone.
TEST(mc6809_addressing, lea_flags) {
    mc6809_harness h(R"(
        org $1000
start:  ldx #1
        leax -1,x
        tfr cc,a
        sta zx
        ldu #1
        orcc #$0F
        leau -1,u
        tfr cc,a
        sta zu
done:   bra done
zx:     rmb 1
zu:     rmb 1
)");
    h.run_to_label();
    EXPECT_EQ(h.byte_at(h.address_of("zx")) & cc_bits::z, cc_bits::z);
    EXPECT_EQ(h.byte_at(h.address_of("zu")) & 0x0F, 0x0F);
    EXPECT_EQ(h.regs().u, 0);
}
