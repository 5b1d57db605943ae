// Instruction words: the assembler against the bit layouts of the manual's coding tables,
// and the disassembler reading every form the assembler accepts back to the same text.
#include <random>

#include "harness.h"

namespace {

// Text as the disassembler prints it, and the word. The first five are the interrupt
// handler idiom "ENA SEC_REG; SI = DM(x); DM(x) = SI; DIS SEC_REG; RTI" as chip words.
const struct {
    const char* text;
    uint32_t word;
} encodings[] = {
    {"ENA SEC_REG", 0x0C0030},
    {"SI = DM(0x0482)", 0x804828},
    {"DM(0x0482) = SI", 0x904828},
    {"DIS SEC_REG", 0x0C0020},
    {"RTI", 0x0A001F},
    {"RTS", 0x0A000F},
    {"IF NE RTS", 0x0A0001},
    {"NOP", 0x000000},
    {"IDLE", 0x028000},
    {"AX0 = 0x1234", 0x412340},
    {"SR1 = 0xFFFF", 0x4FFFFF},
    {"I0 = 0x0100", 0x341000},
    {"M5 = 0x3FFF", 0x3BFFF5},
    {"CNTR = 0x000A", 0x3C00A5},
    {"AX0 = AX1", 0x0D0001},
    {"I7 = MSTAT", 0x0D0B31},
    {"AR = AX0 + AY0", 0x22600F},
    {"IF EQ AR = AX0 + AY0", 0x226000},
    {"IF NOT CE AF = AR - AY1", 0x26EA0E},
    {"MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M1), MY0 = PM(I4, M5)", 0xE90011},
    {"AX1 = DM(I2, M3), AY0 = PM(I7, M4)", 0xC400CB},
    {"AR = AX0 - AY0, AX0 = DM(I5, M6)", 0x72E006},
    {"MF = MR - MX1 * MY0 (UU), PM(I6, M7) = SR0", 0x5DE1EB},
    {"AR = ABS AX1, AY0 = SR1", 0x2BE14F},
    {"DM(I1, M0) = 0x5555", 0xA55554},
    {"JUMP 0x0123", 0x18123F},
    {"IF NE CALL 0x0010", 0x1C0101},
    {"JUMP (I4)", 0x0B000F},
    {"IF AC CALL (I6)", 0x0B0098},
    {"DO 0x0040 UNTIL CE", 0x14040E},
    {"DO 0x3FFF UNTIL FOREVER", 0x17FFFF},
    {"SE = EXP SI (HI)", 0x0E600F},
    {"IF GT SR = SR OR ASHIFT AR (LO)", 0x0E3A02},
    {"SR = LSHIFT SI BY 3 (HI)", 0x0F0003},
    {"SR = ASHIFT MR1 BY -1 (LO)", 0x0F34FF},
    {"SB = EXPADJ SI, AX0 = DM(I3, M2)", 0x12780E},
    {"SR = NORM SR1 (HI), PM(I4, M4) = AX1", 0x11C710},
    {"SR = LSHIFT SI (LO), SI = SR0", 0x10108E},
    {"IF MV SAT MR", 0x050000},
    {"MODIFY (I5, M6)", 0x090016},
    {"DIVS AY1, AX0", 0x060800},
    {"DIVQ AX1", 0x071100},
    {"PUSH STS", 0x040002},
    {"POP STS, POP CNTR, POP LOOP, POP PC", 0x04001F},
    {"ENA TIMER, DIS M_MODE, ENA AR_SAT, ENA BIT_REV", 0x0CECC0},
    {"TOGGLE FLAG_OUT", 0x02040F},
    {"IF EQ SET FL0, RESET FL2", 0x020320},
    {"IF FLAG_IN JUMP 0x1234", 0x032346},
    {"IF NOT FLAG_IN CALL 0x0050", 0x030501},
};

}  // namespace

TEST(adsp2105_encodings, assembler_matches_the_coding_tables) {
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.text);
        uint32_t word = 0;
        std::string error;
        EXPECT_TRUE(asm2105::assemble_instruction(e.text, word, error)) << error;
        EXPECT_EQ(word, e.word) << string_format("%06X", word);
        EXPECT_EQ(adsp2105_disassemble(e.word), e.text);
    }
}

// Everything the disassembler prints is accepted and prints the same again: all
// conditional ALU/MAC and shifter forms, and a large random sample of all words.
TEST(adsp2105_encodings, disassembly_round_trip) {
    auto check = [](uint32_t word) {
        const std::string text = adsp2105_disassemble(word);
        if (text.rfind(".word", 0) == 0) return true;
        uint32_t again = 0;
        std::string error;
        const bool ok = asm2105::assemble_instruction(text, again, error) && adsp2105_disassemble(again) == text;
        EXPECT_TRUE(ok) << string_format("%06X: ", word) << text << " -> " << error;
        return ok;
    };
    for (uint32_t fields = 0; fields < 0x4000; ++fields)
        if (!check(0x200000 | fields << 4 | (fields & 15))) return;  // ALU/MAC: Z AMF YOP XOP, COND
    for (uint32_t fields = 0; fields < 0x800; ++fields)
        if (!check(0x0E0000 | (fields & 0x7F) << 8 | (fields >> 7))) return;  // shifter: SF XOP, COND
    std::mt19937 random(2105);
    int printed = 0;
    for (int k = 0; k < 200000; ++k) {
        const uint32_t word = random() & 0xFFFFFF;
        if (!check(word) && ++printed > 5) return;
    }
}

TEST(adsp2105_assembler, directives_expressions_and_errors) {
    const asm2105::result r = asm2105::assemble(R"(
            .const BASE = 0x40 + 2 * 4   { = 0x48 }
            .dm
            .org BASE
    table:  .var 1, -1, BASE >> 1, 0b101 | 0x10
            .space 3
    after:  .var 7
            .pm
            .org 0x10
    go:     I0 = table; AX0 = after - table   // two statements on a line
    here:   .var 0xABCDEF
            .var16 -2
            JUMP go;)");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.symbol("table"), 0x48);
    EXPECT_EQ(r.symbol("AFTER"), 0x48 + 7);
    EXPECT_EQ(r.dm[0x48], 1);
    EXPECT_EQ(r.dm[0x49], 0xFFFF);
    EXPECT_EQ(r.dm[0x4A], 0x24);
    EXPECT_EQ(r.dm[0x4B], 0x15);
    EXPECT_EQ(r.dm[0x4F], 7);
    EXPECT_EQ(r.pm[0x10], 0x340480u);
    EXPECT_EQ(r.pm[0x11], 0x400070u);
    EXPECT_EQ(r.pm[0x12], 0xABCDEFu);
    EXPECT_EQ(r.pm[0x13], 0xFFFE00u);
    EXPECT_EQ(r.pm[0x14], 0x18010Fu);
    EXPECT_EQ(r.instructions.size(), 3u);

    const char* const bad[] = {
        "AX0 = nowhere",                    // undefined symbol
        "AX0 = 0x10000",                    // out of range
        "MR = MR + MX0 * MY0 (SS), AF = DM(I0, M1)",  // AF is no transfer register
        "AX0 = DM(I0, M4)",                 // I and M of different DAGs
        "AX0 = PM(I0, M0)",                 // program memory through DAG1
        "IF EQ AX0 = 1",                    // loads are not conditional
        "AR = AX0 + AY0, MX0 = DM(I0, M0), AY0 = PM(I4, M4), AX0 = AX1",
        "FROB AX0",
    };
    for (const char* text : bad) {
        uint32_t word;
        std::string error;
        EXPECT_FALSE(asm2105::assemble_instruction(text, word, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_FALSE(asm2105::assemble("a: NOP\na: NOP").ok()) << "a label defined twice";
}
