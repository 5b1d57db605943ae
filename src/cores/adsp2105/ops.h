// The instruction handlers, shared by the decoder (decode.cpp) and their implementations,
// one file per family: multifunction.cpp (ALU/MAC with memory or register moves, and the
// conditional ALU/MAC form), shifter.cpp, moves.cpp (register loads, moves and memory
// transfers), sequencer.cpp (jumps, loops, stacks, modes, flags, IDLE).
//
// Names are the operation followed by its operand kinds: `dm` and `pm` an indirect access
// to data or program memory through a DAG, `dual` a read from both memories, `move` a
// register-to-register transfer, `cond` the conditional form, `imm` an immediate operand,
// `direct` an absolute data address.
#pragma once

#include <array>
#include <cstdint>

#include "cores/adsp2105/adsp2105.h"

using adsp2105_handler = void (*)(adsp2105_device&, uint32_t word);
struct adsp2105_dual_loop;

struct adsp2105_ops {
    using device = adsp2105_device;

    // multifunction.cpp: one handler per ALU/MAC function code (AMF), indexed by it.
    static const std::array<adsp2105_handler, 32> compute_dual;
    static const std::array<adsp2105_handler, 32> compute_dm;
    static const std::array<adsp2105_handler, 32> compute_pm;
    static const std::array<adsp2105_handler, 32> compute_move;
    static const std::array<adsp2105_handler, 32> compute_cond;
    template <int amf> static void compute_dual_t(device& d, uint32_t w);
    template <int amf> static void compute_dm_t(device& d, uint32_t w);
    template <int amf> static void compute_pm_t(device& d, uint32_t w);
    template <int amf> static void compute_move_t(device& d, uint32_t w);
    template <int amf> static void compute_cond_t(device& d, uint32_t w);

    // dual_loop.cpp: passes of a one-instruction dual-read loop, by function code.
    // Rows by M_MODE (fractional, integer), columns by AMF.
    static const std::array<std::array<void (*)(device&, uint32_t, adsp2105_dual_loop&, uint32_t), 32>, 2> dual_loop;
    template <int amf, int shift>
    static void dual_loop_t(device& d, uint32_t w, adsp2105_dual_loop& loop, uint32_t passes);

    // alu.h, mac.h: the computation itself on the registers the word names.
    template <int amf> static void compute(device& d, uint32_t w, bool feedback);
    template <int amf> static void alu(device& d, uint32_t w, bool feedback);
    template <int amf> static void mac(device& d, uint32_t w, bool feedback);

    // alu.cpp, mac.cpp
    static void divs(device& d, uint32_t w);
    static void divq(device& d, uint32_t w);
    static void sat_mr(device& d, uint32_t w);

    // shifter.cpp
    static void shift(device& d, int sf, int xop, int amount);
    static void shift_dm(device& d, uint32_t w);
    static void shift_pm(device& d, uint32_t w);
    static void shift_move(device& d, uint32_t w);
    static void shift_cond(device& d, uint32_t w);
    static void shift_imm(device& d, uint32_t w);

    // moves.cpp
    static void dm_imm(device& d, uint32_t w);
    static void dm_direct(device& d, uint32_t w);
    static void load_dreg_imm(device& d, uint32_t w);
    static void load_reg_imm(device& d, uint32_t w);
    static void reg_move(device& d, uint32_t w);
    static void modify(device& d, uint32_t w);

    // sequencer.cpp
    static void jump_call(device& d, uint32_t w);
    static void jump_call_indirect(device& d, uint32_t w);
    static void jump_call_flag_in(device& d, uint32_t w);
    static void return_rts_rti(device& d, uint32_t w);
    static void do_until(device& d, uint32_t w);
    static void mode_control(device& d, uint32_t w);
    static void stack_control(device& d, uint32_t w);
    static void flag_out_or_idle(device& d, uint32_t w);
    static void nop(device& d, uint32_t w);
    static void undefined(device& d, uint32_t w);
};

// The decode table, built once: a handler for every value of the word's top 11 bits, which
// hold the opcode class and, for the ALU/MAC classes, the function code.
struct adsp2105_decode_table {
    adsp2105_handler handler[2048];
};
const adsp2105_decode_table& adsp2105_decoder();
