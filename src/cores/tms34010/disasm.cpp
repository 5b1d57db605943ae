// The disassembler's table has the decoder's shape: (pattern, mask, mnemonic, operand form),
// later rows overriding earlier ones.
#include "cores/tms34010/disasm.h"

#include "emu/diagnostics.h"

namespace {

// Each value names one operand layout that the switch below renders. In the names, i is an
// indirect *reg, p a post-increment *reg+, m a pre-decrement -*reg, d a displacement word after
// the opcode, f the field-select bit, abs a 32-bit address word pair and xy the .XY pixel form.
enum class form : uint8_t {
    none, rd, rs_rd, rs_rd_other, k_rd, k32_rd, kneg_rd, knot_rd, iw_rd, il_rd, iw_not_rd,
    il_not_rd, andni, rd_f, setf, trap, rets, abs_target, rel16_target, dsj, dsjs, jr_short,
    jr_long, ja, mmtm, mmfm, rs_ird_f, ird_rd_f, ird_ird_f, rs_irdp_f, irdp_rd_f, irdp_irdp_f,
    rs_mird_f, mird_rd_f, mird_mird_f, rs_irdd_f, irdd_rd_f, irdd_irdd_f, irdd_irdp_f, rs_abs_f,
    abs_rd_f, abs_abs_f, abs_irdp_f, rs_ird, ird_rd, ird_ird, rs_irdd, irdd_rd, irdd_irdd,
    rs_abs, abs_rd, abs_abs, exgf, line, rs_irdxy, irdxy_rd, irdxy_irdxy,
};

// A row matches an opcode when op & mask equals pattern. Because every matching row is kept in
// turn, a later row wins over an earlier one.
struct disasm_row {
    uint16_t pattern;
    uint16_t mask;
    const char* mnemonic;
    form kind;
};

// Overrides rely on order. 0x1420/0xFFE0 is SUBK with a constant of 1, so it reads as dec. At
// 0xC000, a low byte of 0x00 turns the short jr into the long form and 0x80 turns it into ja,
// because both of those rows follow the 0xF000-mask row.
const disasm_row disasm_rows[] = {
    {0x0100, 0xFFFF, "emu", form::none},          {0x0120, 0xFFE0, "exgpc", form::rd},
    {0x0140, 0xFFE0, "getpc", form::rd},          {0x0160, 0xFFE0, "jump", form::rd},
    {0x0180, 0xFFE0, "getst", form::rd},          {0x01A0, 0xFFE0, "putst", form::rd},
    {0x01C0, 0xFFFF, "popst", form::none},        {0x01E0, 0xFFFF, "pushst", form::none},
    {0x0300, 0xFFFF, "nop", form::none},          {0x0320, 0xFFFF, "clrc", form::none},
    {0x0340, 0xFFFF, "movb", form::abs_abs},      {0x0360, 0xFFFF, "dint", form::none},
    {0x0380, 0xFFE0, "abs", form::rd},            {0x03A0, 0xFFE0, "neg", form::rd},
    {0x03C0, 0xFFE0, "negb", form::rd},           {0x03E0, 0xFFE0, "not", form::rd},
    {0x0500, 0xFDE0, "sext", form::rd_f},         {0x0520, 0xFDE0, "zext", form::rd_f},
    {0x0540, 0xFDC0, "setf", form::setf},         {0x0580, 0xFDE0, "move", form::rs_abs_f},
    {0x05A0, 0xFDE0, "move", form::abs_rd_f},     {0x05C0, 0xFDFF, "move", form::abs_abs_f},
    {0x05E0, 0xFFE0, "movb", form::rs_abs},       {0x07E0, 0xFFE0, "movb", form::abs_rd},
    {0x0900, 0xFFE0, "trap", form::trap},         {0x0920, 0xFFE0, "call", form::rd},
    {0x0940, 0xFFFF, "reti", form::none},         {0x0960, 0xFFE0, "rets", form::rets},
    {0x0980, 0xFFE0, "mmtm", form::mmtm},         {0x09A0, 0xFFE0, "mmfm", form::mmfm},
    {0x09C0, 0xFFE0, "movi", form::iw_rd},        {0x09E0, 0xFFE0, "movi", form::il_rd},
    {0x0B00, 0xFFE0, "addi", form::iw_rd},        {0x0B20, 0xFFE0, "addi", form::il_rd},
    {0x0B40, 0xFFE0, "cmpi", form::iw_not_rd},    {0x0B60, 0xFFE0, "cmpi", form::il_not_rd},
    {0x0B80, 0xFFE0, "andni", form::andni},       {0x0BA0, 0xFFE0, "ori", form::il_rd},
    {0x0BC0, 0xFFE0, "xori", form::il_rd},        {0x0BE0, 0xFFE0, "subi", form::iw_not_rd},
    {0x0D00, 0xFFE0, "subi", form::il_not_rd},    {0x0D3F, 0xFFFF, "callr", form::rel16_target},
    {0x0D5F, 0xFFFF, "calla", form::abs_target},  {0x0D60, 0xFFFF, "eint", form::none},
    {0x0D80, 0xFFE0, "dsj", form::dsj},           {0x0DA0, 0xFFE0, "dsjeq", form::dsj},
    {0x0DC0, 0xFFE0, "dsjne", form::dsj},         {0x0DE0, 0xFFFF, "setc", form::none},
    {0x0F00, 0xFFFF, "pixblt L, L", form::none},  {0x0F20, 0xFFFF, "pixblt L, XY", form::none},
    {0x0F40, 0xFFFF, "pixblt XY, L", form::none}, {0x0F60, 0xFFFF, "pixblt XY, XY", form::none},
    {0x0F80, 0xFFFF, "pixblt B, L", form::none},  {0x0FA0, 0xFFFF, "pixblt B, XY", form::none},
    {0x0FC0, 0xFFFF, "fill L", form::none},       {0x0FE0, 0xFFFF, "fill XY", form::none},
    {0x1000, 0xFC00, "addk", form::k_rd},         {0x1400, 0xFC00, "subk", form::k_rd},
    {0x1420, 0xFFE0, "dec", form::rd},
    {0x1800, 0xFC00, "movk", form::k_rd},         {0x1C00, 0xFC00, "btst", form::knot_rd},
    {0x2000, 0xFC00, "sla", form::k32_rd},        {0x2400, 0xFC00, "sll", form::k32_rd},
    {0x2800, 0xFC00, "sra", form::kneg_rd},       {0x2C00, 0xFC00, "srl", form::kneg_rd},
    {0x3000, 0xFC00, "rl", form::k32_rd},         {0x3800, 0xF800, "dsjs", form::dsjs},
    {0x4000, 0xFE00, "add", form::rs_rd},         {0x4200, 0xFE00, "addc", form::rs_rd},
    {0x4400, 0xFE00, "sub", form::rs_rd},         {0x4600, 0xFE00, "subb", form::rs_rd},
    {0x4800, 0xFE00, "cmp", form::rs_rd},         {0x4A00, 0xFE00, "btst", form::rs_rd},
    {0x4C00, 0xFE00, "move", form::rs_rd},        {0x4E00, 0xFE00, "move", form::rs_rd_other},
    {0x5000, 0xFE00, "and", form::rs_rd},         {0x5200, 0xFE00, "andn", form::rs_rd},
    {0x5400, 0xFE00, "or", form::rs_rd},          {0x5600, 0xFE00, "xor", form::rs_rd},
    {0x5800, 0xFE00, "divs", form::rs_rd},        {0x5A00, 0xFE00, "divu", form::rs_rd},
    {0x5C00, 0xFE00, "mpys", form::rs_rd},        {0x5E00, 0xFE00, "mpyu", form::rs_rd},
    {0x6000, 0xFE00, "sla", form::rs_rd},         {0x6200, 0xFE00, "sll", form::rs_rd},
    {0x6400, 0xFE00, "sra", form::rs_rd},         {0x6600, 0xFE00, "srl", form::rs_rd},
    {0x6800, 0xFE00, "rl", form::rs_rd},          {0x6A00, 0xFE00, "lmo", form::rs_rd},
    {0x6C00, 0xFE00, "mods", form::rs_rd},        {0x6E00, 0xFE00, "modu", form::rs_rd},
    {0x8000, 0xFC00, "move", form::rs_ird_f},     {0x8400, 0xFC00, "move", form::ird_rd_f},
    {0x8800, 0xFC00, "move", form::ird_ird_f},    {0x8C00, 0xFE00, "movb", form::rs_ird},
    {0x8E00, 0xFE00, "movb", form::ird_rd},       {0x9000, 0xFC00, "move", form::rs_irdp_f},
    {0x9400, 0xFC00, "move", form::irdp_rd_f},    {0x9800, 0xFC00, "move", form::irdp_irdp_f},
    {0x9C00, 0xFE00, "movb", form::ird_ird},      {0xA000, 0xFC00, "move", form::rs_mird_f},
    {0xA400, 0xFC00, "move", form::mird_rd_f},    {0xA800, 0xFC00, "move", form::mird_mird_f},
    {0xAC00, 0xFE00, "movb", form::rs_irdd},      {0xAE00, 0xFE00, "movb", form::irdd_rd},
    {0xB000, 0xFC00, "move", form::rs_irdd_f},    {0xB400, 0xFC00, "move", form::irdd_rd_f},
    {0xB800, 0xFC00, "move", form::irdd_irdd_f},  {0xBC00, 0xFE00, "movb", form::irdd_irdd},
    {0xC000, 0xF000, "jr", form::jr_short},       {0xC000, 0xF0FF, "jr", form::jr_long},
    {0xC080, 0xF0FF, "ja", form::ja},
    {0xD000, 0xFC00, "move", form::irdd_irdp_f},  {0xD400, 0xFDE0, "move", form::abs_irdp_f},
    {0xD500, 0xFDE0, "exgf", form::exgf},         {0xDF1A, 0xFF7F, "line", form::line},
    {0xE000, 0xFE00, "addxy", form::rs_rd},       {0xE200, 0xFE00, "subxy", form::rs_rd},
    {0xE400, 0xFE00, "cmpxy", form::rs_rd},       {0xE600, 0xFE00, "cpw", form::rs_rd},
    {0xE800, 0xFE00, "cvxyl", form::rs_rd},       {0xEC00, 0xFE00, "movx", form::rs_rd},
    {0xEE00, 0xFE00, "movy", form::rs_rd},
    {0xF000, 0xFE00, "pixt", form::rs_irdxy},     {0xF200, 0xFE00, "pixt", form::irdxy_rd},
    {0xF400, 0xFE00, "pixt", form::irdxy_irdxy},  {0xF600, 0xFE00, "drav", form::rs_rd},
    {0xF800, 0xFE00, "pixt", form::rs_ird},       {0xFA00, 0xFE00, "pixt", form::ird_rd},
    {0xFC00, 0xFE00, "pixt", form::ird_ird},
};

// Indexed by the four condition bits 8-11 of a jump opcode. The order follows the JRcc codes, so
// 0xA gives "eq".
const char* const condition_names[16] = {"uc", "p", "ls", "hi", "lt", "ge", "le", "gt",
                                         "lo", "hs", "eq", "ne", "v",  "nv", "n",  "nn"};

// Bits 0-3 give the register number and bit 4 the file (a or b). Number 15 reads "sp" in either
// file, so 0x13 gives "b3" and 0x1F gives "sp".
std::string reg(int file_and_number) {
    int n = file_and_number & 15;
    if (n == 15) return "sp";
    return string_format("%c%d", (file_and_number & 0x10) ? 'b' : 'a', n);
}

// Hands out the extension words that follow the opcode, in order, and counts how many the
// instruction has taken.
class operand_reader {
public:
    operand_reader(const uint16_t* words, size_t count) : words_(words), count_(count) {}
    // Past the supplied words it returns 0 but still counts the word. That way used() reports the
    // length the instruction needs even when count was short.
    uint16_t word() { return used_ < count_ ? words_[used_++] : (used_++, 0); }
    // The low word comes first. For example, the words 0x5678 then 0x1234 give 0x12345678.
    uint32_t longword() {
        uint32_t low = word();
        return low | (uint32_t(word()) << 16);
    }
    // Sign-extends the word, so 0xFFFE reads as -2.
    int16_t disp() { return int16_t(word()); }
    size_t used() const { return used_; }

private:
    const uint16_t* words_;
    size_t count_;
    // Starts at 1 because words[0] is the opcode itself.
    size_t used_ = 1;
};

}  // namespace

// Takes the last matching row, pulls out the shared opcode fields, then renders the operands for
// that row's form. Unmatched opcodes come back as a one-word .word directive.
tms34010_disassembly tms34010_disassemble(uint32_t pc, const uint16_t* words, size_t count) {
    // With no words at all, opcode 0 stands in. No row matches 0, so the result is a one-word
    // .word.
    uint16_t op = count ? words[0] : 0;
    const disasm_row* match = nullptr;
    // No break here: the loop must see every row so that later overriding rows replace earlier
    // ones.
    for (const disasm_row& row : disasm_rows)
        if ((op & row.mask) == row.pattern) match = &row;
    if (!match) return {string_format(".word 0x%04x", op), 1};

    operand_reader in(words, count);
    // rd is bits 0-4, file bit included. rs is bits 5-8 with rd's file bit, so both operands are
    // in one file. For 0x4C23, rs is a1 and rd is a3.
    std::string rd = reg(op & 0x1F);
    std::string rs = reg(((op >> 5) & 15) | (op & 0x10));
    // f is the field-select bit 9. k is the five-bit constant in bits 5-9, which also holds DSJS's
    // word count.
    int f = (op >> 9) & 1;
    int k = (op >> 5) & 31;
    std::string m = match->mnemonic;
    std::string text;
    // Addresses count bits, so each word is 16. This lambda is evaluated when called, so it
    // includes every word read before the call. That is why the displacement is read first in the
    // relative forms.
    auto next_pc = [&] { return pc + 16 * uint32_t(in.used()); };

    switch (match->kind) {
    case form::none: text = m; break;
    case form::rd: text = m + " " + rd; break;
    case form::rs_rd:
        // XOR of a register with itself is CLR.
        if (m == "xor" && ((op >> 5) & 15) == (op & 15)) text = "clr " + rd;
        else text = m + " " + rs + ", " + rd;
        break;
    // The destination flips rd's file bit. For 0x4E01, the operands are a0 then b1.
    case form::rs_rd_other: text = m + " " + rs + ", " + reg((op & 0x0F) | ((op & 0x10) ^ 0x10)); break;
    // For ADDK/SUBK/MOVK a constant of 0 stands for 32.
    case form::k_rd: text = string_format("%s %d, ", m.c_str(), k ? k : 32) + rd; break;
    case form::k32_rd: text = string_format("%s %d, ", m.c_str(), k) + rd; break;
    // SRA/SRL hold the negated count, so k = 30 prints 2.
    case form::kneg_rd: text = string_format("%s %d, ", m.c_str(), -k & 31) + rd; break;
    // BTST holds the complemented bit number, so k = 28 prints 3.
    case form::knot_rd: text = string_format("%s %d, ", m.c_str(), ~k & 31) + rd; break;
    case form::iw_rd: text = string_format("%s %d, ", m.c_str(), int(in.disp())) + rd; break;
    case form::il_rd: text = string_format("%s %d, ", m.c_str(), int32_t(in.longword())) + rd; break;
    // CMPI and SUBI hold the complement of the immediate. A word of 0xFFFE (-2) prints 1.
    case form::iw_not_rd: text = string_format("%s %d, ", m.c_str(), ~int(in.disp())) + rd; break;
    case form::il_not_rd: text = string_format("%s %d, ", m.c_str(), ~int32_t(in.longword())) + rd; break;
    case form::andni: {
        // One opcode serves ANDI (complemented mask) and ANDNI: masks with the top bit set
        // read best as ANDI.
        uint32_t value = in.longword();
        // For example, 0xFFFF00FF prints as "andi 65280".
        if (value & 0x80000000u) text = string_format("andi %d, ", ~int32_t(value)) + rd;
        else text = string_format("andni %d, ", int32_t(value)) + rd;
        break;
    }
    case form::rd_f: text = m + " " + rd + string_format(", %d", f); break;
    // Bits 0-4 give the size, with 0 meaning 32. Bit 5 is printed next and bit 9 last.
    case form::setf: text = string_format("setf %d, %d, %d", (op & 31) ? (op & 31) : 32, (op >> 5) & 1, f); break;
    case form::exgf: text = m + " " + rd + string_format(", %d", f); break;
    case form::trap: text = string_format("trap %d", op & 31); break;
    // A count of 0 prints bare "rets".
    case form::rets: text = (op & 31) ? string_format("rets %d", op & 31) : "rets"; break;
    case form::abs_target: text = string_format("%s %u", m.c_str(), in.longword()); break;
    case form::rel16_target: {
        int disp = in.disp();
        // The displacement is in words and counts from the address after the displacement word.
        // With pc 0x1000 and a displacement of 2, the target is 0x1000 + 32 + 32.
        text = string_format("%s %u", m.c_str(), next_pc() + uint32_t(disp * 16));
        break;
    }
    case form::dsj: {
        int disp = in.disp();
        text = m + " " + rd + string_format(", %u", next_pc() + uint32_t(disp * 16));
        break;
    }
    // k words away from the next instruction; bit 10 set means backward. With k = 3 and bit 10
    // set, the target is next_pc - 48.
    case form::dsjs: {
        uint32_t offset = uint32_t(k) * 16;
        uint32_t target = (op & 0x0400) ? next_pc() - offset : next_pc() + offset;
        text = m + " " + rd + string_format(", %u", target);
        break;
    }
    case form::jr_short:
        // The low byte is a signed word count from the one-word instruction's end. A byte of 0xFE
        // gives pc + 16 - 32.
        text = string_format("jr%s %u", condition_names[(op >> 8) & 15], next_pc() + uint32_t(int8_t(op & 0xFF) * 16));
        break;
    case form::jr_long: {
        int disp = in.disp();
        text = string_format("jr%s %u", condition_names[(op >> 8) & 15], next_pc() + uint32_t(disp * 16));
        break;
    }
    case form::ja: text = string_format("ja%s %u", condition_names[(op >> 8) & 15], in.longword()); break;
    case form::mmtm:
    case form::mmfm: {
        uint16_t list = in.word();
        text = m + " " + rd;
        for (int n = 0; n < 16; ++n) {
            // The list word runs in opposite orders. For MMTM bit 15 is register 0, for MMFM bit 0
            // is. The registers come from rd's file, so 0xC000 lists 0 and 1 for MMTM but 14 and
            // sp for MMFM.
            bool listed = match->kind == form::mmtm ? (list & (0x8000 >> n)) : (list & (1u << n));
            if (listed) text += ", " + reg((op & 0x10) | n);
        }
        break;
    }
    case form::rs_ird_f: text = string_format("move %s, *%s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::ird_rd_f: text = string_format("move *%s, %s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::ird_ird_f: text = string_format("move *%s, *%s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::rs_irdp_f: text = string_format("move %s, *%s+, %d", rs.c_str(), rd.c_str(), f); break;
    case form::irdp_rd_f: text = string_format("move *%s+, %s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::irdp_irdp_f: text = string_format("move *%s+, *%s+, %d", rs.c_str(), rd.c_str(), f); break;
    case form::rs_mird_f: text = string_format("move %s, -*%s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::mird_rd_f: text = string_format("move -*%s, %s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::mird_mird_f: text = string_format("move -*%s, -*%s, %d", rs.c_str(), rd.c_str(), f); break;
    case form::rs_irdd_f: text = string_format("move %s, *%s(%d), %d", rs.c_str(), rd.c_str(), in.disp(), f); break;
    case form::irdd_rd_f: text = string_format("move *%s(%d), %s, %d", rs.c_str(), in.disp(), rd.c_str(), f); break;
    // Both displacements go into locals first. C++ leaves the order in which call arguments are
    // evaluated unspecified, and the source word must be read before the target word.
    case form::irdd_irdd_f: {
        int source = in.disp();
        int target = in.disp();
        text = string_format("move *%s(%d), *%s(%d), %d", rs.c_str(), source, rd.c_str(), target, f);
        break;
    }
    case form::irdd_irdp_f: text = string_format("move *%s(%d), *%s+, %d", rs.c_str(), in.disp(), rd.c_str(), f); break;
    // The register printed for these absolute forms is the low five bits, rd.
    case form::rs_abs_f: text = string_format("move %s, @0x%x, %d", rd.c_str(), in.longword(), f); break;
    case form::abs_rd_f: text = string_format("move @0x%x, %s, %d", in.longword(), rd.c_str(), f); break;
    // Read into locals to fix the source-then-target order, as with the two displacements above.
    case form::abs_abs_f: {
        uint32_t source = in.longword();
        uint32_t target = in.longword();
        text = string_format("move @0x%x, @0x%x, %d", source, target, f);
        break;
    }
    case form::abs_irdp_f: text = string_format("move @0x%x, *%s+, %d", in.longword(), rd.c_str(), f); break;
    case form::rs_ird: text = string_format("%s %s, *%s", m.c_str(), rs.c_str(), rd.c_str()); break;
    case form::ird_rd: text = string_format("%s *%s, %s", m.c_str(), rs.c_str(), rd.c_str()); break;
    case form::ird_ird: text = string_format("%s *%s, *%s", m.c_str(), rs.c_str(), rd.c_str()); break;
    case form::rs_irdd: text = string_format("movb %s, *%s(%d)", rs.c_str(), rd.c_str(), in.disp()); break;
    case form::irdd_rd: text = string_format("movb *%s(%d), %s", rs.c_str(), in.disp(), rd.c_str()); break;
    case form::irdd_irdd: {
        int source = in.disp();
        int target = in.disp();
        text = string_format("movb *%s(%d), *%s(%d)", rs.c_str(), source, rd.c_str(), target);
        break;
    }
    case form::rs_abs: text = string_format("movb %s, @0x%x", rd.c_str(), in.longword()); break;
    case form::abs_rd: text = string_format("movb @0x%x, %s", in.longword(), rd.c_str()); break;
    case form::abs_abs: {
        uint32_t source = in.longword();
        uint32_t target = in.longword();
        text = string_format("movb @0x%x, @0x%x", source, target);
        break;
    }
    // Bit 7 selects which LINE variant is shown.
    case form::line: text = string_format("line %d", (op >> 7) & 1); break;
    case form::rs_irdxy: text = string_format("pixt %s, *%s.XY", rs.c_str(), rd.c_str()); break;
    case form::irdxy_rd: text = string_format("pixt *%s.XY, %s", rs.c_str(), rd.c_str()); break;
    case form::irdxy_irdxy: text = string_format("pixt *%s.XY, *%s.XY", rs.c_str(), rd.c_str()); break;
    }
    // The count includes words that were asked for past count, so a caller can see that the
    // instruction runs beyond the buffer.
    return {text, int(in.used())};
}
