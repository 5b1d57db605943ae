// The decode table, built once. The top 11 bits of an instruction word name its class
// (leading bits, from two for the dual-read multifunction class to sixteen for the
// sequencer's control words) and, for the ALU/MAC classes, the function code AMF in bits
// 17-13, so one lookup reaches a handler compiled for that function. Within the control
// classes, bits the manual's coding tables fix at zero are not checked.
#include "cores/adsp2105/ops.h"

namespace {

adsp2105_handler handler_for(uint32_t w) {
    using O = adsp2105_ops;
    const size_t amf = (w >> 13) & 31;
    if ((w >> 22) == 3) return O::compute_dual[amf];      // ALU/MAC with DM and PM read
    if ((w >> 21) == 5) return &O::dm_imm;                // DM(I, M) = data
    if ((w >> 21) == 4) return &O::dm_direct;             // reg <-> DM(address)
    if ((w >> 21) == 3) return O::compute_dm[amf];        // ALU/MAC with DM read/write
    if ((w >> 20) == 5) return O::compute_pm[amf];        // ALU/MAC with PM read/write
    if ((w >> 20) == 4) return &O::load_dreg_imm;         // dreg = data16
    if ((w >> 20) == 3) return &O::load_reg_imm;          // reg = data14
    if ((w >> 19) == 5) return O::compute_move[amf];      // ALU/MAC with register move
    if ((w >> 19) == 4) return O::compute_cond[amf];      // IF cond ALU/MAC
    if ((w >> 19) == 3) return &O::jump_call;             // IF cond JUMP/CALL address
    if ((w >> 18) == 5) return &O::do_until;              // DO address UNTIL term
    if ((w >> 17) == 9) return &O::shift_dm;              // shift with DM read/write
    if ((w >> 16) == 0x11) return &O::shift_pm;           // shift with PM read/write
    if ((w >> 15) == 0x20) return &O::shift_move;         // shift with register move
    if ((w >> 15) == 0x1E) return &O::shift_imm;          // shift by immediate
    if ((w >> 15) == 0x1C) return &O::shift_cond;         // IF cond shift
    if ((w >> 13) == 0x68) return &O::reg_move;           // reg = reg (0x0D0xxx)
    switch (w >> 16) {
        case 0x0C: return &O::mode_control;
        case 0x0B: return &O::jump_call_indirect;
        case 0x0A: return &O::return_rts_rti;
        case 0x09: return &O::modify;
        case 0x07: return &O::divq;
        case 0x06: return &O::divs;
        case 0x05: return &O::sat_mr;
        case 0x04: return &O::stack_control;
        case 0x03: return &O::jump_call_flag_in;
        case 0x02: return &O::flag_out_or_idle;
        case 0x00: return &O::nop;
        default: return &O::undefined;
    }
}

adsp2105_decode_table build() {
    adsp2105_decode_table table{};
    for (uint32_t top = 0; top < 2048; ++top) table.handler[top] = handler_for(top << 13);
    return table;
}

}  // namespace

const adsp2105_decode_table& adsp2105_decoder() {
    static const adsp2105_decode_table table = build();
    return table;
}
