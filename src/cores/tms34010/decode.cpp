// The decode table: one handler and one base cycle count for each of the 65536 opcode
// words, built once. Each row is (pattern, mask of the fixed bits, handler, cycles); later
// rows override earlier ones, which is how JRcc's two special displacement bytes are placed.
// The cycle counts are the manual's for the fastest case (aligned 16-bit fields, branch not
// taken); handlers add the rest. For the pixel instructions they are the set-up part, close
// to the manual's figures for a pixel in one word; the arrays and lines add their own.
#include "cores/tms34010/alu.h"
#include "cores/tms34010/operands.h"
#include "cores/tms34010/ops.h"

using namespace tms34010;

namespace {

struct decode_row {
    uint16_t pattern;
    uint16_t mask;
    tms34010_handler handler;
    uint8_t cycles;
};

using o = tms34010_ops;

// Field-select bit 9 is free in the 0xFC00 and 0xFDxx masks.
const decode_row decode_rows[] = {
    // 0x0000 group
    {0x0100, 0xFFFF, o::emu, 6},          {0x0120, 0xFFE0, o::exgpc_rd, 2},
    {0x0140, 0xFFE0, o::getpc_rd, 1},     {0x0160, 0xFFE0, o::jump_rs, 2},
    {0x0180, 0xFFE0, o::getst_rd, 1},     {0x01A0, 0xFFE0, o::putst_rs, 3},
    {0x01C0, 0xFFFF, o::popst, 8},        {0x01E0, 0xFFFF, o::pushst, 2},
    {0x0300, 0xFFFF, o::nop, 1},          {0x0320, 0xFFFF, o::clrc, 1},
    {0x0340, 0xFFFF, o::movb_abs_abs, 7}, {0x0360, 0xFFFF, o::dint, 3},
    {0x0380, 0xFFE0, o::abs_rd, 1},       {0x03A0, 0xFFE0, o::neg_rd, 1},
    {0x03C0, 0xFFE0, o::negb_rd, 1},      {0x03E0, 0xFFE0, o::not_rd, 1},
    {0x0500, 0xFDE0, o::sext_rd, 3},      {0x0520, 0xFDE0, o::zext_rd, 1},
    {0x0540, 0xFDC0, o::setf, 1},         {0x0580, 0xFDE0, o::move_rs_abs, 3},
    {0x05A0, 0xFDE0, o::move_abs_rd, 5},  {0x05C0, 0xFDFF, o::move_abs_abs, 7},
    {0x05E0, 0xFFE0, o::movb_rs_abs, 3},  {0x07E0, 0xFFE0, o::movb_abs_rd, 5},
    {0x0900, 0xFFE0, o::trap, 16},        {0x0920, 0xFFE0, o::call_rs, 3},
    {0x0940, 0xFFFF, o::reti, 11},        {0x0960, 0xFFE0, o::rets, 7},
    {0x0980, 0xFFE0, o::mmtm, 2},         {0x09A0, 0xFFE0, o::mmfm, 3},
    {0x09C0, 0xFFE0, o::movi_iw_rd, 2},   {0x09E0, 0xFFE0, o::movi_il_rd, 3},
    {0x0B00, 0xFFE0, o::addi_iw_rd, 2},   {0x0B20, 0xFFE0, o::addi_il_rd, 3},
    {0x0B40, 0xFFE0, o::cmpi_iw_rd, 2},   {0x0B60, 0xFFE0, o::cmpi_il_rd, 3},
    {0x0B80, 0xFFE0, o::andi_il_rd, 3},   {0x0BA0, 0xFFE0, o::ori_il_rd, 3},
    {0x0BC0, 0xFFE0, o::xori_il_rd, 3},   {0x0BE0, 0xFFE0, o::subi_iw_rd, 2},
    {0x0D00, 0xFFE0, o::subi_il_rd, 3},   {0x0D3F, 0xFFFF, o::callr, 4},
    {0x0D5F, 0xFFFF, o::calla, 4},        {0x0D60, 0xFFFF, o::eint, 3},
    {0x0D80, 0xFFE0, o::dsj, 2},          {0x0DA0, 0xFFE0, o::dsjeq, 2},
    {0x0DC0, 0xFFE0, o::dsjne, 2},        {0x0DE0, 0xFFFF, o::setc, 1},
    {0x0F00, 0xFFFF, o::pixblt_l_l, 16},   {0x0F20, 0xFFFF, o::pixblt_l_xy, 20},
    {0x0F40, 0xFFFF, o::pixblt_xy_l, 20},  {0x0F60, 0xFFFF, o::pixblt_xy_xy, 22},
    {0x0F80, 0xFFFF, o::pixblt_b_l, 16},   {0x0FA0, 0xFFFF, o::pixblt_b_xy, 20},
    {0x0FC0, 0xFFFF, o::fill_l, 10},       {0x0FE0, 0xFFFF, o::fill_xy, 14},
    // 0x1000-0x3FFF: five-bit constants
    {0x1000, 0xFC00, o::addk_rd, 1},      {0x1400, 0xFC00, o::subk_rd, 1},
    {0x1800, 0xFC00, o::movk_rd, 1},      {0x1C00, 0xFC00, o::btst_k_rd, 1},
    {0x2000, 0xFC00, o::sla_k_rd, 3},     {0x2400, 0xFC00, o::sll_k_rd, 1},
    {0x2800, 0xFC00, o::sra_k_rd, 1},     {0x2C00, 0xFC00, o::srl_k_rd, 1},
    {0x3000, 0xFC00, o::rl_k_rd, 1},      {0x3800, 0xF800, o::dsjs, 2},
    // 0x4000-0x6FFF: register pairs
    {0x4000, 0xFE00, o::add_rs_rd, 1},    {0x4200, 0xFE00, o::addc_rs_rd, 1},
    {0x4400, 0xFE00, o::sub_rs_rd, 1},    {0x4600, 0xFE00, o::subb_rs_rd, 1},
    {0x4800, 0xFE00, o::cmp_rs_rd, 1},    {0x4A00, 0xFE00, o::btst_rs_rd, 2},
    {0x4C00, 0xFE00, o::move_rs_rd, 1},   {0x4E00, 0xFE00, o::move_rs_rd_other, 1},
    {0x5000, 0xFE00, o::and_rs_rd, 1},    {0x5200, 0xFE00, o::andn_rs_rd, 1},
    {0x5400, 0xFE00, o::or_rs_rd, 1},     {0x5600, 0xFE00, o::xor_rs_rd, 1},
    {0x5800, 0xFE00, o::divs_rs_rd, 40},  {0x5A00, 0xFE00, o::divu_rs_rd, 37},
    {0x5C00, 0xFE00, o::mpys_rs_rd, 20},  {0x5E00, 0xFE00, o::mpyu_rs_rd, 21},
    {0x6000, 0xFE00, o::sla_rs_rd, 3},    {0x6200, 0xFE00, o::sll_rs_rd, 1},
    {0x6400, 0xFE00, o::sra_rs_rd, 1},    {0x6600, 0xFE00, o::srl_rs_rd, 1},
    {0x6800, 0xFE00, o::rl_rs_rd, 1},     {0x6A00, 0xFE00, o::lmo_rs_rd, 1},
    {0x6C00, 0xFE00, o::mods_rs_rd, 40},  {0x6E00, 0xFE00, o::modu_rs_rd, 35},
    // 0x8000-0xBFFF: indirect moves
    {0x8000, 0xFC00, o::move_rs_ird, 1},  {0x8400, 0xFC00, o::move_irs_rd, 3},
    {0x8800, 0xFC00, o::move_irs_ird, 4}, {0x8C00, 0xFE00, o::movb_rs_ird, 1},
    {0x8E00, 0xFE00, o::movb_irs_rd, 3},  {0x9000, 0xFC00, o::move_rs_irdp, 1},
    {0x9400, 0xFC00, o::move_irsp_rd, 3}, {0x9800, 0xFC00, o::move_irsp_irdp, 4},
    {0x9C00, 0xFE00, o::movb_irs_ird, 3}, {0xA000, 0xFC00, o::move_rs_mird, 2},
    {0xA400, 0xFC00, o::move_mirs_rd, 4}, {0xA800, 0xFC00, o::move_mirs_mird, 4},
    {0xAC00, 0xFE00, o::movb_rs_irdd, 3}, {0xAE00, 0xFE00, o::movb_irsd_rd, 5},
    {0xB000, 0xFC00, o::move_rs_irdd, 3}, {0xB400, 0xFC00, o::move_irsd_rd, 5},
    {0xB800, 0xFC00, o::move_irsd_irdd, 7}, {0xBC00, 0xFE00, o::movb_irsd_irdd, 5},
    // 0xC000: jumps (displacement 0x00: a word follows; 0x80: an absolute address)
    {0xC000, 0xF000, o::jr_short, 1},     {0xC000, 0xF0FF, o::jr_long, 2},
    {0xC080, 0xF0FF, o::ja, 3},
    // 0xD000
    {0xD000, 0xFC00, o::move_irsd_irdp, 5}, {0xD400, 0xFDE0, o::move_abs_irdp, 5},
    {0xD500, 0xFDE0, o::exgf_rd, 1},      {0xDF1A, 0xFF7F, o::line, 6},
    // 0xE000: XY arithmetic
    {0xE000, 0xFE00, o::addxy_rs_rd, 1},  {0xE200, 0xFE00, o::subxy_rs_rd, 1},
    {0xE400, 0xFE00, o::cmpxy_rs_rd, 1},  {0xE600, 0xFE00, o::cpw_rs_rd, 1},
    {0xE800, 0xFE00, o::cvxyl_rs_rd, 3},  {0xEC00, 0xFE00, o::movx_rs_rd, 1},
    {0xEE00, 0xFE00, o::movy_rs_rd, 1},
    // 0xF000: pixel transfers
    {0xF000, 0xFE00, o::pixt_rs_irdxy, 6}, {0xF200, 0xFE00, o::pixt_irsxy_rd, 7},
    {0xF400, 0xFE00, o::pixt_irsxy_irdxy, 11}, {0xF600, 0xFE00, o::drav_rs_rd, 4},
    {0xF800, 0xFE00, o::pixt_rs_ird, 4},  {0xFA00, 0xFE00, o::pixt_irs_rd, 5},
    {0xFC00, 0xFE00, o::pixt_irs_ird, 7},
};

constexpr tms34010_handler handlers[op_count] = {
#define TMS34010_HANDLER_ADDRESS(name) o::name,
    TMS34010_HANDLERS(TMS34010_HANDLER_ADDRESS)
#undef TMS34010_HANDLER_ADDRESS
};

tms34010_op_id id_of(tms34010_handler handler) {
    int id = 0;
    while (handlers[id] != handler) ++id;
    return tms34010_op_id(id);
}

// The constant an instruction's inline form wants, taken from the opcode once.
uint8_t constant_for(tms34010_op_id id, uint16_t op) {
    switch (id) {
    case op_addk_rd:
    case op_subk_rd:
    case op_movk_rd: return uint8_t(constant_1_32(op));
    case op_sla_k_rd:
    case op_sll_k_rd:
    case op_rl_k_rd: return uint8_t(constant_of(op));
    case op_sra_k_rd:
    case op_srl_k_rd: return uint8_t(-constant_of(op) & 31);  // the opcode holds its negation
    case op_dsjs: return uint8_t(op & 0x0400 ? -constant_of(op) : constant_of(op));  // words
    case op_mpys_rs_rd: return is_even(op) ? uint8_t(pair_index(op)) : tms34010_no_pair;
    case op_rets: return uint8_t(op & 31);  // the words to drop besides the PC
    default: return uint8_t(field_of(op));
    }
}

const tms34010_decode_table* build_decode_table() {
    auto* table = new tms34010_decode_table;
    for (uint32_t op = 0; op < 65536; ++op) {
        table->entry[op] = {o::illegal, 16, 0};
        table->run[op] = {16, op_illegal, 0, 0, 0};
    }
    for (const decode_row& row : decode_rows) {
        // Walk only the opcodes matching the row: count through the free bits.
        uint16_t free_bits = uint16_t(~row.mask);
        const uint8_t pure_step = tms34010_pure_step(row.handler);
        const tms34010_op_id id = id_of(row.handler);
        uint32_t sub = 0;
        do {
            uint16_t op = uint16_t(row.pattern | sub);
            table->entry[op] = {row.handler, row.cycles, pure_step};
            if (id == op_jr_short) {
                const uint16_t conditions = condition_mask((op >> 8) & 15);
                table->run[op] = {row.cycles, int8_t(op) < 0 ? op_jr_short_back : id, uint8_t(op),
                                  uint8_t(conditions), uint8_t(conditions >> 8)};
            } else {
                table->run[op] = {row.cycles, id, uint8_t(rs_index(op)), uint8_t(rd_index(op)), constant_for(id, op)};
            }
            sub = (sub - free_bits) & free_bits;
        } while (sub != 0);
    }
    return table;
}

}  // namespace

const tms34010_decode_table& tms34010_decoder() {
    static const tms34010_decode_table* table = build_decode_table();
    return *table;
}
