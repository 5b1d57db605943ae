// Register transfers (TFR/EXG, including mixed sizes) and the stack instructions.
#include "harness.h"

TEST(mc6809_registers, transfers_and_exchanges) {
    struct transfer_case {
        const char* code;
        uint16_t d, x, y;
        uint8_t dp;
    };
    // Prepared: D=$1234 X=$5678 Y=$9ABC DP=$00
    const transfer_case cases[] = {
        {"tfr x,y", 0x1234, 0x5678, 0x5678, 0x00},
        {"exg x,y", 0x1234, 0x9ABC, 0x5678, 0x00},
        {"exg a,b", 0x3412, 0x5678, 0x9ABC, 0x00},
        {"tfr d,x", 0x1234, 0x1234, 0x9ABC, 0x00},
        {"tfr a,dp", 0x1234, 0x5678, 0x9ABC, 0x12},
        {"exg d,y", 0x9ABC, 0x5678, 0x1234, 0x00},
        // Mixed sizes: an 8-bit source reads as $FF in the high byte; an 8-bit destination
        // takes the low byte.
        {"tfr a,x", 0x1234, 0xFF12, 0x9ABC, 0x00},
        {"tfr x,b", 0x1278, 0x5678, 0x9ABC, 0x00},
        {"exg a,y", 0xBC34, 0x5678, 0xFF12, 0x00},
    };
    for (const transfer_case& c : cases) {
        SCOPED_TRACE(c.code);
        mc6809_harness h(string_format(
            " org $1000\nstart: ldd #$1234\n ldx #$5678\n ldy #$9ABC\n %s\ndone: bra done\n", c.code));
        h.run_to_label();
        EXPECT_EQ(h.regs().d(), c.d);
        EXPECT_EQ(h.regs().x, c.x);
        EXPECT_EQ(h.regs().y, c.y);
        EXPECT_EQ(h.regs().dp, c.dp);
    }
}

TEST(mc6809_registers, transfer_to_pc_and_cc) {
    mc6809_harness h(R"(
        org $1000
start:  ldx #target
        tfr x,pc
        lda #1
target: ldb #$0F
        tfr b,cc
done:   bra done
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().a, 0) << "TFR X,PC did not jump";
    EXPECT_EQ(h.regs().cc, 0x0F);
}

// PSHS stores PC at the highest address down to CC at the lowest; PULS reverses it. The
// other stack pointer takes the 0x40 slot.
TEST(mc6809_registers, push_and_pull_order) {
    mc6809_harness h(R"(
        org $1000
start:  lds #$2000
        ldu #$3000
        lda #$20
        tfr a,dp
        lda #$AA
        ldb #$BB
        ldx #$1111
        ldy #$2222
        andcc #$00
        orcc #$05
        pshs cc,a,b,dp,x,y,u,pc
after:  pshu s,x,a
        clra
        clrb
        ldx #0
        ldy #0
        puls cc,a,b,dp,x,y
        pulu a,x,s      ; S returns to its value before the PSHU
done:   bra done
)");
    h.run_to_label();
    const uint8_t expected[] = {0x05, 0xAA, 0xBB, 0x20, 0x11, 0x11, 0x22, 0x22, 0x30, 0x00};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.byte_at(uint16_t(0x1FF4 + i)), expected[i]) << "offset " << i;
    EXPECT_EQ(h.word_at(0x1FFE), h.address_of("after"));
    // PSHU S,X,A: S (=$1FF4) highest, then X, then A lowest.
    EXPECT_EQ(h.word_at(0x2FFE), 0x1FF4);
    EXPECT_EQ(h.word_at(0x2FFC), 0x1111);
    EXPECT_EQ(h.byte_at(0x2FFB), 0xAA);
    EXPECT_EQ(h.regs().a, 0xAA);
    EXPECT_EQ(h.regs().b, 0xBB);
    EXPECT_EQ(h.regs().dp, 0x20);
    EXPECT_EQ(h.regs().x, 0x1111);
    EXPECT_EQ(h.regs().y, 0x2222);
    EXPECT_EQ(h.regs().u, 0x3000);
    EXPECT_EQ(h.regs().s, 0x1FF4);  // from the U stack
}
