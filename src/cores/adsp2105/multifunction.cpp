// Multifunction instructions: an ALU or MAC operation in the same cycle as one or two
// memory transfers or a register move, and the conditional ALU/MAC instruction. All
// registers are read at the start of the cycle and written at its end, so a computation
// sees the values from before the transfer, and a write to memory stores the value from
// before the computation.
#include <utility>

#include "cores/adsp2105/mac.h"

using namespace adsp2105;

namespace {
// Destinations of the dual read: data memory loads an X register, program memory a Y one.
constexpr uint8_t dual_dm_dest[4] = {AX0, AX1, MX0, MX1};
constexpr uint8_t dual_pm_dest[4] = {AY0, AY1, MY0, MY1};
}  // namespace

// AMF, then DM read through DAG1 and PM read through DAG2 (the upper 16 bits of the
// program word go to the register, the low 8 to PX). On the chip the program memory read
// costs a second cycle when the instruction fetch also goes to external program memory;
// here every instruction takes one cycle.
template <int amf>
void adsp2105_ops::compute_dual_t(device& d, uint32_t w) {
    compute<amf>(d, w, false);
    const uint16_t dm = d.data_read(d.dag_address(int(w >> 2) & 3, int(w) & 3));
    const uint32_t pm = d.program_read(d.dag_address(4 + (int(w >> 6) & 3), 4 + (int(w >> 4) & 3)));
    d.regs_.r[dual_dm_dest[(w >> 18) & 3]] = dm;
    d.regs_.r[dual_pm_dest[(w >> 20) & 3]] = uint16_t(pm >> 8);
    d.regs_.px = uint8_t(pm);
}

template <int amf>
void adsp2105_ops::compute_dm_t(device& d, uint32_t w) {
    const int dag = int(w >> 20 & 1) * 4;
    const int dreg = int(w >> 4) & 15;
    const uint32_t address = d.dag_address(dag + (int(w >> 2) & 3), dag + (int(w) & 3));
    if (w & 0x80000) {
        d.data_write(address, d.regs_.r[size_t(dreg)]);
        compute<amf>(d, w, w >> 18 & 1);
    } else {
        const uint16_t value = d.data_read(address);
        compute<amf>(d, w, w >> 18 & 1);
        d.write_dreg(dreg, value);
    }
}

// Program memory through DAG2: 16-bit registers travel in bits 23-8, PX in bits 7-0.
template <int amf>
void adsp2105_ops::compute_pm_t(device& d, uint32_t w) {
    const int dreg = int(w >> 4) & 15;
    const uint32_t address = d.dag_address(4 + (int(w >> 2) & 3), 4 + (int(w) & 3));
    if (w & 0x80000) {
        d.program_write(address, uint32_t(d.regs_.r[size_t(dreg)]) << 8 | d.regs_.px);
        compute<amf>(d, w, w >> 18 & 1);
    } else {
        const uint32_t value = d.program_read(address);
        compute<amf>(d, w, w >> 18 & 1);
        d.write_dreg(dreg, uint16_t(value >> 8));
        d.regs_.px = uint8_t(value);
    }
}

template <int amf>
void adsp2105_ops::compute_move_t(device& d, uint32_t w) {
    const uint16_t value = d.regs_.r[w & 15];
    compute<amf>(d, w, w >> 18 & 1);
    d.write_dreg(int(w >> 4) & 15, value);
}

// Bits 7-4 select a constant Y operand on later family members; the ADSP-2105 has no such
// form, so a word with them set is undefined.
template <int amf>
void adsp2105_ops::compute_cond_t(device& d, uint32_t w) {
    if (w & 0xF0) [[unlikely]]
        return undefined(d, w);
    if (d.condition(int(w) & 15)) compute<amf>(d, w, w >> 18 & 1);
}

namespace {
template <template <int> class F, size_t... amf>
constexpr std::array<adsp2105_handler, 32> table_of(std::index_sequence<amf...>) {
    return {F<int(amf)>::value...};
}
template <int amf> struct dual_of { static constexpr adsp2105_handler value = &adsp2105_ops::compute_dual_t<amf>; };
template <int amf> struct dm_of { static constexpr adsp2105_handler value = &adsp2105_ops::compute_dm_t<amf>; };
template <int amf> struct pm_of { static constexpr adsp2105_handler value = &adsp2105_ops::compute_pm_t<amf>; };
template <int amf> struct move_of { static constexpr adsp2105_handler value = &adsp2105_ops::compute_move_t<amf>; };
template <int amf> struct cond_of { static constexpr adsp2105_handler value = &adsp2105_ops::compute_cond_t<amf>; };
constexpr auto all_codes = std::make_index_sequence<32>();
}  // namespace

const std::array<adsp2105_handler, 32> adsp2105_ops::compute_dual = table_of<dual_of>(all_codes);
const std::array<adsp2105_handler, 32> adsp2105_ops::compute_dm = table_of<dm_of>(all_codes);
const std::array<adsp2105_handler, 32> adsp2105_ops::compute_pm = table_of<pm_of>(all_codes);
const std::array<adsp2105_handler, 32> adsp2105_ops::compute_move = table_of<move_of>(all_codes);
const std::array<adsp2105_handler, 32> adsp2105_ops::compute_cond = table_of<cond_of>(all_codes);
