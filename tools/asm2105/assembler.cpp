// The assembler's two passes and its instruction encoder. The ALU/MAC and shifter parts of
// an instruction are found by looking the text up among everything the disassembler can
// print for those fields, so the two always agree on the syntax; the rest of each form is
// parsed here and placed in the fields of the manual's instruction-coding tables.
#include "tools/asm2105/asm2105.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

#include "cores/adsp2105/disasm.h"
#include "tools/asm2105/expression.h"

namespace asm2105 {

namespace {

// Works one byte at a time through unsigned char, so bytes above 127 do not reach std::toupper as
// negative values; mnemonics, register names and symbols are all compared in this upper-case form.
std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Single spaces between words, none at the ends.
std::string tidy(const std::string& text) {
    // Tabs and carriage returns count as spaces; a space is dropped when nothing has been kept yet
    // or the last kept character is a space. For example "  AR  =\tAX0 " becomes "AR = AX0".
    std::string out;
    for (char c : text) {
        if (c == '\t' || c == '\r') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Gives the key form used for table lookups, so "AR = AX0 + AY0" and "AR=AX0+AY0" find the same
// entry. Only ' ' is removed; callers pass text that tidy has already cleaned.
std::string squeeze(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// A prefix longer than the text compares unequal, so short texts simply give false.
bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Splits at commas outside parentheses.
std::vector<std::string> split_parts(const std::string& text) {
    // Starts with one empty part, so an empty text gives one empty part rather than none. The
    // depth count keeps "DM(I0, M1)" whole: "MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M1), MY0 =
    // PM(I4, M5)" gives three parts.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    for (std::string& part : parts) part = tidy(part);
    return parts;
}

// The two sides of the first '=' outside parentheses.
bool split_assignment(const std::string& text, std::string& left, std::string& right) {
    // Both sides must be non-empty, so "= 5" and "AX0 =" are rejected just as text without any '='
    // is.
    int depth = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '(') ++depth;
        if (text[k] == ')') --depth;
        if (text[k] == '=' && depth == 0) {
            left = tidy(text.substr(0, k));
            right = tidy(text.substr(k + 1));
            return !left.empty() && !right.empty();
        }
    }
    return false;
}

// The four values that were passed to adsp2105_text::compute to print a form, kept so an encoding
// can place them straight into the word.
struct compute_fields {
    int amf, z, xop, yop;
};
struct shift_fields {
    int sf, xop;
};

// Built once on first use, from every printable combination: 2 × 31 × 4 × 8 = 1984 calls. amf
// starts at 1. emplace keeps the first combination when two print the same text.
const std::map<std::string, compute_fields>& compute_forms() {
    static const std::map<std::string, compute_fields> forms = [] {
        std::map<std::string, compute_fields> built;
        for (int z = 0; z < 2; ++z)
            for (int amf = 1; amf < 32; ++amf)
                for (int yop = 0; yop < 4; ++yop)
                    for (int xop = 0; xop < 8; ++xop)
                        built.emplace(squeeze(adsp2105_text::compute(amf, z, xop, yop)), compute_fields{amf, z, xop, yop});
        return built;
    }();
    return forms;
}

// The same reverse lookup for the shifter: 16 × 8 = 128 printed forms, keyed without spaces.
const std::map<std::string, shift_fields>& shift_forms() {
    static const std::map<std::string, shift_fields> forms = [] {
        std::map<std::string, shift_fields> built;
        for (int sf = 0; sf < 16; ++sf)
            for (int xop = 0; xop < 8; ++xop) built.emplace(squeeze(adsp2105_text::shift(sf, xop)), shift_fields{sf, xop});
        return built;
    }();
    return forms;
}

bool find_compute(const std::string& text, compute_fields& out) {
    const auto found = compute_forms().find(squeeze(text));
    if (found == compute_forms().end()) return false;
    out = found->second;
    return true;
}

bool find_shift(const std::string& text, shift_fields& out) {
    const auto found = shift_forms().find(squeeze(text));
    if (found == shift_forms().end()) return false;
    out = found->second;
    return true;
}

// Scans groups 0-3 and codes 0-15 in that order and stops at the first match, leaving group and
// code set. A null name from the disassembler marks an unused code and is skipped.
bool find_register(const std::string& name, int& group, int& code) {
    for (group = 0; group < 4; ++group)
        for (code = 0; code < 16; ++code) {
            const char* known = adsp2105_text::register_name(group, code);
            if (known && name == known) return true;
        }
    return false;
}

// Only names in group 0 count here; any other register, or an unknown name, gives -1.
int find_dreg(const std::string& name) {
    int group, code;
    return find_register(name, group, code) && group == 0 ? code : -1;
}

struct indirect_ref {
    bool pm = false;
    int i = 0, m = 0;
};

// "DM(I0, M1)" or "PM(I5, M4)"; both registers of one DAG.
bool find_indirect(const std::string& text, indirect_ref& out) {
    const std::string s = squeeze(text);
    if (s.size() != 9 || (!starts_with(s, "DM(") && !starts_with(s, "PM(")) || s[3] != 'I' || s[5] != ',' ||
        s[6] != 'M' || s[8] != ')' || s[4] < '0' || s[4] > '7' || s[7] < '0' || s[7] > '7')
        return false;
    out = {s[0] == 'P', s[4] - '0', s[7] - '0'};
    return true;
}

// The index is the encoded condition code 0-14; statement uses 15 for "no condition". Matching
// adds a trailing space, so "NE " does not match the start of "NEG ".
const char* const condition_words[15] = {"EQ", "NE", "GT", "LE", "LT", "GE", "AV", "NOT AV",
                                         "AC", "NOT AC", "NEG", "POS", "MV", "NOT MV", "NOT CE"};

// Encodes one statement against a symbol table it does not own. When final is false (pass 1), an
// undefined symbol reads as 0, so forward references still produce a word. error_ keeps the first
// failure.
class encoder {
public:
    encoder(const std::map<std::string, int32_t>& symbols, bool final) : symbols_(symbols), final_(final) {}

    // A false return from statement with no message gets the generic text, quoting the statement
    // as written rather than upper-cased. Success is judged by error_ alone.
    bool encode(const std::string& source, uint32_t& word, std::string& error) {
        error_.clear();
        word = 0;
        const bool done = statement(tidy(upper(source)), word);
        if (!done && error_.empty()) error_ = "cannot encode '" + tidy(source) + "'";
        error = error_;
        return error_.empty();
    }

    // An unknown value in a non-final encoder is 0 and passes without a range check; once final it
    // is an error.
    bool value_of(const std::string& text, int32_t low, int32_t high, int32_t& out) {
        value v;
        std::string message;
        if (!evaluate(text, symbols_, v, message)) return fail(message);
        if (!v.known) {
            if (final_) return fail("undefined symbol in '" + text + "'");
            out = 0;
            return true;
        }
        if (v.number < low || v.number > high) return fail("value " + std::to_string(v.number) + " out of range");
        out = v.number;
        return true;
    }

private:
    // The first message wins, so a specific message from deep inside is not replaced by a general
    // one added later, such as the one at the condition check in statement.
    bool fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return false;
    }

    // cond 15 means unconditional. FLAG_IN jumps have their own encoding and leave at once. A
    // condition on a statement of several parts is accepted only for control lists; ENA/DIS and
    // PUSH/POP lists then fail in unconditional.
    bool statement(const std::string& text, uint32_t& w) {
        int cond = 15;
        std::string rest = text;
        if (starts_with(rest, "IF ")) {
            rest = rest.substr(3);
            for (const char* flag : {"NOT FLAG_IN ", "FLAG_IN "}) {
                if (starts_with(rest, flag)) return flag_in_jump(rest.substr(std::char_traits<char>::length(flag)), flag[0] == 'F', w);
            }
            for (cond = 0; cond < 15; ++cond)
                if (starts_with(rest, std::string(condition_words[cond]) + " ")) break;
            if (cond == 15) return fail("unknown condition in '" + text + "'");
            rest = rest.substr(std::char_traits<char>::length(condition_words[cond]) + 1);
        }
        const std::vector<std::string> parts = split_parts(rest);
        if (parts.size() == 1) return single(parts[0], cond, w);
        if (cond != 15) return control_list(parts, cond, w) || fail("no condition allowed on '" + text + "'");
        return multiple(parts, w);
    }

    // A conditional NOP gives 0x200000 plus the condition code, the compute layout with every
    // field zero. The table of compute forms never holds that layout because its amf starts at 1.
    bool single(const std::string& p, int cond, uint32_t& w) {
        if (p == "NOP") {
            w = cond == 15 ? 0 : 0x200000 | uint32_t(cond);
            return true;
        }
        // The comma expression stores the word and yields true, so the && chain sets w only when
        // there is no condition.
        if (p == "IDLE") return unconditional(cond) && (w = 0x028000, true);
        // RTI differs from RTS only in bit 4.
        if (p == "RTS" || p == "RTI") return w = 0x0A0000 | (p == "RTI" ? 0x10u : 0u) | uint32_t(cond), true;
        // 12 is the index of "MV" in condition_words.
        if (p == "SAT MR") {
            if (cond != 12) return fail("SAT MR takes the condition MV");
            return w = 0x050000, true;
        }
        // p[0] is 'C' only for CALL; both words are five characters, so the remaining text is the
        // target.
        if (starts_with(p, "JUMP ") || starts_with(p, "CALL ")) return jump(p.substr(5), p[0] == 'C', cond, w);
        if (starts_with(p, "DO ")) return unconditional(cond) && do_until(p.substr(3), w);
        // The operand is given a "DM" prefix so find_indirect can parse "(I5, M6)". Both registers
        // must be in one group of four. For example I5, M6 gives 0x090000 | 1<<4 | 1<<2 | 2 =
        // 0x090016.
        if (starts_with(p, "MODIFY")) {
            indirect_ref ref;
            const std::string operand = squeeze(p.substr(6));
            if (!find_indirect("DM" + operand, ref) || ref.i / 4 != ref.m / 4) return fail("bad MODIFY operand");
            return unconditional(cond) && (w = 0x090000 | uint32_t(ref.i / 4) << 4 | uint32_t(ref.i & 3) << 2 | uint32_t(ref.m & 3), true);
        }
        // Looking up "AR = x AND AY0" is only a way to learn the xop code of the operand register.
        if (starts_with(p, "DIVQ ")) {
            compute_fields f;
            if (!find_compute("AR = " + p.substr(5) + " AND AY0", f)) return fail("bad DIVQ operand");
            return unconditional(cond) && (w = 0x071000 | uint32_t(f.xop) << 8, true);
        }
        // control_list returns false with no message when the text is not a control list at all. A
        // message means it was one and was malformed, so nothing else is tried.
        if (control_list({p}, cond, w)) return true;
        if (!error_.empty()) return false;

        // Uses the same field positions as compute_bits, with the condition in bits 3-0.
        compute_fields c;
        if (find_compute(p, c))
            return w = 0x200000 | uint32_t(c.z) << 18 | uint32_t(c.amf) << 13 | uint32_t(c.yop) << 11 | uint32_t(c.xop) << 8 | uint32_t(cond), true;
        shift_fields s;
        if (find_shift(p, s)) return w = 0x0E0000 | uint32_t(s.sf) << 11 | uint32_t(s.xop) << 8 | uint32_t(cond), true;
        // A shift by a constant is not among the printed shift forms, so it is handled by
        // shift_immediate.
        if (p.find(" BY ") != std::string::npos) return unconditional(cond) && shift_immediate(p, w);
        // Anything left must be an assignment; transfer reports "unknown instruction" otherwise.
        return unconditional(cond) && transfer(p, w);
    }

    // Returns true for cond 15; otherwise it records the message and returns false.
    bool unconditional(int cond) { return cond == 15 || fail("this instruction cannot be conditional"); }

    // "(I4)" to "(I7)" jump through a DAG2 register, held as its number minus 4 at bit 6.
    // Otherwise the target is a 14-bit address at bit 4. For example an unconditional JUMP 0x0100
    // gives 0x180000 | 0x1000 | 15 = 0x18100F.
    bool jump(const std::string& target, bool call, int cond, uint32_t& w) {
        const std::string t = squeeze(target);
        if (t.size() == 4 && t[0] == '(' && t[1] == 'I' && t[2] >= '4' && t[2] <= '7' && t[3] == ')') {
            w = 0x0B0000 | uint32_t(t[2] - '4') << 6 | (call ? 0x10u : 0u) | uint32_t(cond);
            return true;
        }
        int32_t address;
        if (!value_of(target, 0, 0x3FFF, address)) return false;
        w = 0x180000 | (call ? 0x40000u : 0u) | uint32_t(address) << 4 | uint32_t(cond);
        return true;
    }

    // The 14-bit address is split: the low 12 bits go at bit 4 and the top 2 at bits 3-2. For
    // example 0x3ABC gives 0xABC0 | 0xC. Bit 1 is set for FLAG_IN (taken when set) and bit 0 for
    // CALL.
    bool flag_in_jump(const std::string& rest, bool when_set, uint32_t& w) {
        const bool call = starts_with(rest, "CALL ");
        if (!call && !starts_with(rest, "JUMP ")) return fail("FLAG_IN takes JUMP or CALL");
        int32_t address;
        if (!value_of(rest.substr(5), 0, 0x3FFF, address)) return false;
        w = 0x030000 | uint32_t(address & 0xFFF) << 4 | uint32_t(address >> 12) << 2 | (when_set ? 2u : 0u) | (call ? 1u : 0u);
        return true;
    }

    // With no UNTIL the termination code stays 15. Otherwise the name must equal one of
    // term_name(0..15). For example "FIR UNTIL CE" splits into the target FIR and the name CE.
    bool do_until(const std::string& rest, uint32_t& w) {
        std::string target = rest;
        int term = 15;
        const size_t until = rest.find(" UNTIL ");
        if (until != std::string::npos) {
            target = rest.substr(0, until);
            const std::string name = rest.substr(until + 7);
            for (term = 0; term < 16; ++term)
                if (name == adsp2105_text::term_name(term)) break;
            if (term == 16) return fail("unknown loop termination '" + name + "'");
        }
        int32_t address;
        if (!value_of(target, 0, 0x3FFF, address)) return false;
        w = 0x140000 | uint32_t(address) << 4 | uint32_t(term);
        return true;
    }

    // Lists of mode changes (ENA/DIS), stack operations (PUSH/POP) or flag changes
    // (TOGGLE/SET/RESET). False without an error when the list is none of these.
    bool control_list(const std::vector<std::string>& parts, int cond, uint32_t& w) {
        // "ENA " and "DIS " are both four characters, so substr(4) is the mode name. ENA writes 3
        // and DIS writes 2 into the two-bit field at bit 14 - 2*index. For example ENA M_MODE sets
        // 3 << 12, giving 0x0C3000.
        const std::string& first = parts[0];
        if (starts_with(first, "ENA ") || starts_with(first, "DIS ")) {
            static const char* const modes[7] = {"TIMER", "M_MODE", "AR_SAT", "AV_LATCH", "BIT_REV", "SEC_REG", "G_MODE"};
            w = 0x0C0000;
            for (const std::string& part : parts) {
                int field = 0;
                while (field < 7 && part.substr(4) != modes[field]) ++field;
                if (field == 7 || (!starts_with(part, "ENA ") && !starts_with(part, "DIS "))) return fail("bad mode '" + part + "'");
                w |= uint32_t(part[0] == 'E' ? 3 : 2) << (14 - 2 * field);
            }
            return unconditional(cond);
        }
        if (starts_with(first, "PUSH ") || starts_with(first, "POP ")) {
            // Each operation ORs in its own bits, so one instruction can hold several, e.g. POP
            // CNTR, POP PC gives 0x040014.
            w = 0x040000;
            for (const std::string& part : parts) {
                if (part == "PUSH STS") w |= 2;
                else if (part == "POP STS") w |= 3;
                else if (part == "POP CNTR") w |= 0x04;
                else if (part == "POP LOOP") w |= 0x08;
                else if (part == "POP PC") w |= 0x10;
                else return fail("bad stack operation '" + part + "'");
            }
            return unconditional(cond);
        }
        if (starts_with(first, "TOGGLE ") || starts_with(first, "SET ") || starts_with(first, "RESET ")) {
            // TOGGLE, RESET and SET write codes 1, 2 and 3 into the two-bit field at 10 - 2*k. For
            // example SET FL1 has k = 2 and ORs in 3 << 6 = 0xC0. Unlike the other lists, this one
            // keeps the condition.
            static const char* const flags[4] = {"FLAG_OUT", "FL0", "FL1", "FL2"};
            w = 0x020000 | uint32_t(cond);
            for (const std::string& part : parts) {
                // A part with no space makes the whole part the action, which matches no code and
                // fails.
                const size_t space = part.find(' ');
                const std::string action = part.substr(0, space), flag = part.substr(space + 1);
                const uint32_t code = action == "TOGGLE" ? 1 : action == "RESET" ? 2 : action == "SET" ? 3 : 0;
                int k = 0;
                while (k < 4 && flag != flags[k]) ++k;
                if (!code || k == 4) return fail("bad flag operation '" + part + "'");
                w |= code << (10 - 2 * k);
            }
            return true;
        }
        return false;
    }

    // "SR = LSHIFT SI BY 3 (HI)" is looked up as "SR = LSHIFT SI (HI)"; only sf below 8 is
    // accepted here. The amount is stored as an 8-bit two's complement, so -3 becomes 0xFD.
    bool shift_immediate(const std::string& p, uint32_t& w) {
        const size_t by = p.find(" BY ");
        const size_t paren = p.rfind(" (");
        if (paren == std::string::npos || paren < by) return fail("shift by a constant needs (HI) or (LO)");
        shift_fields s;
        if (!find_shift(p.substr(0, by) + p.substr(paren), s) || s.sf >= 8) return fail("bad shift '" + p + "'");
        int32_t amount;
        if (!value_of(p.substr(by + 4, paren - by - 4), -128, 127, amount)) return false;
        w = 0x0F0000 | uint32_t(s.sf) << 11 | uint32_t(s.xop) << 8 | (uint32_t(amount) & 0xFF);
        return true;
    }

    // A memory transfer or a register move as the second part of a multifunction
    // instruction: the register, the place, and whether memory is written.
    struct transfer_part {
        // True for a DM or PM transfer; false for a move between two data registers.
        bool memory = false;  // else a register move
        bool write = false;
        indirect_ref ref;
        // The data register written to memory, read from memory, or written by the move.
        int dreg = -1;
        int source = -1;  // register move source
    };

    // The order of checks decides the form. Memory on the left means a write of the data register
    // on the right. Otherwise the left must be a data register, read from memory or moved from
    // another data register. "return out.memory = true" sets the flag and yields true.
    bool parse_transfer_part(const std::string& text, transfer_part& out) {
        std::string left, right;
        if (!split_assignment(text, left, right)) return false;
        if (find_indirect(left, out.ref)) {
            out.memory = out.write = true;
            out.dreg = find_dreg(right);
            return out.dreg >= 0;
        }
        out.dreg = find_dreg(left);
        if (out.dreg < 0) return false;
        if (find_indirect(right, out.ref)) return out.memory = true;
        out.source = find_dreg(right);
        return out.source >= 0;
    }

    // i/4 picks the DAG: 0 for I0-I3, 1 for I4-I7; the same holds for M registers.
    bool dag_ok(const indirect_ref& ref) {
        if (ref.i / 4 != ref.m / 4) return fail("I and M registers of different DAGs");
        if (ref.pm && ref.i < 4) return fail("program memory is reached through DAG2 (I4-I7) only");
        return true;
    }

    // Two or three parts: ALU/MAC or shift with a transfer, or the dual read.
    bool multiple(const std::vector<std::string>& parts, uint32_t& w) {
        // The first operand's code comes from the "AR = PASS y" form as a yop, the second's from
        // the AND form as an xop.
        if (starts_with(parts[0], "DIVS ") && parts.size() == 2) {
            compute_fields f, g;
            if (!find_compute("AR = PASS " + parts[0].substr(5), f) || !find_compute("AR = " + parts[1] + " AND AY0", g))
                return fail("bad DIVS operands");
            w = 0x060000 | uint32_t(f.yop) << 11 | uint32_t(g.xop) << 8;
            return true;
        }
        // Reaching multiple means statement saw no condition, so 15 is passed.
        if (control_list(parts, 15, w)) return true;
        if (!error_.empty()) return false;

        compute_fields c{0, 0, 0, 0};
        shift_fields s{0, 0};
        size_t first = 0;
        bool is_shift = false;
        // If the first part is neither a compute nor a shift, first stays 0. Two such parts then
        // go to dual_read with every compute field zero; anything else fails at the next check.
        if (find_compute(parts[0], c)) first = 1;
        else if (find_shift(parts[0], s)) first = 1, is_shift = true;

        const size_t transfers = parts.size() - first;
        if (transfers == 2 && !is_shift) return dual_read(c, parts[first], parts[first + 1], w);
        // From here the form is exactly one compute or shift followed by one transfer; a shift
        // with two transfers fails here too.
        if (transfers != 1 || first == 0) return fail("cannot combine '" + parts[0] + "' with '" + parts[1] + "'");

        transfer_part t;
        if (!parse_transfer_part(parts[1], t)) return fail("bad transfer '" + parts[1] + "'");
        // The data register always sits in bits 7-4, whether it is the moved, read or written one.
        const uint32_t dreg = uint32_t(t.dreg) << 4;
        if (!t.memory) {
            if (is_shift) w = 0x100000 | uint32_t(s.sf) << 11 | uint32_t(s.xop) << 8 | dreg | uint32_t(t.source);
            else w = 0x280000 | compute_bits(c) | dreg | uint32_t(t.source);
            return true;
        }
        if (!dag_ok(t.ref)) return false;
        const uint32_t im = uint32_t(t.ref.i & 3) << 2 | uint32_t(t.ref.m & 3);
        const uint32_t g = uint32_t(t.ref.i / 4);
        if (is_shift) {
            const uint32_t shift_bits = uint32_t(s.sf) << 11 | uint32_t(s.xop) << 8 | (t.write ? 0x8000u : 0u);
            w = (t.ref.pm ? 0x110000 : 0x120000 | g << 16) | shift_bits | dreg | im;
        } else {
            w = (t.ref.pm ? 0x500000 : 0x600000 | g << 20) | (t.write ? 0x80000u : 0u) | compute_bits(c) | dreg | im;
        }
        return true;
    }

    // The shared field layout of ALU/MAC words; the condition or transfer fields fill the low
    // bits.
    static uint32_t compute_bits(const compute_fields& c) {
        return uint32_t(c.z) << 18 | uint32_t(c.amf) << 13 | uint32_t(c.yop) << 11 | uint32_t(c.xop) << 8;
    }

    // AX0/AX1/MX0/MX1 = DM(I0-I3, M0-M3), AY0/AY1/MY0/MY1 = PM(I4-I7, M4-M7).
    bool dual_read(const compute_fields& c, const std::string& dm_part, const std::string& pm_part, uint32_t& w) {
        // A set z means the result goes to AF or SF rather than AR or MR, so the form is refused.
        if (c.z) return fail("the dual-read form writes AR or MR only");
        static const char* const dm_dest[4] = {"AX0", "AX1", "MX0", "MX1"};
        static const char* const pm_dest[4] = {"AY0", "AY1", "MY0", "MY1"};
        std::string dl, dr, pl, pr;
        indirect_ref dref, pref;
        // The DM read must use I0-I3 with M0-M3 and the PM read M4-M7. Destinations become two-bit
        // indexes. For example MX0 = DM(I0, M1), MY0 = PM(I4, M5) gives dd = 2, pd = 2 and the low
        // bits 0x11, so 0xE80011 plus the compute fields.
        if (!split_assignment(dm_part, dl, dr) || !split_assignment(pm_part, pl, pr) || !find_indirect(dr, dref) ||
            !find_indirect(pr, pref) || dref.pm || !pref.pm || dref.i >= 4 || dref.m >= 4 || pref.m < 4)
            return fail("bad dual read '" + dm_part + ", " + pm_part + "'");
        int dd = 0, pd = 0;
        while (dd < 4 && dl != dm_dest[dd]) ++dd;
        while (pd < 4 && pl != pm_dest[pd]) ++pd;
        if (dd == 4 || pd == 4) return fail("bad dual read destination");
        w = 0xC00000 | uint32_t(pd) << 20 | uint32_t(dd) << 18 | uint32_t(c.amf) << 13 | uint32_t(c.yop) << 11 |
            uint32_t(c.xop) << 8 | uint32_t(pref.i - 4) << 6 | uint32_t(pref.m - 4) << 4 | uint32_t(dref.i) << 2 |
            uint32_t(dref.m);
        return true;
    }

    // A lone transfer: loads, moves, and memory reads and writes.
    bool transfer(const std::string& p, uint32_t& w) {
        std::string left, right;
        if (!split_assignment(p, left, right)) return fail("unknown instruction '" + p + "'");
        indirect_ref ref;
        int group, code;
        if (find_indirect(left, ref)) {
            if (!dag_ok(ref)) return false;
            const uint32_t im = uint32_t(ref.i & 3) << 2 | uint32_t(ref.m & 3), g = uint32_t(ref.i / 4);
            const int dreg = find_dreg(right);
            if (dreg >= 0) {
                w = (ref.pm ? 0x580000 : 0x680000 | g << 20) | uint32_t(dreg) << 4 | im;
                return true;
            }
            // Only data memory has an immediate-write form: a 16-bit value, signed or unsigned, at
            // bit 4. For example DM(I0, M0) = 5 gives 0xA00050.
            if (ref.pm) return fail("program memory takes a data register");
            int32_t data;
            if (!value_of(right, -32768, 65535, data)) return false;
            w = 0xA00000 | g << 20 | (uint32_t(data) & 0xFFFF) << 4 | im;
            return true;
        }
        // Direct writes and reads differ only in bit 20 (0x900000 against 0x800000) and accept a
        // register of any group with a 14-bit address.
        if (starts_with(squeeze(left), "DM(")) {
            int32_t address;
            if (!find_register(right, group, code)) return fail("unknown register '" + right + "'");
            if (!value_of(direct_operand(left), 0, 0x3FFF, address)) return false;
            w = 0x900000 | uint32_t(group) << 18 | uint32_t(address) << 4 | uint32_t(code);
            return true;
        }
        if (!find_register(left, group, code)) return fail("unknown register '" + left + "'");
        if (find_indirect(right, ref)) {
            if (!dag_ok(ref)) return false;
            if (group != 0) return fail("indirect reads load data registers only");
            const uint32_t im = uint32_t(ref.i & 3) << 2 | uint32_t(ref.m & 3), g = uint32_t(ref.i / 4);
            w = (ref.pm ? 0x500000 : 0x600000 | g << 20) | uint32_t(code) << 4 | im;
            return true;
        }
        if (starts_with(squeeze(right), "DM(")) {
            int32_t address;
            if (!value_of(direct_operand(right), 0, 0x3FFF, address)) return false;
            w = 0x800000 | uint32_t(group) << 18 | uint32_t(address) << 4 | uint32_t(code);
            return true;
        }
        int source_group, source_code;
        if (find_register(right, source_group, source_code)) {
            // The destination group is placed at bit 10 and the source group at bit 8, with the
            // codes at bits 7-4 and 3-0.
            w = 0x0D0000 | uint32_t(group) << 10 | uint32_t(source_group) << 8 | uint32_t(code) << 4 | uint32_t(source_code);
            return true;
        }
        int32_t data;
        // Data registers take 16 bits, so -1 is stored as 0xFFFF. Other groups take 14 bits, from
        // -8192 to 16383.
        if (group == 0) {
            if (!value_of(right, -32768, 65535, data)) return false;
            w = 0x400000 | (uint32_t(data) & 0xFFFF) << 4 | uint32_t(code);
        } else {
            if (!value_of(right, -8192, 16383, data)) return false;
            w = 0x300000 | uint32_t(group) << 18 | (uint32_t(data) & 0x3FFF) << 4 | uint32_t(code);
        }
        return true;
    }

    // The text between the first '(' and the last ')'; empty when there is no '('.
    static std::string direct_operand(const std::string& text) {
        const size_t open = text.find('('), close = text.rfind(')');
        return close > open ? text.substr(open + 1, close - open - 1) : "";
    }

    // A reference, so the map must outlive the encoder; the assembler builds a new encoder for
    // each statement over its own result.
    const std::map<std::string, int32_t>& symbols_;
    bool final_;
    std::string error_;
};

// Removes { } and // comments.
std::string strip_comments(const std::string& line, bool& in_brace) {
    std::string out;
    for (size_t k = 0; k < line.size(); ++k) {
        if (in_brace) {
            if (line[k] == '}') in_brace = false;
            continue;
        }
        if (line[k] == '{') {
            in_brace = true;
            continue;
        }
        if (line[k] == '/' && k + 1 < line.size() && line[k + 1] == '/') break;
        out += line[k];
    }
    return out;
}

struct section {
    int32_t location = 0;
};

// Pass 1 defines labels and constants and advances locations. Pass 2 runs the same text with every
// symbol known, writes the images and records errors. error records nothing in pass 1, so each
// message appears once.
class assembler {
public:
    // Each pass restarts both locations at 0 in program memory. Using <= lets a last line with no
    // newline be read; an empty source is one empty line. Pieces between semicolons are
    // statements, and empty pieces are skipped in statement. run moves out_ away, so one assembler
    // serves one source.
    result run(const std::string& source) {
        for (pass_ = 1; pass_ <= 2; ++pass_) {
            sections_[0] = sections_[1] = section{};
            current_ = 0;
            bool in_brace = false;
            size_t start = 0;
            line_number_ = 0;
            while (start <= source.size()) {
                size_t end = source.find('\n', start);
                if (end == std::string::npos) end = source.size();
                ++line_number_;
                const std::string line = strip_comments(source.substr(start, end - start), in_brace);
                size_t from = 0;
                for (;;) {
                    const size_t semicolon = line.find(';', from);
                    statement(line.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from));
                    if (semicolon == std::string::npos) break;
                    from = semicolon + 1;
                }
                start = end + 1;
            }
        }
        return std::move(out_);
    }

private:
    void error(const std::string& message) {
        if (pass_ == 2) out_.errors.push_back("line " + std::to_string(line_number_) + ": " + message);
    }

    void statement(const std::string& raw) {
        std::string text = tidy(upper(raw));
        // Labels: a name and a colon.
        for (;;) {
            // Several labels may precede a statement ("A: B: NOP"). Each label takes the current
            // location of the current section, so a label after .dm names a data address.
            size_t k = 0;
            if (text.empty() || !is_symbol_start(text[0])) break;
            while (k < text.size() && is_symbol_char(text[k])) ++k;
            if (k >= text.size() || text[k] != ':') break;
            define(text.substr(0, k), sections_[current_].location);
            text = tidy(text.substr(k + 1));
        }
        if (text.empty()) return;
        if (text[0] == '.') return directive(text);

        uint32_t word = 0;
        std::string message;
        encoder e(out_.symbols, pass_ == 2);
        // Any text in a data section is refused before a word is taken, in both passes alike.
        if (current_ != 0) return error("instructions belong in program memory (.pm)");
        // A failed encoding is reported, but its word is still emitted and the location advanced,
        // so every instruction takes one word in both passes and labels keep their pass-1
        // addresses.
        if (!e.encode(text, word, message)) error(message);
        const int32_t address = sections_[0].location;
        if (pass_ == 2) {
            emit(word);
            // The address is read before emit advances it and is masked to 14 bits to fit the
            // listing field.
            out_.instructions.push_back({uint16_t(address & 0x3FFF), word, text, line_number_});
        } else {
            ++sections_[0].location;
        }
    }

    // In pass 1 emplace keeps the first value and notes the name. In pass 2 every definition of a
    // noted name is reported, so both lines of a duplicate get an error.
    void define(const std::string& name, int32_t value) {
        if (pass_ == 1) {
            if (!out_.symbols.emplace(name, value).second) redefined_.push_back(name);
        } else if (std::find(redefined_.begin(), redefined_.end(), name) != redefined_.end()) {
            error("'" + name + "' defined twice");
        }
    }

    // Works like encoder::value_of but reports through error, so only pass 2 shows messages. An
    // unknown symbol reads as 0 and returns true in either pass.
    bool evaluate_here(const std::string& text, int32_t low, int32_t high, int32_t& out) {
        value v;
        std::string message;
        if (!evaluate(text, out_.symbols, v, message)) {
            error(message);
            return false;
        }
        if (!v.known) {
            if (pass_ == 2) error("undefined symbol in '" + text + "'");
            out = 0;
            return true;
        }
        if (v.number < low || v.number > high) {
            error("value " + std::to_string(v.number) + " out of range");
            return false;
        }
        out = v.number;
        return true;
    }

    // An out-of-range location is reported and does not advance. Program words are cut to 24 bits
    // and data words to 16, so a negative .var value keeps its two's complement low bits.
    void emit(uint32_t word) {
        section& s = sections_[current_];
        if (s.location < 0 || s.location > 0x3FFF) {
            error("past the end of memory");
            return;
        }
        if (pass_ == 2) {
            const size_t a = size_t(s.location);
            if (current_ == 0) {
                out_.pm[a] = word & 0xFFFFFF;
                out_.pm_used[a] = true;
            } else {
                out_.dm[a] = uint16_t(word);
                out_.dm_used[a] = true;
            }
        }
        ++s.location;
    }

    void directive(const std::string& text) {
        const size_t space = text.find(' ');
        const std::string name = text.substr(0, space);
        const std::string operand = space == std::string::npos ? "" : text.substr(space + 1);
        int32_t v = 0;
        // Each section keeps its own location, so switching back resumes where that section
        // stopped.
        if (name == ".PM" || name == ".DM") {
            current_ = name == ".PM" ? 0 : 1;
        } else if (name == ".ORG") {
            if (evaluate_here(operand, 0, 0x3FFF, v)) sections_[current_].location = v;
        } else if (name == ".SPACE") {
            // Reservations are filled with zero words through emit, so in pass 2 they are marked
            // used like data.
            if (evaluate_here(operand, 0, 0x4000, v))
                for (int32_t k = 0; k < v; ++k) emit(0);
        } else if (name == ".VAR" || name == ".VAR16") {
            const bool pm = current_ == 0;
            // Only .var in program memory takes 24-bit values; .var16 anywhere and .var in data
            // memory take 16 bits. An item that fails its range is skipped without taking a word.
            const int32_t low = pm && name == ".VAR" ? -0x800000 : -0x8000;
            const int32_t high = pm && name == ".VAR" ? 0xFFFFFF : 0xFFFF;
            for (const std::string& item : split_parts(operand)) {
                if (!evaluate_here(item, low, high, v)) continue;
                // .var16 in program memory puts the value in bits 23-8: 0x1234 is stored as
                // 0x123400.
                emit(pm && name == ".VAR16" ? (uint32_t(v) & 0xFFFF) << 8 : uint32_t(v));
            }
        } else if (name == ".CONST") {
            const size_t equals = operand.find('=');
            if (equals == std::string::npos) return error(".const needs NAME = value");
            const std::string symbol = tidy(operand.substr(0, equals));
            if (evaluate_here(tidy(operand.substr(equals + 1)), INT32_MIN, INT32_MAX, v)) {
                // The value is set only in pass 1 and overwrites any earlier one without a
                // duplicate check; pass 2 uses that value.
                if (pass_ == 1) out_.symbols[symbol] = v;
            }
        } else {
            error("unknown directive " + name);
        }
    }

    result out_;
    // Index 0 is program memory and 1 is data memory; current_ selects between them.
    section sections_[2];
    int current_ = 0;
    int pass_ = 1;
    int line_number_ = 0;
    // Names defined more than once in pass 1, used in pass 2 to report each of their definitions.
    std::vector<std::string> redefined_;
};

}  // namespace

// Symbols are stored upper-case, so lookup uppercases the name first; at throws std::out_of_range
// for an unknown name.
int32_t result::symbol(const std::string& name) const { return symbols.at(upper(name)); }

result assemble(const std::string& source) { return assembler().run(source); }

bool assemble_instruction(const std::string& text, uint32_t& word, std::string& error,
                          const std::map<std::string, int32_t>& symbols) {
    std::map<std::string, int32_t> upper_symbols;
    // The encoder upper-cases the instruction text, so the keys are upper-cased to match. Names
    // that differ only in case collapse into one, and the last one in map order wins.
    for (const auto& [name, value] : symbols) upper_symbols[upper(name)] = value;
    // final is true, so a name not in the table is an error rather than 0.
    encoder e(upper_symbols, true);
    return e.encode(text, word, error);
}

}  // namespace asm2105
