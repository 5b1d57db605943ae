// The instruction handlers, shared by the decoder (decode.cpp) and their implementations
// (instructions.cpp, graphics.cpp). Suffix legend in instructions.cpp.
#pragma once

#include <cstdint>

#include "cores/tms34010/tms34010.h"

// The handlers the run loop also has inline forms of (run_loop.cpp), then the others.
#define TMS34010_INLINE_HANDLERS(X)                                                     \
    X(move_rs_rd) X(and_rs_rd) X(or_rs_rd) X(xor_rs_rd) X(add_rs_rd) X(sub_rs_rd)       \
    X(cmp_rs_rd) X(mpys_rs_rd) X(addk_rd) X(subk_rd) X(movk_rd) X(sll_k_rd) X(srl_k_rd) \
    X(sra_k_rd) X(jr_short) X(dsj) X(dsjs) X(movi_iw_rd) X(movi_il_rd) X(move_abs_rd)   \
    X(move_irsp_rd) X(move_rs_irdp) X(move_irsp_irdp) X(move_rs_abs) X(calla) X(rets)
#define TMS34010_OTHER_HANDLERS(X)                                                           \
    X(illegal) X(emu) X(exgpc_rd) X(getpc_rd) X(jump_rs) X(getst_rd) X(putst_rs) X(popst)    \
    X(pushst) X(nop) X(clrc) X(setc) X(dint) X(eint) X(abs_rd) X(neg_rd) X(negb_rd)          \
    X(not_rd) X(sext_rd) X(zext_rd) X(setf) X(exgf_rd) X(trap) X(call_rs) X(callr)  \
    X(reti) X(mmtm) X(mmfm) X(addi_iw_rd) X(addi_il_rd) X(cmpi_iw_rd) X(cmpi_il_rd)  \
    X(andi_il_rd) X(ori_il_rd) X(xori_il_rd) X(subi_iw_rd) X(subi_il_rd) X(dsjeq) X(dsjne)   \
    X(jr_long) X(ja) X(btst_k_rd) X(sla_k_rd) X(rl_k_rd) X(addc_rs_rd) X(subb_rs_rd)         \
    X(btst_rs_rd) X(move_rs_rd_other) X(andn_rs_rd) X(divs_rs_rd) X(divu_rs_rd)              \
    X(mpyu_rs_rd) X(sla_rs_rd) X(sll_rs_rd) X(sra_rs_rd) X(srl_rs_rd) X(rl_rs_rd)            \
    X(lmo_rs_rd) X(mods_rs_rd) X(modu_rs_rd) X(addxy_rs_rd) X(subxy_rs_rd) X(cmpxy_rs_rd)    \
    X(movx_rs_rd) X(movy_rs_rd) X(move_rs_ird) X(move_rs_mird) X(move_rs_irdd)               \
    X(move_irs_rd) X(move_mirs_rd) X(move_irsd_rd) X(move_irs_ird)            \
    X(move_mirs_mird) X(move_irsd_irdd) X(move_irsd_irdp) X(move_abs_irdp) X(move_abs_abs)   \
    X(movb_rs_ird) X(movb_irs_rd) X(movb_irs_ird) X(movb_rs_irdd) X(movb_irsd_rd)            \
    X(movb_irsd_irdd) X(movb_rs_abs) X(movb_abs_rd) X(movb_abs_abs)                          \
    /* graphics (graphics.cpp) */                                                            \
    X(pixblt_l_l) X(pixblt_l_xy) X(pixblt_xy_l) X(pixblt_xy_xy) X(pixblt_b_l) X(pixblt_b_xy) \
    X(fill_l) X(fill_xy) X(line) X(cpw_rs_rd) X(cvxyl_rs_rd) X(drav_rs_rd) X(pixt_rs_ird)    \
    X(pixt_irs_rd) X(pixt_irs_ird) X(pixt_rs_irdxy) X(pixt_irsxy_rd) X(pixt_irsxy_irdxy)
#define TMS34010_HANDLERS(X) TMS34010_INLINE_HANDLERS(X) TMS34010_OTHER_HANDLERS(X)

using tms34010_handler = void (*)(tms34010_device&, uint16_t);

struct tms34010_ops {
#define TMS34010_DECLARE_HANDLER(name) static void name(tms34010_device& d, uint16_t op);
    TMS34010_HANDLERS(TMS34010_DECLARE_HANDLER)
#undef TMS34010_DECLARE_HANDLER
};

// Every handler's number, in the order of the list: the run loop dispatches on it, to the
// inline forms of the commonest instructions or to the handler (run_loop.cpp).
enum tms34010_op_id : uint8_t {
#define TMS34010_HANDLER_ID(name) op_##name,
    TMS34010_HANDLERS(TMS34010_HANDLER_ID)
#undef TMS34010_HANDLER_ID
    op_count,
    // The run loop's own forms beyond the handlers': JRcc's short form jumping back (one
    // jumping forward keeps the handler's number).
    op_jr_short_back = op_count,
    op_form_count
};

// The decode table, built once: a handler and a base cycle count for every opcode word,
// side by side, and what the instruction may do in an idle loop (idle_loop.cpp).
struct tms34010_decode_entry {
    tms34010_handler handler;
    int32_t cycles;
    uint8_t pure_step;
};
// The run loop's eight-byte view of the same opcode: the cycle count, the handler's number, and
// the operands its inline form needs already taken apart: the register indices (A15 and B15
// mapped to SP; JRcc's short form holds its word displacement in `rs` instead, and in `rd`
// and `k` its condition) and `k`: the constant of ADDK, SUBK, MOVK and the shifts (as the
// instruction uses it), DSJS's signed word offset, MPYS's second register (tms34010_no_pair
// for an odd Rd), and the field (0 or 1) of every other instruction.
struct tms34010_run_entry {
    int32_t cycles;
    tms34010_op_id id;
    uint8_t rs, rd;
    uint8_t k;
    // JRcc's condition as a mask over the 16 combinations of N C Z V (ST >> 28).
    uint16_t conditions() const { return uint16_t(rd | k << 8); }
};
constexpr uint8_t tms34010_no_pair = 0xFF;
struct tms34010_decode_table {
    tms34010_decode_entry entry[65536];
    tms34010_run_entry run[65536];
};
const tms34010_decode_table& tms34010_decoder();

// An instruction that only reads memory and registers and writes registers, as an idle loop
// may hold: 0 for any other; else bits 0-1 its words after the opcode plus one, and
// pure_writes_rd when it writes Rd.
constexpr uint8_t pure_writes_rd = 0x10;
uint8_t tms34010_pure_step(tms34010_handler handler);
