// Arithmetic, logic and shift instructions: results and condition codes, checked by running
// one instruction on an accumulator prepared by a short program.
#include "cores/mc6809/alu.h"
#include "harness.h"

namespace {

// Checks the 6809 arithmetic, logic and shift instructions by assembling short programs that load
// an accumulator, set the condition codes, run one instruction and stop at a self-branch, then
// compare registers and CC with table rows. Table rows become programs through alu_program or
// inline format strings and run in mc6809_harness up to the done label. Flags are compared only
// under each row's mask of defined bits. The last test calls mc6809_alu's add8, sub8, add16 and
// sub16 directly and checks their flags against a formula for every byte pair and carry, and for
// 16-bit edge values.
constexpr uint8_t H = cc_bits::h, N = cc_bits::n, Z = cc_bits::z, V = cc_bits::v, C = cc_bits::c;
// -1 lies outside 0..255, so it cannot be mistaken for an immediate byte.
constexpr int no_operand = -1;

// One row: accumulator and operand in, result and flags out, and the mask of flags compared. Add
// rows put H in the mask and the other rows leave it out.
struct alu_case {
    const char* op;
    uint8_t a;
    int operand;      // immediate byte, or no_operand for inherent forms
    uint8_t cc_in;    // H N Z V C given before the operation
    uint8_t result;
    uint8_t cc_out;   // expected H N Z V C
    uint8_t checked;  // flags the operation defines (H is undefined after most of them)
};

// The flags are set after lda because lda itself changes N, Z and V. andcc #0 clears every CC bit
// so that orcc leaves exactly cc_in. For example, {"adda", 0x7F, 1, 0, ...} becomes "start: lda
// #127 / andcc #0 / orcc #0 / adda #1 / done: bra done".
std::string alu_program(const alu_case& c) {
    // Inherent forms such as nega get no operand text.
    std::string operand = c.operand == no_operand ? "" : string_format(" #%d", c.operand);
    return string_format(" org $1000\nstart: lda #%d\n andcc #0\n orcc #%d\n %s%s\ndone: bra done\n", c.a,
                         c.cc_in, c.op, operand.c_str());
}

}  // namespace

TEST(mc6809_alu, eight_bit_operations_set_result_and_flags) {
    const uint8_t nzvc = N | Z | V | C;
    const alu_case cases[] = {
        {"adda", 0x7F, 0x01, 0, 0x80, H | N | V, H | nzvc},
        {"adda", 0xFF, 0x01, 0, 0x00, H | Z | C, H | nzvc},
        {"adda", 0x80, 0x80, 0, 0x00, Z | V | C, H | nzvc},
        {"adda", 0x12, 0x34, C, 0x46, 0, H | nzvc},  // ADD ignores the carry in
        {"adca", 0x0E, 0x01, C, 0x10, H, H | nzvc},
        {"adca", 0x7F, 0x00, C, 0x80, H | N | V, H | nzvc},
        {"suba", 0x00, 0x01, 0, 0xFF, N | C, nzvc},
        {"suba", 0x80, 0x01, 0, 0x7F, V, nzvc},
        {"suba", 0x7F, 0xFF, 0, 0x80, N | V | C, nzvc},
        {"sbca", 0x10, 0x0F, C, 0x00, Z, nzvc},
        {"sbca", 0x00, 0x00, C, 0xFF, N | C, nzvc},
        {"cmpa", 0x05, 0x05, 0, 0x05, Z, nzvc},
        {"cmpa", 0x01, 0x02, 0, 0x01, N | C, nzvc},
        {"cmpa", 0x80, 0x01, 0, 0x80, V, nzvc},
        {"anda", 0xF0, 0x0F, V | C, 0x00, Z | C, nzvc},  // V cleared, C kept
        {"ora", 0x80, 0x01, 0, 0x81, N, nzvc},
        {"eora", 0xFF, 0xFF, V, 0x00, Z, nzvc},
        {"bita", 0x80, 0x80, 0, 0x80, N, nzvc},
        {"lda", 0x55, 0x00, V | C, 0x00, Z | C, nzvc},
        {"nega", 0x01, no_operand, 0, 0xFF, N | C, nzvc},
        {"nega", 0x80, no_operand, 0, 0x80, N | V | C, nzvc},
        {"nega", 0x00, no_operand, C, 0x00, Z, nzvc},
        {"coma", 0x00, no_operand, V, 0xFF, N | C, nzvc},
        {"lsra", 0x01, no_operand, N, 0x00, Z | C, nzvc & ~V},
        {"rora", 0x01, no_operand, C, 0x80, N | C, nzvc & ~V},
        {"rora", 0x02, no_operand, 0, 0x01, 0, nzvc & ~V},
        {"asra", 0x81, no_operand, 0, 0xC0, N | C, nzvc & ~V},
        {"lsla", 0x40, no_operand, 0, 0x80, N | V, nzvc},
        {"lsla", 0xC0, no_operand, 0, 0x80, N | C, nzvc},
        {"rola", 0x80, no_operand, 0, 0x00, Z | V | C, nzvc},
        {"rola", 0x01, no_operand, C, 0x03, 0, nzvc},
        {"deca", 0x80, no_operand, C, 0x7F, V | C, nzvc},  // C untouched
        {"deca", 0x01, no_operand, 0, 0x00, Z, nzvc},
        {"inca", 0x7F, no_operand, 0, 0x80, N | V, nzvc},
        {"inca", 0xFF, no_operand, C, 0x00, Z | C, nzvc},
        {"tsta", 0x80, no_operand, V | C, 0x80, N | C, nzvc},
        {"clra", 0x55, no_operand, N | V | C, 0x00, Z, nzvc},
    };
    for (const alu_case& c : cases) {
        SCOPED_TRACE(string_format("%s a=%02X operand=%d cc_in=%02X", c.op, c.a, c.operand, c.cc_in));
        mc6809_harness h(alu_program(c));
        h.run_to_label();
        EXPECT_EQ(h.regs().a, c.result);
        // Flags outside checked are ignored. The lsra and rora rows drop V from the mask, so any V
        // the emulator produces there passes.
        EXPECT_EQ(h.regs().cc & c.checked, c.cc_out & c.checked) << h.describe();
    }
}

// The B forms share the A forms' flag rules; one program per pair shows they act on B.
TEST(mc6809_alu, b_accumulator_forms_act_on_b_only) {
    // A is loaded with $AA and never touched, so its final value shows that none of the B
    // instructions wrote A. The running B values in the comments trace the chain, and each step
    // feeds the next.
    mc6809_harness h(R"(
        org $1000
start:  lda #$AA
        ldb #$0F
        addb #$01      ; B = $10
        subb #$02      ; $0E
        andb #$0C      ; $0C
        orb #$30       ; $3C
        eorb #$FF      ; $C3
        lsrb           ; $61, C=1
        adcb #$00      ; $62
        rolb           ; $C4
        asrb           ; $E2
        comb           ; $1D
        negb           ; $E3
        incb           ; $E4
        decb           ; $E3
        stb result
done:   bra done
result: rmb 1
)");
    h.run_to_label();
    EXPECT_EQ(h.regs().b, 0xE3);
    EXPECT_EQ(h.byte_at(h.address_of("result")), 0xE3);
    EXPECT_EQ(h.regs().a, 0xAA);
}

TEST(mc6809_alu, sixteen_bit_arithmetic_and_compares) {
    // expected_d is checked only when the setup loads D. Rows that load X, Y, U or S leave it at 0
    // unchecked.
    struct case16 {
        const char* setup;
        const char* op;
        uint16_t expected_d;
        uint8_t cc_out;  // N Z V C
    };
    const case16 cases[] = {
        {"ldd #$7FFF", "addd #1", 0x8000, N | V},
        {"ldd #$FFFF", "addd #1", 0x0000, Z | C},
        {"ldd #$00FF", "addd #$0101", 0x0200, 0},
        {"ldd #0", "subd #1", 0xFFFF, N | C},
        {"ldd #$8000", "subd #1", 0x7FFF, V},
        {"ldd #$1234", "cmpd #$1234", 0x1234, Z},
        {"ldx #$1234", "cmpx #$1235", 0, N | C},
        {"ldy #$8000", "cmpy #1", 0, V},
        {"ldu #2", "cmpu #1", 0, 0},
        {"lds #1", "cmps #$FFFF", 0, C},
        {"ldd #$8000", "ldd #0", 0, Z},
        {"ldx #$8000", "ldx #$8000", 0, N},
    };
    for (const case16& c : cases) {
        SCOPED_TRACE(string_format("%s / %s", c.setup, c.op));
        // ldd #0 runs first so D is defined in every row. andcc #0 after the setup clears the
        // flags left by the load, so cc_out reflects only op. In the last two rows op is itself a
        // load and sets N or Z.
        mc6809_harness h(string_format(" org $1000\nstart: ldd #0\n %s\n andcc #0\n %s\ndone: bra done\n", c.setup, c.op));
        h.run_to_label();
        // A prefix test: rfind from position 0 matches only if setup starts with "ldd".
        if (std::string(c.setup).rfind("ldd", 0) == 0) {
            EXPECT_EQ(h.regs().d(), c.expected_d);
        }
        EXPECT_EQ(h.regs().cc & (N | Z | V | C), c.cc_out) << h.describe();
    }
}

// DAA after ADDA/ADCA turns a binary sum of two BCD bytes into BCD, with the decimal carry.
TEST(mc6809_alu, daa_corrects_bcd_sums) {
    struct bcd_case {
        uint8_t x, y, sum;
        bool carry;
    };
    const bcd_case cases[] = {
        {0x19, 0x28, 0x47, false}, {0x99, 0x01, 0x00, true}, {0x45, 0x45, 0x90, false},
        {0x09, 0x09, 0x18, false}, {0x50, 0x60, 0x10, true}, {0x99, 0x99, 0x98, true},
        {0x00, 0x00, 0x00, false}, {0x38, 0x62, 0x00, true},
    };
    for (const bcd_case& c : cases) {
        SCOPED_TRACE(string_format("%02X + %02X", c.x, c.y));
        // ADDA adds no carry in, so DAA sees only the binary sum and its carries. For example, $99
        // + $01 gives $9A, which DAA corrects to $00 with C set.
        mc6809_harness h(string_format(" org $1000\nstart: lda #$%02X\n adda #$%02X\n daa\ndone: bra done\n", c.x, c.y));
        h.run_to_label();
        EXPECT_EQ(h.regs().a, c.sum);
        EXPECT_EQ(bool(h.regs().cc & C), c.carry);
        // Z must follow the corrected BCD result, not the binary sum. For example, $38 + $62 = $9A
        // in binary and $00 in BCD.
        EXPECT_EQ(bool(h.regs().cc & Z), c.sum == 0);
    }
}

TEST(mc6809_alu, mul_sex_and_abx) {
    mc6809_harness h(R"(
        org $1000
start:  lda #200
        ldb #150
        mul             ; D = 30000 = $7530, C = bit 7 of B = 0
        std product
        tfr cc,a
        sta mul_cc
        lda #$0F
        ldb #$10
        mul             ; $00F0: C = 1
        tfr cc,a
        sta mul_cc2
        clra
        clrb
        mul             ; zero: Z
        tfr cc,a
        sta mul_cc3
        ldb #$80
        sex             ; D = $FF80, N
        std sex_d
        ldx #$10F0
        ldb #$20
        abx             ; unsigned: X = $1110
done:   bra done
product: rmb 2
mul_cc:  rmb 1
mul_cc2: rmb 1
mul_cc3: rmb 1
sex_d:   rmb 2
)");
    h.run_to_label();
    // 200 * 150 = 30000 fits in D. MUL's C copies bit 7 of the low byte: $30 gives C clear, and
    // $F0 from $0F * $10 gives C set.
    EXPECT_EQ(h.word_at(h.address_of("product")), 30000);
    EXPECT_EQ(h.byte_at(h.address_of("mul_cc")) & (Z | C), 0);
    EXPECT_EQ(h.byte_at(h.address_of("mul_cc2")) & (Z | C), C);
    EXPECT_EQ(h.byte_at(h.address_of("mul_cc3")) & (Z | C), Z);
    EXPECT_EQ(h.word_at(h.address_of("sex_d")), 0xFF80);
    EXPECT_EQ(h.regs().x, 0x1110);
}

// Read-modify-write on memory through direct, indexed and extended forms.
TEST(mc6809_alu, memory_read_modify_write_forms) {
    // The carry into rol 3,x comes from lsr ,x just before it, and the carry into ror 8,x comes
    // from lsl 7,x. Reordering these lines changes the expected bytes.
    mc6809_harness h(R"(
        org $1000
start:  lda #$20
        tfr a,dp
        ldx #$2000
        inc <$10        ; $2010: $7F -> $80
        neg 1,x         ; $2001: $01 -> $FF
        com $2002       ; $00 -> $FF
        lsr ,x          ; $2000: $81 -> $40, C
        rol 3,x         ; $2003: $40 -> $81 (carry in)
        dec $2004       ; $00 -> $FF
        clr 5,x         ; $2005 -> 0
        asr 6,x         ; $2006: $80 -> $C0
        lsl 7,x         ; $2007: $81 -> $02, C
        ror 8,x         ; $2008: $00 -> $80 (carry in)
        tst 9,x         ; $2009 unchanged, N
done:   bra done
        org $2000
        fcb $81,$01,$00,$40,$00,$77,$80,$81,$00,$F0
        org $2010
        fcb $7F
)");
    h.run_to_label();
    const uint8_t expected[] = {0x40, 0xFF, 0xFF, 0x81, 0xFF, 0x00, 0xC0, 0x02, 0x80, 0xF0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.byte_at(uint16_t(0x2000 + i)), expected[i]) << "byte " << i;
    EXPECT_EQ(h.byte_at(0x2010), 0x80);
    // Only the last instruction's flags remain. tst of $F0 sets N and clears Z and V, and C is not
    // compared.
    EXPECT_EQ(h.regs().cc & (N | Z | V), N);
}

// The flags of additions and subtractions are worked out from the carries with shifts; they
// must be those of the arithmetic's definition for every pair of bytes and carry in, and for
// 16-bit operands around each sign and carry boundary. Other flag bits pass through.
TEST(mc6809_alu, add_and_subtract_flags_match_their_definition) {
    // sum is the exact unsigned result and signed_sum the exact signed one, with no wrap. N is the
    // top bit of the wrapped result r, and Z is set when r is 0. V is set when signed_sum leaves
    // -top/2..top/2-1. C is set when sum is negative (a borrow) or reaches top. Example for 8
    // bits: 0x80 - 0x01 gives sum 127 and signed_sum -129, so V is set and C is clear.
    const auto expected = [](int sum, int signed_sum, int bits) {
        const int top = 1 << bits;
        const int r = sum & (top - 1);
        return uint8_t((r & top >> 1 ? N : 0) | (r == 0 ? Z : 0) |
                       (signed_sum < -(top >> 1) || signed_sum >= top >> 1 ? V : 0) |
                       (sum < 0 || sum >= top ? C : 0));
    };
    const uint8_t kept = cc_bits::e | cc_bits::f | cc_bits::i;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // ASSERT_ rather than EXPECT_ stops at the first mismatch, so a wrong helper cannot
            // report up to 131072 failing cases.
            for (int carry = 0; carry < 2; ++carry) {
                const int sa = int8_t(a), sb = int8_t(b);
                uint8_t flags = kept;
                const uint8_t sum = mc6809_alu::add8(flags, uint8_t(a), uint8_t(b), uint8_t(carry));
                ASSERT_EQ(sum, uint8_t(a + b + carry));
                // H is the carry out of bit 3: the low nibbles plus the carry in exceed 15.
                const uint8_t half = (a & 15) + (b & 15) + carry > 15 ? H : 0;
                ASSERT_EQ(flags, kept | half | expected(a + b + carry, sa + sb + carry, 8))
                    << a << " + " << b << " + " << carry;
                // Setting H before sub8 shows the subtraction leaves H as it was.
                flags = kept | H;  // H is left as it was by subtraction
                const uint8_t diff = mc6809_alu::sub8(flags, uint8_t(a), uint8_t(b), uint8_t(carry));
                ASSERT_EQ(diff, uint8_t(a - b - carry));
                ASSERT_EQ(flags, kept | H | expected(a - b - carry, sa - sb - carry, 8))
                    << a << " - " << b << " - " << carry;
            }
        }
    }
    // The edges sit on either side of the byte boundary and the sign and carry boundaries, so
    // every overflow and carry case appears among the 100 pairs.
    const int edges[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
    for (int a : edges) {
        for (int b : edges) {
            const int sa = int16_t(a), sb = int16_t(b);
            // The 16-bit helpers also leave H as they found it, so H is set beforehand and
            // expected back.
            uint8_t flags = kept | H;
            EXPECT_EQ(mc6809_alu::add16(flags, uint16_t(a), uint16_t(b)), uint16_t(a + b));
            EXPECT_EQ(flags, kept | H | expected(a + b, sa + sb, 16)) << a << " + " << b;
            flags = kept | H;
            EXPECT_EQ(mc6809_alu::sub16(flags, uint16_t(a), uint16_t(b)), uint16_t(a - b));
            EXPECT_EQ(flags, kept | H | expected(a - b, sa - sb, 16)) << a << " - " << b;
        }
    }
}
