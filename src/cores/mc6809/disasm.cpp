// MC6809E disassembler. It reads the decoder's own opcode map (mc6809e_device::opcode_info),
// so what it prints is what the core executes. The text is Motorola syntax that the project's
// test assembler reads back to the same bytes: mnemonics in lower case, registers in upper
// case, '<' marks direct addressing, and an indexed offset that would fit a shorter form
// carries the prefix of the form actually encoded ('<<' 5-bit, '<' 8-bit, '>' 16-bit).
#include "cores/mc6809/mc6809.h"

#include "emu/diagnostics.h"

namespace {

// Chosen by post-byte bits 5 and 6, so 0x00-0x1F name X, 0x20-0x3F Y, 0x40-0x5F U and 0x60-0x7F S,
// again in each half.
const char* const index_names[4] = {"X", "Y", "U", "S"};
// Indexed by one nibble of a TFR/EXG post-byte; a null marks a code with no register name, and
// makes the caller print the post-byte as raw data.
const char* const pair_names[16] = {"D", "X", "Y", "U", "S", "PC", nullptr, nullptr,
                                    "A", "B", "CC", "DP", nullptr, nullptr, nullptr, nullptr};

// The masks keep the text at two or four digits whatever the caller passes: hex8(0x1FF) gives
// "$FF".
std::string hex8(unsigned value) { return string_format("$%02X", value & 0xFF); }
std::string hex16(unsigned value) { return string_format("$%04X", value & 0xFFFF); }

// The prefix that keeps an offset in the form it was encoded with.
const char* size_prefix(int offset, int encoded_bits) {
    // The only form shorter than a 5-bit offset is the one with no offset, so only a zero offset
    // needs marking, as "<<0,X".
    if (encoded_bits == 5) return offset == 0 ? "<<" : "";
    // An 8-bit offset in -16..15 would also fit five bits: offset 3 encoded in eight bits prints
    // "<3,X".
    if (encoded_bits == 8) return (offset >= -16 && offset <= 15) ? "<" : "";
    // A 16-bit offset in -128..127 would also fit eight bits.
    return (offset >= -128 && offset <= 127) ? ">" : "";
}

// Formats the indexed operand starting at bytes[0] (the post-byte); returns bytes used.
int format_indexed(const uint8_t* bytes, uint16_t postbyte_address, std::string& out) {
    uint8_t postbyte = bytes[0];
    const char* r = index_names[(postbyte >> 5) & 3];
    if (!(postbyte & 0x80)) {
        // Shifting the five offset bits to the top of a signed byte and back sign-extends them:
        // post-byte 0x1F gives 0xF8, which is -8, and -8 >> 3 is -1, printed "-1,X".
        int offset = int8_t(uint8_t(postbyte << 3)) >> 3;
        out = string_format("%s%d,%s", size_prefix(offset, 5), offset, r);
        return 1;
    }
    bool indirect = postbyte & 0x10;
    int used = 1;
    std::string inner;
    switch (postbyte & 0x0F) {
        // Cases 0 and 2 leave the text empty when indirect, which prints "?" below, since no [,R+]
        // or [,-R] is decoded.
        case 0x0: inner = indirect ? "" : string_format(",%s+", r); break;
        case 0x1: inner = string_format(",%s++", r); break;
        case 0x2: inner = indirect ? "" : string_format(",-%s", r); break;
        case 0x3: inner = string_format(",--%s", r); break;
        case 0x4: inner = string_format(",%s", r); break;
        case 0x5: inner = string_format("B,%s", r); break;
        case 0x6: inner = string_format("A,%s", r); break;
        case 0x8: {
            int offset = int8_t(bytes[1]);
            inner = string_format("%s%d,%s", size_prefix(offset, 8), offset, r);
            used = 2;
            break;
        }
        case 0x9: {
            // The two offset bytes are high byte first, as in every 16-bit operand here.
            int offset = int16_t(uint16_t(bytes[1] << 8 | bytes[2]));
            inner = string_format("%s%d,%s", size_prefix(offset, 16), offset, r);
            used = 3;
            break;
        }
        case 0xB: inner = string_format("D,%s", r); break;
        case 0xC: {
            int offset = int8_t(bytes[1]);
            // The target counts from the end of the instruction, the post-byte and one offset
            // byte: post-byte at $1001 with offset $10 gives $1013.
            uint16_t target = uint16_t(postbyte_address + 2 + offset);
            inner = string_format("%s%s,PCR", size_prefix(offset, 8), hex16(target).c_str());
            used = 2;
            break;
        }
        case 0xD: {
            int offset = int16_t(uint16_t(bytes[1] << 8 | bytes[2]));
            uint16_t target = uint16_t(postbyte_address + 3 + offset);
            inner = string_format("%s%s,PCR", size_prefix(offset, 16), hex16(target).c_str());
            used = 3;
            break;
        }
        case 0xF:  // the core fetches the address word with or without indirection
            // Without indirection the text stays empty and prints "?", but the three bytes still
            // count toward the length.
            if (indirect) inner = hex16(unsigned(bytes[1] << 8 | bytes[2]));
            used = 3;
            break;
        // Forms 0x7, 0xA and 0xE print "?" and use only the post-byte.
        default: break;
    }
    if (inner.empty()) {
        out = "?";  // undefined post-byte
        return used;
    }
    out = indirect ? "[" + inner + "]" : inner;
    return used;
}

std::string register_list(uint8_t list, const char* other_stack) {
    // An empty list has no register to name, so it prints as the immediate byte.
    if (list == 0) return "#$00";
    static const char* const names[8] = {"CC", "A", "B", "DP", "X", "Y", nullptr, "PC"};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(list & (1 << bit))) continue;
        if (!text.empty()) text += ',';
        // Bit 6 is the other stack pointer, which the caller names: PSHS/PULS move U and PSHU/PULU
        // move S.
        text += bit == 6 ? other_stack : names[bit];
    }
    return text;
}

}  // namespace

mc6809_disassembly mc6809_disassemble(uint16_t pc, const uint8_t* bytes) {
    int page = 0;
    int at = 0;
    // A prefix selects page 1 or 2 of the map and moves the opcode to the second byte.
    if (bytes[0] == 0x10 || bytes[0] == 0x11) {
        page = bytes[0] == 0x10 ? 1 : 2;
        at = 1;
    }
    uint8_t opcode = bytes[at];
    const mc6809_opcode_info& info = mc6809e_device::opcode_info(page, opcode);
    int length = at + 1;
    // An unnamed opcode prints as data bytes, prefix included, with a length of the bytes read so
    // far.
    if (!info.mnemonic) {
        std::string text = page ? string_format("fcb %s,%s", hex8(bytes[0]).c_str(), hex8(opcode).c_str())
                                : string_format("fcb %s", hex8(opcode).c_str());
        return {text, length};
    }
    const uint8_t* operand = bytes + length;
    std::string text;
    switch (info.mode) {
        case mc6809_mode::inherent:
        case mc6809_mode::undefined: break;
        case mc6809_mode::immediate8:
            text = "#" + hex8(operand[0]);
            length += 1;
            break;
        case mc6809_mode::immediate16:
            text = "#" + hex16(unsigned(operand[0] << 8 | operand[1]));
            length += 2;
            break;
        case mc6809_mode::direct:
            text = "<" + hex8(operand[0]);
            length += 1;
            break;
        case mc6809_mode::extended:
            text = hex16(unsigned(operand[0] << 8 | operand[1]));
            length += 2;
            break;
        case mc6809_mode::relative8:
            length += 1;
            // Length is advanced before the target is taken, because the offset counts from the
            // next instruction: pc $1000 with bytes 20 FE gives length 2 and target $1000.
            text = hex16(unsigned(pc + length + int8_t(operand[0])));
            break;
        case mc6809_mode::relative16:
            length += 2;
            // After a prefix length is already 2, so a long branch's target counts from pc + 4.
            text = hex16(unsigned(pc + length + int16_t(uint16_t(operand[0] << 8 | operand[1]))));
            break;
        case mc6809_mode::indexed:
            // PC-relative offsets count from the end of the instruction.
            length += format_indexed(operand, uint16_t(pc + length), text);
            break;
        case mc6809_mode::register_pair: {
            const char* from = pair_names[operand[0] >> 4];
            const char* to = pair_names[operand[0] & 0x0F];
            // If either nibble has no name the whole post-byte prints as an immediate, so the text
            // still stands for its bytes.
            text = from && to ? string_format("%s,%s", from, to) : "#" + hex8(operand[0]);
            length += 1;
            break;
        }
        case mc6809_mode::register_list_s:
            text = register_list(operand[0], "U");
            length += 1;
            break;
        case mc6809_mode::register_list_u:
            text = register_list(operand[0], "S");
            length += 1;
            break;
    }
    // Inherent and undefined forms leave the operand empty, so the mnemonic stands alone with no
    // trailing space.
    std::string result = info.mnemonic;
    if (!text.empty()) result += " " + text;
    return {result, length};
}
