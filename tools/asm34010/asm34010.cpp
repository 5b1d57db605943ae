// The assembler: every pass assembles the whole source, taking forward references from the
// previous pass (labels never seen count as unresolved and pick the long forms); passes
// repeat until the labels stop moving, so the last pass is consistent.
#include "tools/asm34010/asm34010.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace asm34010 {

// Returns only the first segment's words, or an empty static vector when there are no segments;
// code placed after an .org that opened a new segment is not included.
const std::vector<uint16_t>& program::words() const {
    static const std::vector<uint16_t> none;
    return segments.empty() ? none : segments.front().words;
}

// Looks up a final label address in bits; an unknown name throws std::out_of_range instead of
// returning a default.
uint32_t program::label(const std::string& name) const {
    auto it = labels.find(name);
    if (it == labels.end()) throw std::out_of_range("no label " + name);
    return it->second;
}

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Strips spaces, tabs and carriage returns from both ends; an all-blank string yields "".
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Expression value in 64 bits, so sums of labels and constants do not wrap before range checks;
// resolved is false when some label was neither defined earlier in this pass nor found in the
// previous pass.
struct value {
    int64_t number = 0;
    bool resolved = true;
};

// Operand addressing forms, chosen by parse from the operand's spelling: register, *R, *R+, -*R,
// *R(disp), *R.XY, @address and plain immediate.
enum class kind { reg, ind, ind_inc, ind_dec, ind_disp, ind_xy, abs, imm };

struct operand {
    kind type = kind::imm;
    int reg = 0;    // file bit 0x10 plus register number; SP is 15 (file taken from the other operand)
    bool is_sp = false;
    value val;      // displacement, address or immediate
    std::string text;
};

struct condition {
    const char* name;
    int code;
};
// Condition suffixes for JRcc and JAcc; several names share a code, e.g. "c", "lo" and "b" all
// encode 0x8.
const condition conditions[] = {
    {"uc", 0x0}, {"p", 0x1},  {"ls", 0x2}, {"hi", 0x3},  {"lt", 0x4},  {"ge", 0x5},
    {"le", 0x6}, {"gt", 0x7}, {"c", 0x8},  {"lo", 0x8},  {"b", 0x8},   {"nc", 0x9},
    {"hs", 0x9}, {"nb", 0x9}, {"z", 0xA},  {"eq", 0xA},  {"nz", 0xB},  {"ne", 0xB},
    {"v", 0xC},  {"nv", 0xD}, {"n", 0xE},  {"nn", 0xF},
};

// One pass over the source: line is fed each text line in order, labels record the current pc_,
// and instruction emits words into the current segment; take hands the program out once the pass
// ends.
class assembler {
public:
    // previous holds the label addresses from the last pass and is only read; the first segment
    // starts at origin.
    assembler(const std::map<std::string, uint32_t>& previous, uint32_t origin)
        : previous_(previous), pc_(origin) {
        result_.segments.push_back({origin, {}});
    }

    // Stores the line number first so fail can report it from any later step of this line.
    void line(const std::string& raw, int number) {
        line_ = number;
        std::string text = raw;
        if (!text.empty() && text[0] == '*') return;  // TI comment line
        // Everything from the first semicolon is dropped before labels are looked for, so a colon
        // inside a comment cannot make a label.
        if (size_t semi = text.find(';'); semi != std::string::npos) text.resize(semi);
        text = trim(text);
        // Labels: identifier followed by a colon.
        while (true) {
            // Several labels may precede one statement, e.g. "A: B: NOP" gives A and B the same
            // address; the loop stops at the first colon whose left side is not an identifier and
            // leaves that text in place.
            size_t colon = text.find(':');
            if (colon == std::string::npos) break;
            std::string name = trim(text.substr(0, colon));
            if (name.empty() || !is_identifier(name)) break;
            // A duplicate within one pass is an error; labels from the previous pass live in
            // previous_ and do not count.
            if (result_.labels.count(name)) fail("label defined twice: " + name);
            result_.labels[name] = pc_;
            text = trim(text.substr(colon + 1));
        }
        if (text.empty()) return;
        size_t space = text.find_first_of(" \t");
        // The mnemonic is lower-cased for table lookup; operand text keeps its case.
        std::string mnemonic = lower(text.substr(0, space));
        std::string rest = space == std::string::npos ? "" : trim(text.substr(space));
        instruction(mnemonic, split_operands(rest));
    }

    program take() { return std::move(result_); }

private:
    [[noreturn]] void fail(const std::string& message) const { throw assembly_error(line_, message); }

    static bool is_identifier(const std::string& s) {
        if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_' || s[0] == '.')) return false;
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
    }

    // Splits at commas outside parentheses, so a comma inside a displacement stays in its operand;
    // "A0," gives a trailing empty operand that later fails as a missing value.
    static std::vector<std::string> split_operands(const std::string& rest) {
        std::vector<std::string> parts;
        if (rest.empty()) return parts;
        int depth = 0;
        std::string current;
        for (char c : rest) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0) {
                parts.push_back(trim(current));
                current.clear();
            } else {
                current += c;
            }
        }
        parts.push_back(trim(current));
        return parts;
    }

    // --- Expressions: terms joined by + and -, each a number or a label ---
    value expression(const std::string& text) const {
        // Reads terms joined by + and -; each run of signs before a term multiplies, so "5--2" is
        // 7 and "-+3" is -3.
        value result;
        size_t i = 0;
        int sign = 1;
        bool expect_term = true;
        std::string s = trim(text);
        if (s.empty()) fail("missing value");
        while (i < s.size()) {
            char c = s[i];
            if (c == ' ' || c == '\t') { ++i; continue; }
            if (c == '+' || c == '-') {
                if (expect_term) sign = c == '-' ? -sign : sign;
                else { sign = c == '-' ? -1 : 1; expect_term = true; }
                ++i;
                continue;
            }
            // Two terms with no operator between them, e.g. "1 2", are rejected here.
            if (!expect_term) fail("bad expression: " + text);
            size_t start = i;
            while (i < s.size() && (std::isalnum((unsigned char)s[i]) || s[i] == '_' || s[i] == '>' || s[i] == '.')) ++i;
            std::string term = s.substr(start, i - start);
            if (term.empty()) fail("bad expression: " + text);
            value v = term_value(term);
            result.number += sign * v.number;
            result.resolved = result.resolved && v.resolved;
            sign = 1;
            expect_term = false;
        }
        // A trailing sign such as "4+" leaves a term expected and is rejected.
        if (expect_term) fail("bad expression: " + text);
        return result;
    }

    // A term is hex after ">" or "0x", decimal when it starts with a digit, and a label otherwise.
    // Labels defined earlier in this pass take priority over the previous pass, so backward
    // references are exact and forward ones use the last pass's address.
    value term_value(const std::string& term) const {
        try {
            size_t used = 0;
            int64_t n;
            if (term[0] == '>') {
                n = int64_t(std::stoull(term.substr(1), &used, 16));
                ++used;
            } else if (term.size() > 2 && term[0] == '0' && (term[1] == 'x' || term[1] == 'X')) {
                n = int64_t(std::stoull(term.substr(2), &used, 16));
                used += 2;
            } else if (std::isdigit((unsigned char)term[0])) {
                n = int64_t(std::stoull(term, &used, 10));
            } else {
                auto here = result_.labels.find(term);
                if (here != result_.labels.end()) return {here->second, true};
                auto before = previous_.find(term);
                if (before != previous_.end()) return {before->second, true};
                return {0, false};
            }
            // Partial parses such as "12G" leave used short of the term length and are rejected.
            if (used != term.size()) fail("bad number: " + term);
            return {n, true};
        } catch (const std::logic_error&) {
            fail("bad number: " + term);
        }
    }

    // --- Operands ---
    std::optional<int> register_of(const std::string& text) const {
        std::string s = lower(trim(text));
        // SP maps to register number 15 with no file bit; pair_file decides its file from the
        // other operand.
        if (s == "sp") return 15;
        if (s.size() < 2 || (s[0] != 'a' && s[0] != 'b')) return std::nullopt;
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isdigit((unsigned char)s[i])) return std::nullopt;
        // Names are "a" or "b" followed only by digits, so "a016" reads as 16 and is rejected; B
        // registers carry the 0x10 file bit, e.g. "b3" gives 0x13.
        int n = std::stoi(s.substr(1));
        if (n > 15) return std::nullopt;
        return (s[0] == 'b' ? 0x10 : 0) | n;
    }

    // Classifies an operand by its leading characters in a fixed order: register name, "-*", "*"
    // with a "+", ".xy" or "(...)" tail, "@", and finally an immediate expression.
    operand parse(const std::string& raw) const {
        operand o;
        o.text = raw;
        std::string s = trim(raw);
        std::string ls = lower(s);
        auto set_reg = [&](const std::string& name) {
            auto r = register_of(name);
            if (!r) fail("not a register: " + name);
            o.reg = *r;
            // Any register numbered 15, in either file, counts as SP here, matching register_of's
            // result for "sp".
            o.is_sp = (*r & 15) == 15;
        };
        if (auto r = register_of(s)) {
            o.type = kind::reg;
            o.reg = *r;
            o.is_sp = (*r & 15) == 15;
        } else if (ls.rfind("-*", 0) == 0) {
            o.type = kind::ind_dec;
            set_reg(s.substr(2));
        } else if (!s.empty() && s[0] == '*') {
            std::string body = s.substr(1);
            // "*A0+" is post-increment; a body of just "+" falls through to the plain indirect
            // form and fails as not a register.
            if (body.size() > 1 && body.back() == '+') {
                o.type = kind::ind_inc;
                set_reg(body.substr(0, body.size() - 1));
            } else if (lower(body).size() > 3 && lower(body).substr(body.size() - 3) == ".xy") {
                o.type = kind::ind_xy;
                set_reg(body.substr(0, body.size() - 3));
            } else if (size_t paren = body.find('('); paren != std::string::npos) {
                // The displacement is the text between the first "(" and the final ")", read as a
                // +/- expression.
                if (body.back() != ')') fail("bad displacement: " + s);
                o.type = kind::ind_disp;
                set_reg(body.substr(0, paren));
                o.val = expression(body.substr(paren + 1, body.size() - paren - 2));
            } else {
                o.type = kind::ind;
                set_reg(body);
            }
        } else if (!s.empty() && s[0] == '@') {
            o.type = kind::abs;
            o.val = expression(s.substr(1));
        } else {
            o.type = kind::imm;
            o.val = expression(s);
        }
        return o;
    }

    // --- Output ---
    void emit(uint16_t word) {
        // Words go to the last segment, so an .org that opened a new segment receives what
        // follows; pc_ counts bits, 16 per word.
        result_.segments.back().words.push_back(word);
        pc_ += 16;
    }
    // Long values go out low word first.
    void emit_long(uint32_t v) {
        emit(uint16_t(v));
        emit(uint16_t(v >> 16));
    }

    // Two registers of one instruction share a file (SP belongs to both).
    int pair_file(const operand& a, const operand& b) const {
        // Two SP operands give file 0; one SP adopts the other register's file; otherwise both
        // files must match.
        if (a.is_sp && b.is_sp) return 0;
        if (a.is_sp) return b.reg & 0x10;
        if (b.is_sp) return a.reg & 0x10;
        if ((a.reg & 0x10) != (b.reg & 0x10)) fail("registers from different files");
        return a.reg & 0x10;
    }
    // Packs the source register number into bits 5-8, the shared file into bit 4 and the
    // destination number into bits 0-3, e.g. A1,A2 gives 0x22 and B1,B2 gives 0x32.
    uint16_t rs_rd(const operand& s, const operand& d) const {
        return uint16_t(((s.reg & 15) << 5) | pair_file(s, d) | (d.reg & 15));
    }
    // Destination register with its file bit, in the low five bits.
    static uint16_t rd(const operand& d) { return uint16_t(d.reg & 0x1F); }

    void expect(const std::vector<operand>& ops, size_t min, size_t max) const {
        if (ops.size() < min || ops.size() > max) fail("wrong number of operands");
    }
    const operand& need(const std::vector<operand>& ops, size_t i, kind k) const {
        if (i >= ops.size() || ops[i].type != k) fail("bad operand " + std::to_string(i + 1));
        return ops[i];
    }
    // Range is checked only once the value is resolved, so an unresolved label passes on an early
    // pass and is checked on the pass where it is known.
    int64_t constant(const operand& o, int64_t min, int64_t max) const {
        if (o.type != kind::imm) fail("constant expected: " + o.text);
        if (o.val.resolved && (o.val.number < min || o.val.number > max)) fail("constant out of range: " + o.text);
        return o.val.number;
    }
    // Optional field-select operand at index i; absent means field 0, present must be 0 or 1.
    int field_operand(const std::vector<operand>& ops, size_t i) const {
        if (i >= ops.size()) return 0;
        return int(constant(ops[i], 0, 1));
    }
    // Word displacement from the address after the instruction's `words` words.
    int64_t displacement(const operand& target, int words) const {
        // Addresses are bit addresses: with pc_ 0x1000, a one-word instruction and a target at
        // 0x1040, disp is 0x1040-0x1000-16 = 0x30 bits, returned as 3 words.
        int64_t disp = (target.val.number - int64_t(pc_) - 16 * words);
        // Unresolved targets skip the check so a forward jump can assemble on an early pass.
        if (target.val.resolved && disp % 16) fail("jump target not on a word boundary");
        return disp / 16;
    }
    // Sixteen-bit word displacement, range-checked only for resolved targets; an unresolved one
    // still yields a word, so the space is reserved.
    uint16_t disp16(const operand& target, int words) const {
        int64_t disp = displacement(target, words);
        if (target.val.resolved && (disp < -32768 || disp > 32767)) fail("jump out of range");
        return uint16_t(disp);
    }

    // An unresolved value never fits, so forward references take the long form until a later pass
    // knows them.
    bool fits_word(const value& v) const { return v.resolved && v.number >= -32768 && v.number <= 32767; }

    // Emits a short form with a 16-bit immediate when word_op is nonzero and the value fits,
    // otherwise a long form with a 32-bit immediate; with complement set the stored immediate is
    // the one's complement, e.g. 5 is stored as 0xFFFA.
    void immediate_op(const std::vector<operand>& ops, uint16_t word_op, uint16_t long_op, bool complement) {
        expect(ops, 2, 2);
        const operand& d = need(ops, 1, kind::reg);
        // Accepts both signed and unsigned 32-bit readings, e.g. -1 and 0xFFFFFFFF.
        int64_t v = constant(ops[0], INT32_MIN, UINT32_MAX);
        if (word_op && fits_word(ops[0].val)) {
            emit(word_op | rd(d));
            emit(uint16_t(complement ? ~v : v));
        } else {
            emit(long_op | rd(d));
            emit_long(uint32_t(complement ? ~v : v));
        }
    }

    // Register-to-register moves use 0x4C00 within one file and 0x4E00 across files, where the
    // source's file bit goes in bit 4; every other form is picked by the pair of addressing kinds
    // and may take a field-select third operand placed at bit 9.
    void move(const std::vector<operand>& ops) {
        expect(ops, 2, 3);
        const operand& s = ops[0];
        const operand& d = ops[1];
        if (s.type == kind::reg && d.type == kind::reg) {
            if (ops.size() != 2) fail("register moves take no field");
            bool same = s.is_sp || d.is_sp || (s.reg & 0x10) == (d.reg & 0x10);
            if (same) emit(0x4C00 | rs_rd(s, d));
            else emit(uint16_t(0x4E00 | ((s.reg & 15) << 5) | (s.reg & 0x10) | (d.reg & 15)));
            return;
        }
        uint16_t f = uint16_t(field_operand(ops, 2) << 9);
        auto pair = [&](uint16_t base) { return uint16_t(base | f | rs_rd(s, d)); };
        kind a = s.type, b = d.type;
        // Each displacement form appends its 16-bit displacement after the opcode, source first
        // when both operands have one; absolute addresses follow as 32-bit longs.
        if (a == kind::reg && b == kind::ind) emit(pair(0x8000));
        else if (a == kind::reg && b == kind::ind_inc) emit(pair(0x9000));
        else if (a == kind::reg && b == kind::ind_dec) emit(pair(0xA000));
        else if (a == kind::reg && b == kind::ind_disp) { emit(pair(0xB000)); emit(uint16_t(d.val.number)); }
        else if (a == kind::reg && b == kind::abs) { emit(uint16_t(0x0580 | f | rd(s))); emit_long(uint32_t(d.val.number)); }
        else if (a == kind::ind && b == kind::reg) emit(pair(0x8400));
        else if (a == kind::ind_inc && b == kind::reg) emit(pair(0x9400));
        else if (a == kind::ind_dec && b == kind::reg) emit(pair(0xA400));
        else if (a == kind::ind_disp && b == kind::reg) { emit(pair(0xB400)); emit(uint16_t(s.val.number)); }
        else if (a == kind::abs && b == kind::reg) { emit(uint16_t(0x05A0 | f | rd(d))); emit_long(uint32_t(s.val.number)); }
        else if (a == kind::ind && b == kind::ind) emit(pair(0x8800));
        else if (a == kind::ind_inc && b == kind::ind_inc) emit(pair(0x9800));
        else if (a == kind::ind_dec && b == kind::ind_dec) emit(pair(0xA800));
        else if (a == kind::ind_disp && b == kind::ind_disp) {
            emit(pair(0xB800));
            emit(uint16_t(s.val.number));
            emit(uint16_t(d.val.number));
        } else if (a == kind::ind_disp && b == kind::ind_inc) { emit(pair(0xD000)); emit(uint16_t(s.val.number)); }
        else if (a == kind::abs && b == kind::ind_inc) { emit(uint16_t(0xD400 | f | rd(d))); emit_long(uint32_t(s.val.number)); }
        else if (a == kind::abs && b == kind::abs) {
            // The absolute-to-absolute move has no register field, only the field bit and two long
            // addresses, source then destination.
            emit(uint16_t(0x05C0 | f));
            emit_long(uint32_t(s.val.number));
            emit_long(uint32_t(d.val.number));
        } else fail("no such MOVE form");
    }

    // Byte moves take no field operand; the same pairing of addressing kinds as MOVE picks the
    // opcode.
    void movb(const std::vector<operand>& ops) {
        expect(ops, 2, 2);
        const operand& s = ops[0];
        const operand& d = ops[1];
        kind a = s.type, b = d.type;
        if (a == kind::reg && b == kind::ind) emit(0x8C00 | rs_rd(s, d));
        else if (a == kind::ind && b == kind::reg) emit(0x8E00 | rs_rd(s, d));
        else if (a == kind::ind && b == kind::ind) emit(0x9C00 | rs_rd(s, d));
        else if (a == kind::reg && b == kind::ind_disp) { emit(0xAC00 | rs_rd(s, d)); emit(uint16_t(d.val.number)); }
        else if (a == kind::ind_disp && b == kind::reg) { emit(0xAE00 | rs_rd(s, d)); emit(uint16_t(s.val.number)); }
        else if (a == kind::ind_disp && b == kind::ind_disp) {
            emit(0xBC00 | rs_rd(s, d));
            emit(uint16_t(s.val.number));
            emit(uint16_t(d.val.number));
        } else if (a == kind::reg && b == kind::abs) { emit(0x05E0 | rd(s)); emit_long(uint32_t(d.val.number)); }
        else if (a == kind::abs && b == kind::reg) { emit(0x07E0 | rd(d)); emit_long(uint32_t(s.val.number)); }
        else if (a == kind::abs && b == kind::abs) {
            emit(0x0340);
            emit_long(uint32_t(s.val.number));
            emit_long(uint32_t(d.val.number));
        } else fail("no such MOVB form");
    }

    // Pixel transfers between a register and plain or XY-indirect memory, or between two memory
    // operands of the same kind; rs_rd requires both registers to share a file.
    void pixt(const std::vector<operand>& ops) {
        expect(ops, 2, 2);
        const operand& s = ops[0];
        const operand& d = ops[1];
        kind a = s.type, b = d.type;
        if (a == kind::reg && b == kind::ind) emit(0xF800 | rs_rd(s, d));
        else if (a == kind::ind && b == kind::reg) emit(0xFA00 | rs_rd(s, d));
        else if (a == kind::ind && b == kind::ind) emit(0xFC00 | rs_rd(s, d));
        else if (a == kind::reg && b == kind::ind_xy) emit(0xF000 | rs_rd(s, d));
        else if (a == kind::ind_xy && b == kind::reg) emit(0xF200 | rs_rd(s, d));
        else if (a == kind::ind_xy && b == kind::ind_xy) emit(0xF400 | rs_rd(s, d));
        else fail("no such PIXT form");
    }

    // JAcc always takes the absolute form with a 32-bit address; JRcc takes a one-word short form
    // when the word displacement is known and fits, otherwise a two-word form whose displacement
    // counts from after both words.
    void jump(int code, const std::vector<operand>& ops, bool absolute) {
        expect(ops, 1, 1);
        const operand& target = ops[0];
        if (target.type != kind::imm && target.type != kind::abs) fail("jump target expected");
        // The condition code sits in bits 8-11.
        uint16_t op = uint16_t(0xC000 | (code << 8));
        if (absolute) {
            emit(op | 0x80);
            emit_long(uint32_t(target.val.number));
            return;
        }
        int64_t disp = displacement(target, 1);
        // A short jump's low byte cannot be 0, which is the two-word form's opcode, or 0x80
        // (-128), which is the absolute form's, so both are excluded; unresolved targets always
        // take two words.
        if (target.val.resolved && disp >= -127 && disp <= 127 && disp != 0) {
            emit(uint16_t(op | (disp & 0xFF)));
        } else {
            uint16_t word = disp16(target, 2);
            emit(op);
            emit(word);
        }
    }

    // The first operand is the pointer register; the rest name the registers to save or restore.
    void register_list(const std::vector<operand>& ops, uint16_t base, bool store) {
        if (ops.empty()) fail("pointer register expected");
        const operand& pointer = need(ops, 0, kind::reg);
        // The list's file is the pointer's; with SP as the pointer the list names it.
        int file = pointer.reg & 0x10;
        uint16_t list = 0;
        for (size_t i = 1; i < ops.size(); ++i) {
            const operand& r = need(ops, i, kind::reg);
            if (pointer.is_sp && !r.is_sp) file = r.reg & 0x10;
            int n = r.reg & 15;
            // Stores set bit 15-n and loads set bit n, e.g. A0 gives 0x8000 for MMTM and 0x0001
            // for MMFM.
            list |= uint16_t(store ? 0x8000 >> n : 1u << n);
        }
        // Checked after the loop because, with SP as the pointer, the file is known only once a
        // non-SP register has been seen.
        for (size_t i = 1; i < ops.size(); ++i)
            if (!ops[i].is_sp && (ops[i].reg & 0x10) != file) fail("registers from different files");
        // The opcode carries the list's file and the pointer's register number.
        emit(uint16_t(base | file | (pointer.reg & 15)));
        emit(list);
    }

    // .word and .long emit the low 16 or 32 bits of each argument, known or not; .org needs a
    // known, word-aligned bit address.
    void directive(const std::string& name, const std::vector<std::string>& args) {
        if (name == ".word") {
            for (const auto& a : args) emit(uint16_t(expression(a).number));
        } else if (name == ".long") {
            for (const auto& a : args) emit_long(uint32_t(expression(a).number));
        } else if (name == ".org") {
            if (args.size() != 1) fail(".org takes one address");
            value v = expression(args[0]);
            if (!v.resolved) fail(".org needs a known address");
            if (v.number % 16) fail(".org address not on a word boundary");
            pc_ = uint32_t(v.number);
            // An .org before any words moves the current segment's start instead of leaving an
            // empty segment behind.
            if (result_.segments.back().words.empty()) result_.segments.back().address = pc_;
            else result_.segments.push_back({pc_, {}});
        } else {
            fail("unknown directive " + name);
        }
    }

    // Dispatches by mnemonic: directives, PIXBLT and FILL on raw words, then tables of fixed
    // encodings, then special cases, and finally JRcc/JAcc; anything unmatched fails.
    void instruction(const std::string& m, const std::vector<std::string>& texts) {
        // m is never empty here, because line calls this only with non-blank text that starts with
        // the mnemonic.
        if (m[0] == '.') return directive(m, texts);
        // PIXBLT, FILL and LINE take bare words, not expressions.
        if (m == "pixblt") {
            if (texts.size() != 2) fail("pixblt takes two operands");
            std::string s = lower(texts[0]), d = lower(texts[1]);
            // Source L, XY or B gives 0, 1 or 2 at bit 6; destination L or XY gives 0 or 1 at bit
            // 5.
            int source = s == "l" ? 0 : s == "xy" ? 1 : s == "b" ? 2 : -1;
            int dest = d == "l" ? 0 : d == "xy" ? 1 : -1;
            if (source < 0 || dest < 0) fail("bad PIXBLT operands");
            return emit(uint16_t(0x0F00 | (source * 0x40) | (dest * 0x20)));
        }
        if (m == "fill") {
            std::string s = texts.size() == 1 ? lower(texts[0]) : "";
            if (s != "l" && s != "xy") fail("fill takes L or XY");
            return emit(s == "l" ? 0x0FC0 : 0x0FE0);
        }
        std::vector<operand> ops;
        // Operands of every remaining instruction are parsed up front, so a malformed operand
        // fails before the mnemonic is matched.
        for (const auto& t : texts) ops.push_back(parse(t));

        struct simple { const char* name; uint16_t op; };
        // Instructions with a fixed opcode and no operands.
        static const simple no_operands[] = {
            {"nop", 0x0300}, {"clrc", 0x0320}, {"setc", 0x0DE0}, {"dint", 0x0360}, {"eint", 0x0D60},
            {"emu", 0x0100}, {"popst", 0x01C0}, {"pushst", 0x01E0}, {"reti", 0x0940},
        };
        for (const auto& s : no_operands)
            if (m == s.name) { expect(ops, 0, 0); return emit(s.op); }
        // Single-register instructions: the register and its file fill the low five bits.
        static const simple one_register[] = {
            {"abs", 0x0380}, {"neg", 0x03A0}, {"negb", 0x03C0}, {"not", 0x03E0}, {"exgpc", 0x0120},
            {"getpc", 0x0140}, {"jump", 0x0160}, {"getst", 0x0180}, {"putst", 0x01A0}, {"call", 0x0920},
            {"dec", 0x1420},
        };
        for (const auto& s : one_register)
            if (m == s.name) { expect(ops, 1, 1); return emit(uint16_t(s.op | rd(need(ops, 0, kind::reg)))); }
        // Two-register instructions: rs_rd fills bits 0-8 and requires both registers in one file.
        static const simple two_registers[] = {
            {"add", 0x4000}, {"addc", 0x4200}, {"sub", 0x4400}, {"subb", 0x4600}, {"cmp", 0x4800},
            {"and", 0x5000}, {"andn", 0x5200}, {"or", 0x5400}, {"xor", 0x5600}, {"divs", 0x5800},
            {"divu", 0x5A00}, {"mpys", 0x5C00}, {"mpyu", 0x5E00}, {"lmo", 0x6A00}, {"mods", 0x6C00},
            {"modu", 0x6E00}, {"addxy", 0xE000}, {"subxy", 0xE200}, {"cmpxy", 0xE400}, {"cpw", 0xE600},
            {"cvxyl", 0xE800}, {"movx", 0xEC00}, {"movy", 0xEE00}, {"drav", 0xF600},
        };
        for (const auto& s : two_registers)
            if (m == s.name) {
                expect(ops, 2, 2);
                return emit(uint16_t(s.op | rs_rd(need(ops, 0, kind::reg), need(ops, 1, kind::reg))));
            }
        // Shifts, BTST: a constant or a register as the count.
        struct shift { const char* name; uint16_t constant_op; uint16_t register_op; int encoding; };
        // encoding says how a constant count is stored: 0 as is, 1 as its two's complement mod 32
        // (SRA 3 stores 29), 2 as its one's complement mod 32 (BTST 3 stores 28).
        static const shift shifts[] = {
            {"sla", 0x2000, 0x6000, 0}, {"sll", 0x2400, 0x6200, 0}, {"sra", 0x2800, 0x6400, 1},
            {"srl", 0x2C00, 0x6600, 1}, {"rl", 0x3000, 0x6800, 0},  {"btst", 0x1C00, 0x4A00, 2},
        };
        for (const auto& s : shifts)
            if (m == s.name) {
                expect(ops, 2, 2);
                const operand& d = need(ops, 1, kind::reg);
                // A register as the first operand selects the register-count opcode.
                if (ops[0].type == kind::reg) return emit(uint16_t(s.register_op | rs_rd(ops[0], d)));
                int k = int(constant(ops[0], 0, 31));
                int field = s.encoding == 0 ? k : s.encoding == 1 ? (-k & 31) : (~k & 31);
                return emit(uint16_t(s.constant_op | (field << 5) | rd(d)));
            }
        static const simple constants[] = {{"addk", 0x1000}, {"subk", 0x1400}, {"movk", 0x1800}};
        for (const auto& s : constants)
            if (m == s.name) {
                expect(ops, 2, 2);
                // Constants 1..32 fit five bits because 32 is stored as 0.
                int k = int(constant(ops[0], 1, 32));
                return emit(uint16_t(s.op | ((k & 31) << 5) | rd(need(ops, 1, kind::reg))));
            }
        if (m == "clr") {
            expect(ops, 1, 1);
            const operand& d = need(ops, 0, kind::reg);
            // CLR is encoded as XOR of the register with itself.
            return emit(uint16_t(0x5600 | rs_rd(d, d)));
        }
        // A zero short opcode below means only the long form exists; CMPI, SUBI and ANDI store the
        // complement of the value.
        if (m == "addi") return immediate_op(ops, 0x0B00, 0x0B20, false);
        if (m == "cmpi") return immediate_op(ops, 0x0B40, 0x0B60, true);
        if (m == "movi") return immediate_op(ops, 0x09C0, 0x09E0, false);
        if (m == "subi") return immediate_op(ops, 0x0BE0, 0x0D00, true);
        if (m == "andi") return immediate_op(ops, 0, 0x0B80, true);
        if (m == "andni") return immediate_op(ops, 0, 0x0B80, false);
        if (m == "ori") return immediate_op(ops, 0, 0x0BA0, false);
        if (m == "xori") return immediate_op(ops, 0, 0x0BC0, false);
        if (m == "sext" || m == "zext") {
            expect(ops, 1, 2);
            uint16_t base = m == "sext" ? 0x0500 : 0x0520;
            return emit(uint16_t(base | (field_operand(ops, 1) << 9) | rd(need(ops, 0, kind::reg))));
        }
        if (m == "exgf") {
            expect(ops, 1, 2);
            return emit(uint16_t(0xD500 | (field_operand(ops, 1) << 9) | rd(need(ops, 0, kind::reg))));
        }
        if (m == "setf") {
            expect(ops, 2, 3);
            // Field size 1..32 with 32 stored as 0, field extension 0 or 1 at bit 5, and the
            // optional field select at bit 9.
            int fs = int(constant(ops[0], 1, 32));
            int fe = int(constant(ops[1], 0, 1));
            return emit(uint16_t(0x0540 | (field_operand(ops, 2) << 9) | (fe << 5) | (fs & 31)));
        }
        if (m == "trap") { expect(ops, 1, 1); return emit(uint16_t(0x0900 | constant(ops[0], 0, 31))); }
        if (m == "rets") { expect(ops, 0, 1); return emit(uint16_t(0x0960 | (ops.empty() ? 0 : constant(ops[0], 0, 31)))); }
        // LINE's optional 0 or 1 sets bit 7.
        if (m == "line") { expect(ops, 0, 1); return emit(uint16_t(0xDF1A | ((ops.empty() ? 0 : constant(ops[0], 0, 1)) << 7))); }
        if (m == "mmtm") return register_list(ops, 0x0980, true);
        if (m == "mmfm") return register_list(ops, 0x09A0, false);
        // CALLA emits the operand's 32-bit value whatever its addressing form.
        if (m == "calla") { expect(ops, 1, 1); emit(0x0D5F); return emit_long(uint32_t(ops[0].val.number)); }
        // The displacement is computed before emitting, while pc_ still points at the instruction;
        // DSJ below does the same.
        if (m == "callr") { expect(ops, 1, 1); uint16_t w = disp16(ops[0], 2); emit(0x0D3F); return emit(w); }
        if (m == "dsj" || m == "dsjeq" || m == "dsjne") {
            expect(ops, 2, 2);
            uint16_t base = m == "dsj" ? 0x0D80 : m == "dsjeq" ? 0x0DA0 : 0x0DC0;
            uint16_t w = disp16(ops[1], 2);
            emit(uint16_t(base | rd(need(ops, 0, kind::reg))));
            return emit(w);
        }
        if (m == "dsjs") {
            expect(ops, 2, 2);
            // Displacement in words after the one-word instruction; a negative one sets bit 10 and
            // stores its magnitude, e.g. disp -2 gives direction 0x0400 and offset 2, and the
            // magnitude must be at most 31.
            int64_t disp = displacement(ops[1], 1);
            uint16_t direction = disp < 0 ? 0x0400 : 0;
            int64_t offset = disp < 0 ? -disp : disp;
            if (ops[1].val.resolved && offset > 31) fail("DSJS target out of range");
            return emit(uint16_t(0x3800 | direction | ((offset & 31) << 5) | rd(need(ops, 0, kind::reg))));
        }
        if (m == "move") return move(ops);
        if (m == "movb") return movb(ops);
        if (m == "pixt") return pixt(ops);
        // The text after the first two letters names the condition, and the second letter picks
        // the absolute form for JA.
        if (m.size() > 2 && (m.rfind("jr", 0) == 0 || m.rfind("ja", 0) == 0)) {
            std::string cc = m.substr(2);
            for (const auto& c : conditions)
                if (cc == c.name) return jump(c.code, ops, m[1] == 'a');
        }
        fail("unknown instruction " + m);
    }

    // Label addresses from the previous pass, used only for names not yet defined in this pass.
    const std::map<std::string, uint32_t>& previous_;
    program result_;
    // Current bit address; advances 16 per emitted word and is set by .org.
    uint32_t pc_;
    int line_ = 0;
};

}  // namespace

// Repeats whole passes, each with a fresh assembler fed the previous pass's labels, and returns
// once a pass after the first reproduces exactly the same label map.
program assemble(const std::string& source, uint32_t origin) {
    std::map<std::string, uint32_t> previous;
    // At most 16 passes; labels can move when a forward reference becomes known and an instruction
    // switches between its short and long forms.
    for (int pass = 0; pass < 16; ++pass) {
        assembler a(previous, origin);
        std::istringstream in(source);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) a.line(text, ++number);
        program result = a.take();
        // Pass 0 always repeats, because its forward references were all unresolved.
        if (result.labels == previous && pass > 0) return result;
        previous = result.labels;
    }
    throw assembly_error(0, "labels never settle");
}

}  // namespace asm34010
