// Disassembler. The opcode classes are told apart by their leading bits exactly as the
// decoder's table does (decode.cpp), most specific first; field names follow the manual's
// instruction-coding tables (AMF, Z, XOP, YOP, DREG, G, D, I, M, SF, COND, TERM).
#include "cores/adsp2105/disasm.h"

#include "emu/diagnostics.h"

namespace adsp2105_text {

namespace {

// Register names by group and 4-bit code. Codes with no register hold nullptr, which is_register
// tests, so a word naming one falls through to ".word".
const char* const group_names[4][16] = {
    {"AX0", "AX1", "MX0", "MX1", "AY0", "AY1", "MY0", "MY1", "SI", "SE", "AR", "MR0", "MR1", "MR2", "SR0", "SR1"},
    {"I0", "I1", "I2", "I3", "M0", "M1", "M2", "M3", "L0", "L1", "L2", "L3", nullptr, nullptr, nullptr, nullptr},
    {"I4", "I5", "I6", "I7", "M4", "M5", "M6", "M7", "L4", "L5", "L6", "L7", nullptr, nullptr, nullptr, nullptr},
    {"ASTAT", "MSTAT", "SSTAT", "IMASK", "ICNTL", "CNTR", "SB", "PX", "RX0", "TX0", "RX1", "TX1", "IFC",
     "OWRCNTR", nullptr, nullptr},
};

// Code 15 is the empty string: with_condition then prints no "IF", so that code reads as
// unconditional.
const char* const conditions[16] = {"EQ", "NE", "GT", "LE", "LT", "GE", "AV", "NOT AV",
                                    "AC", "NOT AC", "NEG", "POS", "MV", "NOT MV", "NOT CE", ""};

const char* const alu_x_names[8] = {"AX0", "AX1", "AR", "MR0", "MR1", "MR2", "SR0", "SR1"};
const char* const mac_x_names[8] = {"MX0", "MX1", "AR", "MR0", "MR1", "MR2", "SR0", "SR1"};
// Codes 0 and 1 both name SI.
const char* const shift_x_names[8] = {"SI", "SI", "AR", "MR0", "MR1", "MR2", "SR0", "SR1"};
// Code 3 is the constant zero, which compute passes on as y_zero.
const char* const alu_y_names[4] = {"AY0", "AY1", "AF", "0"};
const char* const mac_y_names[4] = {"MY0", "MY1", "MF", "0"};

// When Y is the zero operand, several forms print in their shorter equivalent. For example, 0x13
// becomes "PASS x", 0x18 becomes "PASS -1" and 0x11 becomes "PASS 1".
std::string alu(int amf, const std::string& r, const std::string& x, const std::string& y, bool y_zero) {
    switch (amf) {
        case 0x10: return r + " = PASS " + y;
        case 0x11: return y_zero ? r + " = PASS 1" : r + " = " + y + " + 1";
        case 0x12: return y_zero ? r + " = " + x + " + C" : r + " = " + x + " + " + y + " + C";
        case 0x13: return y_zero ? r + " = PASS " + x : r + " = " + x + " + " + y;
        case 0x14: return r + " = NOT " + y;
        case 0x15: return r + " = -" + y;
        case 0x16: return y_zero ? r + " = " + x + " + C - 1" : r + " = " + x + " - " + y + " + C - 1";
        case 0x17: return r + " = " + x + " - " + y;
        case 0x18: return y_zero ? r + " = PASS -1" : r + " = " + y + " - 1";
        case 0x19: return y_zero ? r + " = -" + x : r + " = " + y + " - " + x;
        case 0x1A: return y_zero ? r + " = -" + x + " + C - 1" : r + " = " + y + " - " + x + " + C - 1";
        case 0x1B: return r + " = NOT " + x;
        case 0x1C: return r + " = " + x + " AND " + y;
        case 0x1D: return r + " = " + x + " OR " + y;
        case 0x1E: return r + " = " + x + " XOR " + y;
        default: return r + " = ABS " + x;
    }
}

// Codes 1 to 3 are the rounded forms, picked by amf itself. Codes 4 to 15 take the form from amf
// >> 2 and the signedness from amf & 3. For example, 0x09 gives forms[2] and modes[1], as in "MR =
// MR + MX0 * MY0 (SU)". Code 0 never arrives here, because compute returns first.
std::string mac(int amf, const std::string& r, const std::string& x, const std::string& y, bool y_zero) {
    static const char* const modes[4] = {"(SS)", "(SU)", "(US)", "(UU)"};
    if (y_zero && amf == 0x04) return r + " = 0";
    if (y_zero && amf == 0x02) return r + " = MR (RND)";
    const std::string product = x + " * " + y + " ";
    if (amf <= 0x03) {
        static const char* const forms[4] = {"", " = ", " = MR + ", " = MR - "};
        return r + forms[amf] + product + "(RND)";
    }
    static const char* const forms[4] = {"", " = ", " = MR + ", " = MR - "};
    return r + forms[amf >> 2] + product + modes[amf & 3];
}

}  // namespace

// Group and code are masked, so any int indexes the table; the result may still be nullptr.
const char* register_name(int group, int code) { return group_names[group & 3][code & 15]; }
const char* condition_name(int code) { return conditions[code & 15]; }
// Codes 14 and 15 read as CE and FOREVER here instead of the condition names.
const char* term_name(int code) {
    code &= 15;
    return code == 14 ? "CE" : code == 15 ? "FOREVER" : conditions[code];
}

// AMF 0 means no compute part, and the empty string makes joined print the other part alone. Codes
// 0x10 and up are ALU forms; the rest are MAC forms. Feedback writes AF or MF instead of AR or MR.
std::string compute(int amf, bool feedback, int xop, int yop) {
    amf &= 31;
    if (amf == 0) return "";
    const bool y_zero = (yop & 3) == 3;
    if (amf >= 0x10) return alu(amf, feedback ? "AF" : "AR", alu_x_names[xop & 7], alu_y_names[yop & 3], y_zero);
    return mac(amf, feedback ? "MF" : "MR", mac_x_names[xop & 7], mac_y_names[yop & 3], y_zero);
}

// Codes 0xC to 0xF are the exponent forms. For the others, bit 0 ORs into SR, bit 1 picks LO over
// HI, and sf >> 2 picks the kind. For example, 5 gives "SR = SR OR ASHIFT x (HI)". A null
// immediate leaves out "BY n".
std::string shift(int sf, int xop, const int* immediate) {
    sf &= 15;
    const std::string x = shift_x_names[xop & 7];
    switch (sf) {
        case 0xC: return "SE = EXP " + x + " (HI)";
        case 0xD: return "SE = EXP " + x + " (HIX)";
        case 0xE: return "SE = EXP " + x + " (LO)";
        case 0xF: return "SB = EXPADJ " + x;
        default: break;
    }
    static const char* const kinds[3] = {"LSHIFT ", "ASHIFT ", "NORM "};
    std::string text = (sf & 1) ? "SR = SR OR " : "SR = ";
    text += kinds[sf >> 2] + x;
    if (immediate) text += " BY " + std::to_string(*immediate);
    text += (sf & 2) ? " (LO)" : " (HI)";
    return text;
}

// Index and modify are masked to 0 to 7, so DAG2 callers pass 4 plus the field.
std::string indirect(bool program, int index, int modify) {
    return string_format("%s(I%d, M%d)", program ? "PM" : "DM", index & 7, modify & 7);
}

}  // namespace adsp2105_text

namespace {

using namespace adsp2105_text;

std::string hex4(uint32_t value) { return string_format("0x%04X", value); }

// An empty condition name, code 15, yields the text unchanged.
std::string with_condition(int cond, const std::string& text) {
    const char* name = condition_name(cond);
    return *name ? std::string("IF ") + name + " " + text : text;
}

bool is_register(int group, int code) { return register_name(group, code) != nullptr; }

// Compute part followed by another part, or the other part alone when AMF is 0.
std::string joined(const std::string& compute_text, const std::string& rest) {
    return compute_text.empty() ? rest : compute_text + ", " + rest;
}

// A write puts the memory place on the left.
std::string memory_move(bool write, const std::string& reg, const std::string& place) {
    return write ? place + " = " + reg : reg + " = " + place;
}

// The dual read loads DM into X registers and PM into Y registers.
const char* const dual_dm_dest[4] = {"AX0", "AX1", "MX0", "MX1"};
const char* const dual_pm_dest[4] = {"AY0", "AY1", "MY0", "MY1"};

}  // namespace

// The word is cut to 24 bits. Any word that fits no form, or has a reserved field nonzero, prints
// as ".word".
std::string adsp2105_disassemble(uint32_t w) {
    w &= 0xFFFFFF;
    const int amf = int(w >> 13) & 31, yop = int(w >> 11) & 3, xop = int(w >> 8) & 7;
    const int dreg = int(w >> 4) & 15, i = int(w >> 2) & 3, m = int(w) & 3, cond = int(w) & 15;
    const int sf = int(w >> 11) & 15;

    // The DM read always uses DAG1 (I0 to I3 from bits 3 to 2, M from bits 1 to 0). The PM read
    // always uses DAG2, from bits 7 to 4.
    if ((w >> 22) == 3) {  // ALU/MAC with DM and PM read
        std::string reads = std::string(dual_dm_dest[(w >> 18) & 3]) + " = " + indirect(false, int(w >> 2) & 3, int(w) & 3) +
                            ", " + dual_pm_dest[(w >> 20) & 3] + " = " + indirect(true, 4 + int(w >> 6 & 3), 4 + int(w >> 4 & 3));
        return joined(compute(amf, false, xop, yop), reads);
    }
    // Bit 20 selects DAG2, giving I4 to I7 and M4 to M7.
    if ((w >> 21) == 5) {  // DM write of immediate data through a DAG
        const int g = int(w >> 20) & 1;
        return indirect(false, g * 4 + i, g * 4 + m) + " = " + hex4((w >> 4) & 0xFFFF);
    }
    // Bits 19 to 18 give the register group, bit 20 a write, and bits 17 to 4 the 14-bit address.
    if ((w >> 21) == 4 && is_register(int(w >> 18) & 3, int(w) & 15)) {  // DM read/write at an immediate address
        return memory_move(w >> 20 & 1, register_name(int(w >> 18) & 3, int(w) & 15), "DM(" + hex4((w >> 4) & 0x3FFF) + ")");
    }
    // Bit 18 is feedback, bit 19 a write and bit 20 the DAG.
    if ((w >> 21) == 3) {  // ALU/MAC with DM read/write
        const int g = int(w >> 20) & 1;
        return joined(compute(amf, w >> 18 & 1, xop, yop),
                      memory_move(w >> 19 & 1, register_name(0, dreg), indirect(false, g * 4 + i, g * 4 + m)));
    }
    // PM accesses always go through DAG2.
    if ((w >> 20) == 5) {  // ALU/MAC with PM read/write
        return joined(compute(amf, w >> 18 & 1, xop, yop),
                      memory_move(w >> 19 & 1, register_name(0, dreg), indirect(true, 4 + i, 4 + m)));
    }
    // A 16-bit immediate goes only to a data register, group 0.
    if ((w >> 20) == 4) return std::string(register_name(0, int(w) & 15)) + " = " + hex4((w >> 4) & 0xFFFF);
    // A 14-bit immediate goes to any named register of the group in bits 19 to 18.
    if ((w >> 20) == 3 && is_register(int(w >> 18) & 3, int(w) & 15))
        return std::string(register_name(int(w >> 18) & 3, int(w) & 15)) + " = " + hex4((w >> 4) & 0x3FFF);
    if ((w >> 19) == 5) {  // ALU/MAC with register move
        const std::string move = std::string(register_name(0, dreg)) + " = " + register_name(0, int(w) & 15);
        return joined(compute(amf, w >> 18 & 1, xop, yop), move);
    }
    // Bits 7 to 4 must be zero. With AMF 0 the word prints as a conditional NOP.
    if ((w >> 19) == 4) {  // conditional ALU/MAC
        if (w & 0xF0) return string_format(".word 0x%06X", w);
        const std::string text = compute(amf, w >> 18 & 1, xop, yop);
        return text.empty() ? with_condition(cond, "NOP") : with_condition(cond, text);
    }
    // Bit 18 chooses CALL over JUMP.
    if ((w >> 19) == 3) return with_condition(cond, std::string(w >> 18 & 1 ? "CALL " : "JUMP ") + hex4((w >> 4) & 0x3FFF));
    // The low four bits are the termination condition, named by term_name.
    if ((w >> 18) == 5) return "DO " + hex4((w >> 4) & 0x3FFF) + " UNTIL " + term_name(cond);
    if ((w >> 17) == 9) {  // shift with DM read/write
        const int g = int(w >> 16) & 1;
        return shift(sf, xop) + ", " + memory_move(w >> 15 & 1, register_name(0, dreg), indirect(false, g * 4 + i, g * 4 + m));
    }
    if ((w >> 16) == 0x11)
        return shift(sf, xop) + ", " + memory_move(w >> 15 & 1, register_name(0, dreg), indirect(true, 4 + i, 4 + m));
    if ((w >> 15) == 0x20)
        return shift(sf, xop) + ", " + register_name(0, dreg) + " = " + register_name(0, int(w) & 15);
    // The low byte is a signed count, so 0xFE shifts by -2. An sf below 8 excludes NORM and the
    // exponent forms.
    if ((w >> 15) == 0x1E && sf < 8) {  // shift by a constant: LSHIFT and ASHIFT only
        const int amount = int(int8_t(w & 0xFF));
        return shift(sf, xop, &amount);
    }
    if ((w >> 15) == 0x1C && (w & 0xF0) == 0) return with_condition(cond, shift(sf, xop));
    // The destination group is in bits 11 to 10 and the source group in bits 9 to 8. Both must
    // name registers.
    if ((w >> 12) == 0x0D0 && is_register(int(w >> 10) & 3, dreg) && is_register(int(w >> 8) & 3, int(w) & 15))
        return std::string(register_name(int(w >> 10) & 3, dreg)) + " = " + register_name(int(w >> 8) & 3, int(w) & 15);
    // Seven 2-bit fields run from bits 15 to 14 down to bits 3 to 2. Code 3 enables, code 2
    // disables, and codes 0 and 1 leave the mode alone. A word that changes nothing prints as
    // ".word".
    if ((w >> 16) == 0x0C && (w & 3) == 0) {  // mode control
        static const char* const modes[7] = {"TIMER", "M_MODE", "AR_SAT", "AV_LATCH", "BIT_REV", "SEC_REG", "G_MODE"};
        std::string text;
        for (int field = 0; field < 7; ++field) {
            // For field 0, TIMER, the shift is 14, which reads bits 15 to 14.
            const uint32_t code = (w >> (14 - 2 * field)) & 3;
            if (code < 2) continue;
            if (!text.empty()) text += ", ";
            text += std::string(code == 3 ? "ENA " : "DIS ") + modes[field];
        }
        return text.empty() ? string_format(".word 0x%06X", w) : text;
    }
    // The target is I4 to I7, from bits 7 to 6. Bit 4 chooses CALL.
    if ((w >> 8) == 0x0B00 && (w & 0x20) == 0)
        return with_condition(cond, string_format("%s (I%d)", w & 0x10 ? "CALL" : "JUMP", 4 + int(w >> 6 & 3)));
    // Bit 4 chooses RTI over RTS.
    if ((w >> 5) == 0x0A0000 >> 5) return with_condition(cond, w & 0x10 ? "RTI" : "RTS");
    // Bit 4 selects the DAG, and i and m take their usual fields.
    if ((w >> 5) == 0x090000 >> 5) return string_format("MODIFY (I%d, M%d)", int(w >> 4 & 1) * 4 + i, int(w >> 4 & 1) * 4 + m);
    // Bits 1 to 0 equal to 2 push status and 3 pop it, and bits 2 to 4 pop CNTR, the loop stack
    // and PC. If none of these is set, the word falls through to ".word".
    if ((w >> 5) == 0x040000 >> 5 && (w & 0x1F)) {  // stack control
        std::string text;
        auto add = [&](const char* part) { text += text.empty() ? part : std::string(", ") + part; };
        if ((w & 3) == 2) add("PUSH STS");
        if ((w & 3) == 3) add("POP STS");
        if (w & 0x04) add("POP CNTR");
        if (w & 0x08) add("POP LOOP");
        if (w & 0x10) add("POP PC");
        if (!text.empty()) return text;
    }
    if (w == 0x050000) return "IF MV SAT MR";
    // The Y operand comes from the ALU Y names and the divisor from the X names. The low byte must
    // be zero.
    if ((w >> 13) == 0x060000 >> 13 && (w & 0xFF) == 0)
        return string_format("DIVS %s, %s", alu_y_names[yop] , alu_x_names[xop]);
    if ((w >> 11) == 0x071000 >> 11 && (w & 0xFF) == 0) return string_format("DIVQ %s", alu_x_names[xop]);
    if (w == 0x028000) return "IDLE";
    // Four 2-bit fields run from bits 11 to 10 down to bits 5 to 4, where 1 toggles, 2 resets and
    // 3 sets a flag. At least one field must be nonzero.
    if ((w >> 12) == 0x020 && (w & 0xFF0)) {  // flag outputs
        static const char* const flags[4] = {"FLAG_OUT", "FL0", "FL1", "FL2"};
        static const char* const actions[4] = {"", "TOGGLE ", "RESET ", "SET "};
        std::string text;
        for (int flag = 0; flag < 4; ++flag) {
            const uint32_t code = (w >> (10 - 2 * flag)) & 3;
            if (!code) continue;
            if (!text.empty()) text += ", ";
            text += std::string(actions[code]) + flags[flag];
        }
        return with_condition(cond, text);
    }
    if ((w >> 16) == 0x03) {  // jump or call on the flag input
        // The 14-bit target is bits 15 to 4, with bits 3 to 2 moved up to bits 13 to 12. For
        // example, bits 3 to 2 equal to 3 add 0x3000.
        const uint32_t address = ((w >> 4) & 0xFFF) | ((w & 0xC) << 10);
        // Bit 1 tests FLAG_IN set rather than clear, and bit 0 chooses CALL.
        return std::string(w & 2 ? "IF FLAG_IN " : "IF NOT FLAG_IN ") + (w & 1 ? "CALL " : "JUMP ") + hex4(address);
    }
    if (w == 0) return "NOP";
    return string_format(".word 0x%06X", w);
}
