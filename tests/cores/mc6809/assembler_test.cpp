// The test assembler itself: directives, expressions, forward references and its errors.
#include <gtest/gtest.h>

#include "asm6809/asm6809.h"
#include "emu/diagnostics.h"

namespace {

// Formats each byte as two uppercase hex digits and a space, so expected strings keep a trailing
// space and an empty vector gives an empty string.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) text += string_format("%02X ", b);
    return text;
}

}  // namespace

TEST(asm6809, directives_and_expressions) {
    // Traced: table holds five fcb bytes at $100; fdb puts $0100 at $105, then * gives $0107, the
    // address of that word itself; fcc keeps the quoted ';' as data; rmb 2 skips $10E-$10F, so
    // after is $110. The last line gives 16>>1 = 8, $F0, 3 (integer division), $11 (<< binds
    // tighter than |) and $3B for the quoted semicolon.
    asm6809::result r = asm6809::assemble(R"(
* a comment line
size    equ 4*2+1           ; 9
        org $100
table   fcb 1,-1,'A,%1010,size
        fdb table,*,$ABCD
        fcc "Hi;"
        rmb 2
after:  fcb (after-table)>>1, ~0&$F0, 7/2, 1<<4|1, ';
)");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.symbol("size"), 9);
    EXPECT_EQ(r.symbol("table"), 0x100);
    EXPECT_EQ(r.symbol("after"), 0x100 + 5 + 6 + 3 + 2);
    ASSERT_EQ(r.segments.size(), 2u) << "rmb leaves a gap";
    EXPECT_EQ(hex(r.segments[0].bytes), "01 FF 41 0A 09 01 00 01 07 AB CD 48 69 3B ");
    EXPECT_EQ(hex(r.segments[1].bytes), "08 F0 03 11 3B ");
}

// An operand whose value is only known in the second pass keeps its long form in both, so
// the labels after it do not move.
TEST(asm6809, forward_references_keep_long_forms) {
    // In pass one offset is unknown, so the first lda takes the 16-bit form (A6 89 00 02, four
    // bytes), while lda 2,x gets the 5-bit form (A6 02); this puts there at $1008 in both passes,
    // and the bra gets offset 00.
    asm6809::result r = asm6809::assemble(R"(
        org $1000
        lda offset,x        ; not yet defined: 16-bit offset
        lda 2,x
        bra there
there:  ldx #there
offset  equ 2
)");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(hex(r.bytes()), "A6 89 00 02 A6 02 20 00 8E 10 08 ");
    EXPECT_EQ(r.symbol("there"), 0x1008);
}

// With DP at $20, only $2000-$20FF take the two-byte direct form; '<' and '>' override that choice
// either way.
TEST(asm6809, setdp_selects_direct_addressing) {
    asm6809::result r = asm6809::assemble(R"(
        setdp $20
        lda $2010           ; in the page: direct
        lda $3010           ; elsewhere: extended
        lda >$2010          ; forced extended
        lda <$40            ; forced direct
)");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(hex(r.bytes()), "96 10 B6 30 10 B6 20 10 96 40 ");
}

TEST(asm6809, errors_name_the_line) {
    struct error_case {
        const char* source;
        const char* message;
    };
    const error_case cases[] = {
        {" lda nowhere\n", "line 1: undefined symbol"},
        {"\n bra far\n org $2000\nfar nop\n", "line 2: branch target out of range"},
        {" frob #1\n", "line 1: unknown mnemonic 'frob'"},
        {"x nop\nx nop\n", "line 2: duplicate label 'x'"},
        {" lda #256\n", "line 1: value 256 does not fit a byte"},
        {" lda ,q\n", "line 1: bad index register"},
        {" lda [,x+]\n", "line 1: no indirect form"},
        {" lda [<<1,x]\n", "line 1: no 5-bit form"},
        {" lda <<16,x\n", "line 1: offset out of 5-bit range"},
        {" tfr x,q\n", "line 1: bad register pair"},
        {" pshs s\n", "line 1: bad register 'S' in list"},
        {" nop 1\n", "line 1: 'nop' takes no operand"},
        {" sta #1\n", "line 1: 'sta' has no immediate form"},
        {" lda 1+\n", "line 1: missing operand"},
    };
    for (const error_case& c : cases) {
        asm6809::result r = asm6809::assemble(c.source);
        ASSERT_FALSE(r.ok()) << c.source;
        // rfind(message, 0) == 0 checks only that the first error starts with the expected text,
        // so further detail may follow it.
        EXPECT_EQ(r.errors.front().rfind(c.message, 0), 0u) << c.source << " gave: " << r.errors.front();
    }
}
