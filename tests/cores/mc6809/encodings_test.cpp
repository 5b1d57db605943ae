// The reference encodings (produced by an independent 6809 assembler) against the test
// assembler, which uses the decoder's opcode map, and the disassembler against both.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "asm6809/asm6809.h"
#include "cores/mc6809/mc6809.h"
#include "emu/diagnostics.h"

namespace {

// One usable reference line: number is its 1-based line in the file, counting comment and blank
// lines; source is the text before ' | ' and bytes the hex after it.
struct reference_line {
    int number;
    std::string source;
    std::vector<uint8_t> bytes;
};

// A file that cannot be opened yields an empty vector, which the first test's size check catches.
// Lines that are empty, start with '#' or lack ' | ' are skipped.
std::vector<reference_line> load_reference() {
    std::ifstream file(std::string(DUNKORA_TEST_DIR) + "/mc6809-encodings.txt");
    std::vector<reference_line> lines;
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        if (text.empty() || text[0] == '#') continue;
        size_t bar = text.find(" | ");
        if (bar == std::string::npos) continue;
        reference_line line{number, text.substr(0, bar), {}};
        std::istringstream hex(text.substr(bar + 3));
        // Reads whitespace-separated hex tokens until one fails to parse; the uint8_t cast keeps
        // only the low byte of a larger value.
        for (unsigned byte; hex >> std::hex >> byte;) line.bytes.push_back(uint8_t(byte));
        lines.push_back(line);
    }
    return lines;
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) text += string_format("%02X ", b);
    return text;
}

// Disassembles `bytes` at `pc` and assembles the text again at `pc`.
std::vector<uint8_t> round_trip(uint16_t pc, const std::vector<uint8_t>& bytes, std::string& text, int& length) {
    // The disassembler always reads five bytes, the longest 6809 instruction; shorter input is
    // zero-padded and bytes past the fifth are dropped.
    uint8_t window[5] = {};
    for (size_t i = 0; i < bytes.size() && i < 5; ++i) window[i] = bytes[i];
    mc6809_disassembly d = mc6809_disassemble(pc, window);
    text = d.text;
    length = d.length;
    // Reassembling at the same origin keeps PC-relative and branch offsets unchanged. An assembly
    // error returns an empty vector, which then fails the byte comparison.
    asm6809::result r = asm6809::assemble(string_format(" org $%04X\n %s\n", pc, d.text.c_str()));
    if (!r.ok()) return {};
    return r.bytes();
}

}  // namespace

TEST(mc6809_encodings, every_reference_line_assembles_to_its_bytes) {
    std::vector<reference_line> lines = load_reference();
    ASSERT_GT(lines.size(), 300u) << "reference file missing or unreadable";
    for (const reference_line& line : lines) {
        asm6809::result r = asm6809::assemble(line.source + "\n");
        EXPECT_TRUE(r.ok()) << "line " << line.number << " '" << line.source << "': "
                            << (r.errors.empty() ? "" : r.errors.front());
        EXPECT_EQ(hex_bytes(r.bytes()), hex_bytes(line.bytes)) << "line " << line.number << " '" << line.source << "'";
    }
}

TEST(mc6809_encodings, every_reference_line_disassembles_to_text_that_reassembles) {
    for (const reference_line& line : load_reference()) {
        std::string text;
        int length = 0;
        std::vector<uint8_t> again = round_trip(0, line.bytes, text, length);
        // The length check makes sure the disassembler consumes exactly the reference instruction,
        // neither stopping short nor reading into the padding.
        EXPECT_EQ(length, int(line.bytes.size())) << "'" << line.source << "' -> '" << text << "'";
        EXPECT_EQ(hex_bytes(again), hex_bytes(line.bytes)) << "'" << line.source << "' -> '" << text << "'";
    }
}

TEST(mc6809_encodings, disassembler_text_for_representative_forms) {
    struct sample {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // At $8000, A6 8C 10 reads from $8003+$10 = $8013, and 20 FE branches from $8002 back 2 to
    // $8000. A6 88 05 shows '<' because 5 would also fit the 5-bit form. Undefined bytes come out
    // as fcb of just the bytes consumed.
    const sample samples[] = {
        {{0x86, 0x7F}, "lda #$7F"},
        {{0x96, 0x10}, "lda <$10"},
        {{0x10, 0x8E, 0x12, 0x34}, "ldy #$1234"},
        {{0xA6, 0x1F}, "lda -1,X"},
        {{0xA6, 0xA0}, "lda ,Y+"},
        {{0xA6, 0xD3}, "lda [,--U]"},
        {{0xA6, 0xE6}, "lda A,S"},
        {{0xA6, 0x8C, 0x10}, "lda $8013,PCR"},
        {{0xA6, 0x9F, 0xFF, 0xFE}, "lda [$FFFE]"},
        {{0xA6, 0x88, 0x05}, "lda <5,X"},
        {{0x20, 0xFE}, "bra $8000"},
        {{0x34, 0xFF}, "pshs CC,A,B,DP,X,Y,U,PC"},
        {{0x36, 0x40}, "pshu S"},
        {{0x1F, 0x89}, "tfr A,B"},
        {{0x01}, "fcb $01"},
        {{0x10, 0x01}, "fcb $10,$01"},
    };
    for (const sample& s : samples) {
        uint8_t window[5] = {};
        std::copy(s.bytes.begin(), s.bytes.end(), window);
        mc6809_disassembly d = mc6809_disassemble(0x8000, window);
        EXPECT_EQ(d.text, s.text);
        EXPECT_EQ(d.length, int(s.bytes.size())) << s.text;
    }
}

// Every defined opcode of every page, and every indexed post-byte, survives
// disassemble -> assemble unchanged: the two tools agree on the whole map.
TEST(mc6809_encodings, whole_opcode_map_round_trips_through_the_disassembler) {
    int checked = 0;
    // Page 0 is unprefixed; pages 1 and 2 take the $10 and $11 prefixes.
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            const mc6809_opcode_info& info = mc6809e_device::opcode_info(page, uint8_t(op));
            if (!info.mnemonic) continue;
            std::vector<uint8_t> prefix;
            if (page) prefix.push_back(page == 1 ? 0x10 : 0x11);
            prefix.push_back(uint8_t(op));
            // Indexed opcodes try all 256 post-bytes. Other opcodes run once with filler operand
            // bytes $12 $34 $56, which are cut back to the disassembled length before comparing.
            int postbytes = info.mode == mc6809_mode::indexed ? 256 : 1;
            for (int postbyte = 0; postbyte < postbytes; ++postbyte) {
                // PC-relative and [n16] ignore the register bits; only the canonical 00 form
                // can come back from text.
                bool register_ignored = (postbyte & 0x8E) == 0x8C || (postbyte & 0x9F) == 0x9F;
                // For example $AC decodes like $8C and reassembles as $8C, so for these forms only
                // post-bytes with bits 5-6 clear are checked.
                if (register_ignored && (postbyte & 0x60)) continue;
                std::vector<uint8_t> bytes = prefix;
                bytes.push_back(info.mode == mc6809_mode::indexed ? uint8_t(postbyte) : 0x12);
                bytes.push_back(0x34);
                bytes.push_back(0x56);
                std::string text;
                int length = 0;
                std::vector<uint8_t> again = round_trip(0x8000, bytes, text, length);
                // Skipped cases never reach the counter, so checked counts only round trips that
                // were actually compared.
                if (text.find('?') != std::string::npos) continue;  // undefined post-byte
                bytes.resize(size_t(length));
                EXPECT_EQ(hex_bytes(again), hex_bytes(bytes)) << "'" << text << "'";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}
