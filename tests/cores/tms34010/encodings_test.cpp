// Every line of TI's own assembler output must assemble to exactly its words with our
// assembler and disassemble back to the same instruction.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "asm34010/asm34010.h"
#include "cores/tms34010/disasm.h"
#include "cores/tms34010/ops.h"

namespace {

struct reference_line {
    std::string source;
    std::vector<uint16_t> words;
};

std::vector<reference_line> load_reference() {
    std::ifstream file(std::string(DUNKORA_TEST_DIR) + "/tms34010-encodings.txt");
    std::vector<reference_line> lines;
    std::string text;
    while (std::getline(file, text)) {
        if (text.empty() || text[0] == '#') continue;
        size_t bar = text.find('|');
        reference_line line;
        line.source = text.substr(0, bar - 1);
        std::istringstream hex(text.substr(bar + 1));
        std::string word;
        while (hex >> word) line.words.push_back(uint16_t(std::stoul(word, nullptr, 16)));
        lines.push_back(line);
    }
    return lines;
}

// Condition codes with several names disassemble under one of them.
std::string canonical(std::string text) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"jrc ", "jrlo "}, {"jrb ", "jrlo "}, {"jrnc ", "jrhs "}, {"jrnb ", "jrhs "},
        {"jrz ", "jreq "}, {"jrnz ", "jrne "}, {"jac ", "jalo "}, {"jab ", "jalo "},
        {"janc ", "jahs "}, {"janb ", "jahs "}, {"jaz ", "jaeq "}, {"janz ", "jane "},
    };
    for (auto [from, to] : aliases)
        if (text.rfind(from, 0) == 0) return to + text.substr(std::string(from).size());
    return text;
}

constexpr uint32_t origin = 0x10000;

TEST(Tms34010Encodings, ReferenceFileIsComplete) {
    EXPECT_EQ(load_reference().size(), 170u);
}

TEST(Tms34010Encodings, AssemblerMatchesTiAssembler) {
    for (const auto& line : load_reference()) {
        SCOPED_TRACE(line.source);
        auto program = asm34010::assemble(line.source, origin);
        EXPECT_EQ(program.words(), line.words);
    }
}

TEST(Tms34010Encodings, DisassemblerReadsBackTheSameInstruction) {
    for (const auto& line : load_reference()) {
        SCOPED_TRACE(line.source);
        // "main: X main" branches to itself: the disassembler names the target's address.
        std::string expected = line.source;
        if (expected.rfind("main: ", 0) == 0) {
            expected = expected.substr(6);
            expected.replace(expected.rfind("main"), 4, std::to_string(origin));
        }
        auto result = tms34010_disassemble(origin, line.words.data(), line.words.size());
        EXPECT_EQ(canonical(result.text), canonical(expected));
        EXPECT_EQ(result.words, int(line.words.size()));
    }
}

TEST(Tms34010Assembler, ForwardLabelsPickShortFormsOnceKnown) {
    auto program = asm34010::assemble(
        "start: jruc ahead\n"
        "       movi skip, a0\n"
        "       dsjs a1, start\n"
        "ahead: nop\n"
        "skip:  .long 0x12345678\n",
        0);
    // jruc short (1 word), movi with a 16-bit value (2), dsjs (1), nop (1), .long (2).
    ASSERT_EQ(program.words().size(), 7u);
    EXPECT_EQ(program.label("ahead"), 4u * 16);
    EXPECT_EQ(program.words()[0], 0xC003);
    EXPECT_EQ(program.words()[2], 5 * 16);
    EXPECT_EQ(program.words()[3], 0x3C81);  // backward 4 words, A1
}

TEST(Tms34010Assembler, RejectsBadInput) {
    const char* bad[] = {
        "add a1, b2",          // registers of different files
        "frob a1",             // unknown mnemonic
        "addk 33, a0",         // constant out of range
        "move a0, a1, 0",      // register moves take no field
        "x: nop\nx: nop",      // label twice
        "movb *a0+, a1",       // no such MOVB form
        "dsjs a0, far\n .org 0x1000\nfar: nop",  // DSJS reaches 31 words
    };
    for (const char* source : bad) {
        SCOPED_TRACE(source);
        EXPECT_THROW(asm34010::assemble(source), asm34010::assembly_error);
    }
}

TEST(Tms34010Assembler, AcceptsUpperCaseAndTiNumbers) {
    auto program = asm34010::assemble("  MOVI >1234, A3\n  MOVE *B2(-2), SP, 1\n  .word 0xBEEF, -1\n");
    EXPECT_EQ(program.words(), (std::vector<uint16_t>{0x09C3, 0x1234, 0xB65F, 0xFFFE, 0xBEEF, 0xFFFF}));
}

}  // namespace

namespace {

// Over the whole opcode space: the decoder and the disassembler agree on which words are
// instructions, and everything the disassembler prints assembles back to an instruction
// that reads the same.
TEST(Tms34010Encodings, EveryOpcodeRoundTripsThroughTheAssembler) {
    const tms34010_decode_table& decoder = tms34010_decoder();
    int instructions = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
        const uint16_t words[5] = {uint16_t(op), 0x1234, 0x0005, 0x5678, 0x0006};
        auto text = tms34010_disassemble(origin, words, 5);
        bool illegal = decoder.entry[op].handler == tms34010_ops::illegal;
        ASSERT_EQ(illegal, text.text.rfind(".word", 0) == 0) << std::hex << op << " " << text.text;
        if (illegal) continue;
        ++instructions;
        asm34010::program program;
        try {
            program = asm34010::assemble(text.text, origin);
        } catch (const asm34010::assembly_error& e) {
            FAIL() << std::hex << op << ": " << text.text << ": " << e.what();
        }
        ASSERT_EQ(program.words().size(), size_t(text.words)) << std::hex << op << " " << text.text;
        auto again = tms34010_disassemble(origin, program.words().data(), program.words().size());
        ASSERT_EQ(again.text, text.text) << std::hex << op;
    }
    EXPECT_GT(instructions, 40000);
}

}  // namespace
