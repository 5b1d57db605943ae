// Two passes over the source: the first defines every label, the second emits bytes. Where a
// size depends on a value (indexed offsets, direct page), an operand that was still unknown
// in the first pass takes the long form in both passes, so labels never move between them.
//
// The opcode map is the decoder's own (mc6809e_device::opcode_info): the instruction bytes
// this assembler emits are exactly those the core decodes, and the reference encodings check
// that map against an independent assembler.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "tools/asm6809/asm6809.h"
#include "tools/asm6809/expression.h"
#include "cores/mc6809/mc6809.h"

namespace asm6809 {

// Concatenates the segments in the order they were created, which follows the source rather than
// the addresses, so after an org that goes backwards the result is not in address order.
std::vector<uint8_t> result::bytes() const {
    std::vector<uint8_t> all;
    for (const segment& s : segments) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    return all;
}

// The index is cast to uint16_t, so a segment that runs past $FFFF continues at $0000; memory must
// therefore hold all 65536 bytes.
void result::load(uint8_t* memory) const {
    for (const segment& s : segments)
        for (size_t i = 0; i < s.bytes.size(); ++i) memory[uint16_t(s.origin + i)] = s.bytes[i];
}

namespace {

using mode = mc6809_mode;
// Relies on undefined being the last enumerator of mc6809_mode, so that every mode value indexes
// opcode_forms::code.
constexpr int mode_count = int(mode::undefined) + 1;

// page << 8 | opcode for each operand form of one mnemonic; -1 where the form does not exist.
struct opcode_forms {
    // Indexed by int(mode); page 0 is unprefixed, while pages 1 and 2 become the prefix bytes $10
    // and $11 in instruction().
    int code[mode_count];
};

// Built once, on first use, by walking all three pages of 256 opcodes in the decoder's table. A
// mnemonic seen for the first time starts with every form at -1, and each opcode then fills the
// slot of its own mode, so one entry gathers all the forms of a mnemonic across pages.
const std::map<std::string, opcode_forms>& opcode_index() {
    static const std::map<std::string, opcode_forms> index = [] {
        std::map<std::string, opcode_forms> built;
        for (int page = 0; page < 3; ++page) {
            for (int op = 0; op < 256; ++op) {
                const mc6809_opcode_info& info = mc6809e_device::opcode_info(page, uint8_t(op));
                if (!info.mnemonic) continue;
                auto [it, fresh] = built.try_emplace(info.mnemonic);
                if (fresh) std::fill(std::begin(it->second.code), std::end(it->second.code), -1);
                it->second.code[int(info.mode)] = page << 8 | op;
            }
        }
        return built;
    }();
    return index;
}

// Alternative mnemonics mapped onto the names the opcode table uses; instruction() substitutes
// them before the lookup.
const std::map<std::string, std::string>& aliases() {
    static const std::map<std::string, std::string> map = {
        {"asl", "lsl"}, {"asla", "lsla"}, {"aslb", "lslb"}, {"bcc", "bhs"},
        {"bcs", "blo"}, {"lbcc", "lbhs"}, {"lbcs", "lblo"},
    };
    return map;
}

// Listed so that is_keyword() does not take a directive written in column 0 for a label.
const char* const directives[] = {"org", "equ", "fcb", "db", "fdb", "dw", "fcc", "rmb", "ds", "setdp", "end"};

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Case-insensitive; line() uses it to decide whether a word starting in column 0 is a label or a
// mnemonic.
bool is_keyword(const std::string& word) {
    std::string w = lower(word);
    if (opcode_index().count(w) || aliases().count(w)) return true;
    return std::find(std::begin(directives), std::end(directives), w) != std::end(directives);
}

// Length of a character constant starting at text[i]: 'c or 'c'.
size_t char_constant_length(const std::string& text, size_t i) {
    // A quote at the very end counts alone; otherwise "'a'" gives 3 and "'a," gives 2, so both the
    // closed and the open form are copied whole.
    if (i + 1 >= text.size()) return 1;
    return (i + 2 < text.size() && text[i + 2] == '\'') ? 3 : 2;
}

// Removes spaces outside quotes, so "X, Y" and "116, X" read like "X,Y" and "116,X".
std::string squeeze(const std::string& text) {
    // Character constants are copied whole, so "' ',X" keeps its space, and text between double
    // quotes is kept unchanged.
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'') {
            size_t length = char_constant_length(text, i);
            out += text.substr(i, length);
            i += length - 1;
            continue;
        } else if (c == '"') {
            quote = c;
        } else if (c == ' ' || c == '\t') {
            continue;
        }
        out += c;
    }
    return out;
}

// Splits at commas outside parentheses, strings and character constants.
std::vector<std::string> split_list(const std::string& text) {
    // Always returns at least one part: empty text gives one empty string, and ",X" gives {"",
    // "X"}, which indexed() reads as a zero offset. The depth count keeps "(1,2)" in one piece.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'') {
            size_t length = char_constant_length(text, i);
            current += text.substr(i, length);
            i += length - 1;
            continue;
        } else if (c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.push_back(current);
    return parts;
}

// The RR field, bits 5 and 6 of an indexed postbyte. The comparison is case-sensitive, so callers
// convert the name to upper case first.
int index_register_bits(const std::string& name) {
    if (name == "X") return 0x00;
    if (name == "Y") return 0x20;
    if (name == "U") return 0x40;
    if (name == "S") return 0x60;
    return -1;
}

// The nibble that names a register in a TFR/EXG postbyte; -1 for an unknown name.
int pair_code(const std::string& name) {
    static const std::map<std::string, int> codes = {{"D", 0}, {"X", 1}, {"Y", 2},  {"U", 3},   {"S", 4},
                                                     {"PC", 5}, {"A", 8}, {"B", 9}, {"CC", 10}, {"DP", 11}};
    auto found = codes.find(name);
    return found == codes.end() ? -1 : found->second;
}

class assembler {
public:
    // Both passes read the same lines. Each pass resets pc, the direct page and the output
    // segments, but symbols_ carries over, so the second pass sees every label the first pass
    // defined.
    result run(const std::string& source) {
        std::vector<std::string> lines;
        std::istringstream stream(source);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        // One flag per source line, recording whether that line used a value that was still
        // unknown in the first pass.
        forward_lines_.assign(lines.size(), false);
        for (pass_ = 1; pass_ <= 2; ++pass_) {
            pc_ = 0;
            dp_ = -1;
            out_.segments.clear();
            for (line_index_ = 0; line_index_ < lines.size(); ++line_index_) {
                line_forward_ = false;
                // An "end" line stops the current pass, so any later lines are never assembled.
                if (!line(lines[line_index_])) break;
                // Only the first pass records the flags; the second pass reads them through
                // forward().
                if (pass_ == 1) forward_lines_[line_index_] = line_forward_;
            }
        }
        out_.symbols = symbols_;
        return out_;
    }

private:
    // First-pass errors are dropped because forward references are expected to fail there, and
    // reporting them would also list every error twice. Only errors passed with in_first_pass are
    // reported during pass 1.
    void error(const std::string& message, bool in_first_pass = false) {
        if (pass_ == 2 || in_first_pass)
            out_.errors.push_back("line " + std::to_string(line_index_ + 1) + ": " + message);
    }

    // On a syntax error the value becomes a known 0 so the caller can still emit bytes of the
    // usual size. An unknown symbol marks the line as forward and reports an error that only the
    // second pass records; the function still returns true.
    bool eval(const std::string& text, value& v) {
        std::string message;
        expression_context context{&symbols_, pc_};
        if (!evaluate(text, context, v, message)) {
            error(message);
            v = {0, true};
            return false;
        }
        if (!v.known) {
            line_forward_ = true;
            error("undefined symbol in '" + text + "'");
        }
        return true;
    }
    // True when the operand was not known in the first pass: its long form is kept.
    bool forward() const { return pass_ == 1 ? line_forward_ : forward_lines_[line_index_]; }

    // A new segment starts whenever pc_ does not continue the last one. For example, "org $100 /
    // fcb 1 / rmb 2 / fcb 2" gives a segment at $100 holding [1] and another at $103 holding [2].
    void emit(int byte) {
        if (out_.segments.empty() ||
            out_.segments.back().origin + out_.segments.back().bytes.size() != size_t(pc_)) {
            out_.segments.push_back({uint16_t(pc_), {}});
        }
        out_.segments.back().bytes.push_back(uint8_t(byte));
        pc_ = (pc_ + 1) & 0xFFFF;
    }
    // Big-endian, high byte first. emit() keeps only the low 8 bits of each argument.
    void emit16(int word) {
        emit(word >> 8);
        emit(word);
    }
    // Accepts -128..255 so that both signed and unsigned bytes pass. A value out of range is still
    // emitted as its low 8 bits after the error, so the size does not change.
    void emit_checked8(const value& v) {
        if (v.number < -128 || v.number > 255) error("value " + std::to_string(v.number) + " does not fit a byte");
        emit(v.number);
    }
    void emit_checked16(const value& v) {
        if (v.number < -32768 || v.number > 65535) error("value " + std::to_string(v.number) + " does not fit a word");
        emit16(v.number);
    }

    // Duplicates are checked only in pass 1, since pass 2 assigns every label again at the same
    // address.
    void define(const std::string& label, int32_t number) {
        if (pass_ == 1) {
            if (symbols_.count(label)) {
                error("duplicate label '" + label + "'", true);
                return;
            }
        }
        symbols_[label] = number;
    }

    // Returns false at "end".
    bool line(const std::string& raw) {
        // Copies the line up to the first ';' that lies outside double quotes and character
        // constants.
        std::string text;
        char quote = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"') {
                quote = c;
            } else if (c == '\'' && i + 1 < raw.size()) {
                text += raw.substr(i, 2);  // a character constant may be ';'
                ++i;
                continue;
            } else if (c == ';') {
                break;
            }
            text += c;
        }
        // A '*' counts as a comment only in column 0, because text is not trimmed here.
        if (text.empty() || text[0] == '*') return true;

        std::string label;
        size_t pos = 0;
        auto next_word = [&]() {
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            size_t start = pos;
            while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            return text.substr(start, pos - start);
        };
        bool column0 = !std::isspace(static_cast<unsigned char>(text[0]));
        std::string word = next_word();
        // A word ending in ':' is a label in any column; without the colon, it must start in
        // column 0 and must not be a mnemonic, alias or directive.
        if (!word.empty() && word.back() == ':') {
            label = word.substr(0, word.size() - 1);
            word = next_word();
        } else if (column0 && !is_keyword(word)) {
            label = word;
            word = next_word();
        }
        std::string mnemonic = lower(word);
        // The operand is kept unsqueezed here so that fcc can keep the spaces inside its string.
        std::string operand = trim(text.substr(pos));

        // The label takes the operand's value instead of pc. If that value is still unknown in
        // pass 1, the label stays undefined until pass 2.
        if (mnemonic == "equ") {
            if (label.empty()) {
                error("equ without a label");
                return true;
            }
            value v;
            eval(squeeze(operand), v);
            if (v.known) define(label, v.number);
            return true;
        }
        // The label is defined before the directive runs, so a label on an org line gets the
        // address that was current before the org.
        if (!label.empty()) define(label, pc_);
        if (mnemonic.empty()) return true;
        if (mnemonic == "end") return false;
        if (directive(mnemonic, operand)) return true;
        instruction(mnemonic, squeeze(operand));
        return true;
    }

    // Returns false when the name is not a directive, and line() then treats it as an instruction.
    bool directive(const std::string& name, const std::string& operand) {
        if (name == "org") {
            value v;
            eval(squeeze(operand), v);
            pc_ = v.number & 0xFFFF;
        } else if (name == "setdp") {
            value v;
            eval(squeeze(operand), v);
            // A negative page turns automatic direct addressing off again.
            dp_ = v.number < 0 ? -1 : v.number & 0xFF;
        } else if (name == "rmb" || name == "ds") {
            value v;
            eval(squeeze(operand), v);
            // Reserves space without emitting anything, so the next emitted byte opens a new
            // segment.
            pc_ = (pc_ + v.number) & 0xFFFF;
        } else if (name == "fcb" || name == "db") {
            for (const std::string& item : split_list(squeeze(operand))) {
                value v;
                eval(item, v);
                emit_checked8(v);
            }
        } else if (name == "fdb" || name == "dw") {
            for (const std::string& item : split_list(squeeze(operand))) {
                value v;
                eval(item, v);
                emit_checked16(v);
            }
        } else if (name == "fcc") {
            // The first and last characters are the delimiters, whatever they are: "/AB/" emits
            // 'A' and 'B'.
            if (operand.size() < 2 || operand.back() != operand.front()) {
                error("fcc needs a delimited string");
            } else {
                for (size_t i = 1; i + 1 < operand.size(); ++i) emit(static_cast<unsigned char>(operand[i]));
            }
        } else {
            return false;
        }
        return true;
    }

    // The operand class is chosen by which forms the mnemonic has, in this order: inherent,
    // relative, register pair, register list, immediate, indexed, and then direct or extended.
    void instruction(std::string mnemonic, std::string operand) {
        auto alias = aliases().find(mnemonic);
        if (alias != aliases().end()) mnemonic = alias->second;
        auto found = opcode_index().find(mnemonic);
        if (found == opcode_index().end()) {
            error("unknown mnemonic '" + mnemonic + "'");
            return;
        }
        const opcode_forms& forms = found->second;
        auto has = [&](mode m) { return forms.code[int(m)] >= 0; };
        auto emit_opcode = [&](mode m) {
            int code = forms.code[int(m)];
            if (code >> 8) emit(code >> 8 == 1 ? 0x10 : 0x11);
            emit(code & 0xFF);
        };

        if (has(mode::inherent)) {
            if (!operand.empty()) error("'" + mnemonic + "' takes no operand");
            emit_opcode(mode::inherent);
            return;
        }
        if (has(mode::relative8) || has(mode::relative16)) {
            bool is_short = has(mode::relative8);
            value v;
            eval(operand, v);
            emit_opcode(is_short ? mode::relative8 : mode::relative16);
            // After emit_opcode(), pc_ points at the offset field, so adding the field size gives
            // the address of the next instruction. For example, bra at $1000 to $1010: pc_ is
            // $1001 and the offset is $1010 - $1002 = $0E. A page-1 long branch has already
            // advanced pc_ past its prefix.
            int32_t offset = v.number - (pc_ + (is_short ? 1 : 2));
            if (is_short) {
                // The range is checked only for known targets; an unknown one is reported by
                // eval() instead.
                if (v.known && (offset < -128 || offset > 127)) error("branch target out of range");
                emit(offset);
            } else {
                emit16(offset);
            }
            return;
        }
        if (has(mode::register_pair)) {
            emit_opcode(mode::register_pair);
            register_pair(operand);
            return;
        }
        // Each such mnemonic has only one of the two list forms; which one it has decides the
        // register that bit $40 names.
        if (has(mode::register_list_s) || has(mode::register_list_u)) {
            bool system_stack = has(mode::register_list_s);
            emit_opcode(system_stack ? mode::register_list_s : mode::register_list_u);
            register_list(operand, system_stack);
            return;
        }
        if (!operand.empty() && operand[0] == '#') {
            value v;
            eval(operand.substr(1), v);
            // When both immediate forms exist, the 8-bit form wins.
            if (has(mode::immediate8)) {
                emit_opcode(mode::immediate8);
                emit_checked8(v);
            } else if (has(mode::immediate16)) {
                emit_opcode(mode::immediate16);
                emit_checked16(v);
            } else {
                error("'" + mnemonic + "' has no immediate form");
            }
            return;
        }
        if (operand.empty()) {
            error("'" + mnemonic + "' needs an operand");
            return;
        }
        bool indirect = operand.front() == '[';
        if (indirect) {
            if (operand.back() != ']') {
                error("missing ']'");
                return;
            }
            operand = operand.substr(1, operand.size() - 2);
        }
        std::vector<std::string> parts = split_list(operand);
        // A single plain part is an address. Brackets around a single part give extended indirect,
        // which indexed() encodes.
        if (indirect || parts.size() > 1) {
            if (!has(mode::indexed)) {
                error("'" + mnemonic + "' has no indexed form");
                return;
            }
            emit_opcode(mode::indexed);
            indexed(parts, indirect);
            return;
        }
        bool force_direct = operand[0] == '<';
        bool force_extended = operand[0] == '>';
        value v;
        eval(force_direct || force_extended ? operand.substr(1) : operand, v);
        // Direct is chosen automatically only when a setdp is in effect, the value was known in
        // pass 1 (so the size cannot change between passes), and its high byte equals the page.
        // For example, with setdp $20, "lda $2015" emits the opcode and then $15.
        bool direct = force_direct || (!force_extended && dp_ >= 0 && !forward() && ((v.number >> 8) & 0xFF) == dp_);
        if (direct && has(mode::direct)) {
            emit_opcode(mode::direct);
            emit(v.number);
        } else if (has(mode::extended)) {
            emit_opcode(mode::extended);
            emit_checked16(v);
        } else {
            error("'" + mnemonic + "' has no such addressing form");
        }
    }

    // "#n" gives the raw postbyte. Otherwise the source goes in the high nibble and the
    // destination in the low one: "tfr X,Y" gives $12. A bad pair still emits one byte, so the
    // size stays the same.
    void register_pair(const std::string& operand) {
        if (!operand.empty() && operand[0] == '#') {
            value v;
            eval(operand.substr(1), v);
            emit_checked8(v);
            return;
        }
        std::vector<std::string> parts = split_list(upper(operand));
        int from = parts.size() == 2 ? pair_code(parts[0]) : -1;
        int to = parts.size() == 2 ? pair_code(parts[1]) : -1;
        if (from < 0 || to < 0) error("bad register pair '" + operand + "'");
        emit((from & 0x0F) << 4 | (to & 0x0F));
    }

    // "#n" gives a raw mask. D sets both the A and B bits, so "pshs A,B,X" and "pshs D,X" both
    // give $16.
    void register_list(const std::string& operand, bool system_stack) {
        if (!operand.empty() && operand[0] == '#') {
            value v;
            eval(operand.substr(1), v);
            emit_checked8(v);
            return;
        }
        int bits = 0;
        for (const std::string& name : split_list(upper(operand))) {
            if (name == "CC") bits |= 0x01;
            else if (name == "A") bits |= 0x02;
            else if (name == "B") bits |= 0x04;
            else if (name == "D") bits |= 0x06;
            else if (name == "DP") bits |= 0x08;
            else if (name == "X") bits |= 0x10;
            else if (name == "Y") bits |= 0x20;
            else if (name == (system_stack ? "U" : "S")) bits |= 0x40;
            else if (name == "PC") bits |= 0x80;
            else error("bad register '" + name + "' in list");
        }
        emit(bits);
    }

    void indexed(const std::vector<std::string>& parts, bool indirect) {
        int indirect_bit = indirect ? 0x10 : 0;
        // Taken after the opcode and before the postbyte; PCR offsets are measured from this
        // address.
        int32_t postbyte_address = pc_;
        // Only an indirect operand reaches here with one part: postbyte $9F followed by the 16-bit
        // address.
        if (parts.size() == 1) {  // [n16]
            value v;
            eval(parts[0], v);
            emit(0x9F);
            emit_checked16(v);
            return;
        }
        if (parts.size() != 2) {
            error("bad indexed operand");
            return;
        }
        std::string offset = parts[0];
        std::string base = upper(parts[1]);

        // With no offset, the base may carry auto-increment or auto-decrement. "++" is tested
        // before "+", so ",Y++" gives $81|$20 = $A1.
        if (offset.empty()) {
            int code = 0x84;
            std::string name = base;
            if (base.size() > 2 && base.compare(base.size() - 2, 2, "++") == 0) {
                code = 0x81;
                name = base.substr(0, base.size() - 2);
            } else if (base.size() > 1 && base.back() == '+') {
                code = 0x80;
                name = base.substr(0, base.size() - 1);
            } else if (base.rfind("--", 0) == 0) {
                code = 0x83;
                name = base.substr(2);
            } else if (base.rfind("-", 0) == 0) {
                code = 0x82;
                name = base.substr(1);
            }
            int reg = index_register_bits(name);
            if (reg < 0) error("bad index register '" + name + "'");
            if (indirect && (code == 0x80 || code == 0x82)) error("no indirect form of ,R+ and ,-R");
            emit(code | (reg & 0x60) | indirect_bit);
            return;
        }

        // "PCR" takes a target address and "PC" a raw offset. PC-relative postbytes have no
        // register field, so reg is 0.
        bool pc_relative = base == "PC" || base == "PCR";
        int reg = pc_relative ? 0 : index_register_bits(base);
        if (reg < 0) {
            error("bad index register '" + base + "'");
            reg = 0;
        }
        std::string upper_offset = upper(offset);
        // Accumulator offsets: A gives $86, B gives $85 and D gives $8B, each combined with the
        // register and indirect bits.
        if (!pc_relative && (upper_offset == "A" || upper_offset == "B" || upper_offset == "D")) {
            int code = upper_offset == "A" ? 0x86 : upper_offset == "B" ? 0x85 : 0x8B;
            emit(code | reg | indirect_bit);
            return;
        }

        int forced = 0;
        // "<<" must be tested before "<", or a 5-bit force would read as an 8-bit force of "<n".
        if (offset.rfind("<<", 0) == 0) {
            forced = 5;
            offset = offset.substr(2);
        } else if (offset[0] == '<') {
            forced = 8;
            offset = offset.substr(1);
        } else if (offset[0] == '>') {
            forced = 16;
            offset = offset.substr(1);
        }
        value v;
        eval(offset, v);

        if (pc_relative) {
            bool target = base == "PCR";
            // The 8-bit form ends two bytes after the postbyte address and the 16-bit form three
            // bytes after. For a postbyte at $1001 and a target of $1050, the 8-bit offset is
            // $1050 - $1003 = $4D.
            int32_t short_offset = target ? v.number - (postbyte_address + 2) : v.number;
            int size = forced;
            if (size == 5) error("no 5-bit form of PC-relative indexing");
            if (size != 8 && size != 16)
                size = !forward() && short_offset >= -128 && short_offset <= 127 ? 8 : 16;
            if (size == 8) {
                if (v.known && (short_offset < -128 || short_offset > 127)) error("offset out of 8-bit range");
                emit(0x8C | indirect_bit);
                emit(short_offset);
            } else {
                emit(0x8D | indirect_bit);
                emit16(target ? v.number - (postbyte_address + 3) : v.number);
            }
            return;
        }

        int32_t n = v.number;
        int size = forced;
        // When no size is forced: a forward operand takes 16 bits; zero uses the no-offset
        // postbyte; -16..15 takes 5 bits unless indirect, because the 5-bit form has no indirect
        // bit; then 8 bits, then 16. For example, "5,X" gives $05, "-1,Y" gives $3F, and "100,U"
        // gives $C8 $64.
        if (size == 0) {
            if (forward()) size = 16;
            else if (n == 0) size = 0;
            else if (!indirect && n >= -16 && n <= 15) size = 5;
            else if (n >= -128 && n <= 127) size = 8;
            else size = 16;
        }
        switch (size) {
            case 0: emit(0x84 | reg | indirect_bit); break;
            case 5:
                if (indirect) error("no 5-bit form of indirect indexing");
                if (n < -16 || n > 15) error("offset out of 5-bit range");
                // The 5-bit form is the only one with bit 7 clear; the offset fills the low 5 bits
                // in two's complement.
                emit(reg | (n & 0x1F));
                break;
            case 8:
                if (n < -128 || n > 127) error("offset out of 8-bit range");
                emit(0x88 | reg | indirect_bit);
                emit(n);
                break;
            default:
                // Accepts -32768..65535, so that both signed and unsigned offsets pass.
                if (n < -32768 || n > 65535) error("offset out of 16-bit range");
                emit(0x89 | reg | indirect_bit);
                emit16(n);
                break;
        }
    }

    int pass_ = 1;
    size_t line_index_ = 0;
    int32_t pc_ = 0;
    int dp_ = -1;  // page assumed by setdp; -1: none, every plain address is extended
    bool line_forward_ = false;
    // Written in pass 1 and read in pass 2 through forward().
    std::vector<bool> forward_lines_;
    // Kept across both passes; run() copies it into the result only after pass 2.
    std::map<std::string, int32_t> symbols_;
    // Errors accumulate over both passes, while the segments are rebuilt in each pass.
    result out_;
};

}  // namespace

// Each call uses a fresh assembler, so no symbols or state carry over from one call to the next.
result assemble(const std::string& source) { return assembler().run(source); }

}  // namespace asm6809
