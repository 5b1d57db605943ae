// A one-instruction DO UNTIL CE loop of the dual-read multifunction form: a filter's
// multiply-accumulate, the sound program's innermost loop. The instruction is repeated
// without fetch, dispatch or loop lookup. When both buffers lie in the board's direct pages,
// passes run from the first one with the DAG indexes, the accumulator, the operands and the
// pass count in host registers, and MR, MV, the indexes and CNTR are written back after the
// last pass; otherwise, after the first pass, the instruction's handler repeats. Every pass
// computes exactly what the instruction would, one at a time.
#include <algorithm>
#include <utility>

#include "cores/adsp2105/mac.h"

using namespace adsp2105;

// One DAG's buffer as the loop walks it: the index as an offset into the buffer and the
// buffer's words in host memory. A linear DAG (L = 0) walks the whole 14-bit space as one
// buffer, since its addresses wrap there.
template <typename Word>
struct adsp2105_ring {
    const Word* words = nullptr;  // the buffer's first word
    int32_t start = 0;
    int32_t length = 0;
    int32_t offset = 0;
    int32_t step = 0;

    // The word at the index, then the post-modify. With the index inside the buffer and
    // |M| <= L one correction keeps it inside, as the DAG's wrap does.
    ADSP2105_ALWAYS_INLINE Word next() {
        const Word word = words[offset];
        offset += step;
        if (uint32_t(offset) >= uint32_t(length)) [[unlikely]]
            offset += offset < 0 ? length : -length;
        return word;
    }
};

struct adsp2105_dual_loop {
    adsp2105_ring<uint16_t> dm;  // DAG1, data memory
    adsp2105_ring<uint32_t> pm;  // DAG2, program memory
};

namespace {

constexpr int term_ce = 14;

// Destinations of the dual read, as in multifunction.cpp.
constexpr uint8_t dual_dm_dest[4] = {AX0, AX1, MX0, MX1};
constexpr uint8_t dual_pm_dest[4] = {AY0, AY1, MY0, MY1};

// The ring for index `i`, or false when its walk could leave the buffer or reach memory
// that is not one run of direct pages (`runs`, see adsp2105.h): the bus, whose reads may
// have side effects, is left to the instruction's own handler.
template <typename Word>
bool ring_for(Word* const (&pages)[adsp2105_device::page_count], const uint8_t (&runs)[adsp2105_device::page_count],
              uint16_t i, int16_t m, uint16_t l, uint16_t base, adsp2105_ring<Word>& ring) {
    const int32_t start = l ? base : 0;
    const int32_t length = l ? l : int32_t(address_mask) + 1;
    if (i < start || i >= start + length || start + length > int32_t(address_mask) + 1) return false;
    if (m > length || -int32_t(m) > length) return false;
    const uint32_t first = uint32_t(start) >> adsp2105_device::page_shift;
    const uint32_t last = uint32_t(start + length - 1) >> adsp2105_device::page_shift;
    if (runs[first] <= last - first) return false;
    ring.words = pages[first] + (uint32_t(start) & (adsp2105_device::page_words - 1));
    ring.start = start;
    ring.length = length;
    ring.offset = i - start;
    ring.step = m;
    return true;
}

}  // namespace

// `passes` passes of the dual-read instruction `w`. A MAC form keeps MR in a host register:
// its 40-bit wrap is applied after the last pass, which gives the same number since sums
// wrap alike whenever the wrap is applied (and 16 Ki passes of 33-bit products cannot
// overflow 64 bits); the rounding forms wrap and round every pass. MV follows the last
// result, as each pass replaces it. `shift` is the fractional mode's product shift.
template <int amf, int shift>
void adsp2105_ops::dual_loop_t(device& d, uint32_t w, adsp2105_dual_loop& loop, uint32_t passes) {
    auto& g = d.regs_;
    uint16_t* const dm_dest = &g.r[dual_dm_dest[(w >> 18) & 3]];
    uint16_t* const pm_dest = &g.r[dual_pm_dest[(w >> 20) & 3]];
    adsp2105_ring<uint16_t> dm = loop.dm;
    adsp2105_ring<uint32_t> pm = loop.pm;
    uint32_t pm_word = g.px;
    if constexpr (amf >= 1 && amf < 0x10) {
        // The X operand is either the register the data memory read loads or one the loop
        // leaves alone, and likewise Y with the program memory read. A filter loads both
        // operands it multiplies: they then live in host registers, the loaded registers
        // written after the last pass.
        uint16_t* const x = &g.r[mac_x[(w >> 8) & 7]];
        uint16_t* const y = &g.r[mac_y[(w >> 11) & 3]];
        int64_t mr = mr_value(g);
        if (x == dm_dest && y == pm_dest) {
            uint16_t x_value = *x, y_value = *y;
            for (uint32_t left = passes; left; --left) {
                const int64_t product = mac_product<amf>(x_value, y_value, shift);
                if constexpr (mac_rounds<amf>) mr = mac_result<amf>(mr, product);
                else mr = mac_accumulate<amf>(mr, product);
                x_value = dm.next();
                pm_word = pm.next();
                y_value = uint16_t(pm_word >> 8);
            }
            *x = x_value;
            *y = y_value;
        } else {
            for (uint32_t left = passes; left; --left) {
                const int64_t product = mac_product<amf>(*x, *y, shift);
                if constexpr (mac_rounds<amf>) mr = mac_result<amf>(mr, product);
                else mr = mac_accumulate<amf>(mr, product);
                *dm_dest = dm.next();
                pm_word = pm.next();
                *pm_dest = uint16_t(pm_word >> 8);
            }
        }
        if (passes) set_mr(g, sign_extend40(mr));
    } else {
        for (uint32_t left = passes; left; --left) {
            compute<amf>(d, w, false);
            *dm_dest = dm.next();
            pm_word = pm.next();
            *pm_dest = uint16_t(pm_word >> 8);
        }
    }
    g.px = uint8_t(pm_word);
    loop.dm = dm;
    loop.pm = pm;
}

namespace {
using dual_loop_passes = void (*)(adsp2105_device&, uint32_t, adsp2105_dual_loop&, uint32_t);
// Rows by M_MODE: fractional (shift 1), then integer (shift 0).
template <size_t... amf>
constexpr std::array<std::array<dual_loop_passes, 32>, 2> dual_loop_table(std::index_sequence<amf...>) {
    return {{{&adsp2105_ops::dual_loop_t<int(amf), 1>...}, {&adsp2105_ops::dual_loop_t<int(amf), 0>...}}};
}
}  // namespace

const std::array<std::array<dual_loop_passes, 32>, 2> adsp2105_ops::dual_loop =
    dual_loop_table(std::make_index_sequence<32>());

// A loop whose one instruction, at `pc`, is the dual-read word `word`: the instruction
// never changes the PC, the stacks, CNTR or the interrupt state and reaches memory only to
// read it, so each pass runs it and tests CE exactly as the run loop and end_of_loop
// would. CNTR counts the passes left; 0 stands for 16 Ki.

// From the loop's first pass on, when both buffers lie in direct pages: as many passes as
// the budget and the count allow, with no request able to arrive meanwhile (no bus is
// reached). False, and nothing done, when the loop or the buffers do not qualify.
bool adsp2105_device::run_dual_read_loop(uint32_t pc, uint32_t word) {
    if (regs_.pc_sp == 0 || regs_.pc_stack[regs_.pc_sp - 1u] != pc) return false;  // longer loop
    if (regs_.loop_stack[regs_.loop_sp - 1u].term != term_ce) return false;
    // DAG1's addresses unreversed, and a MAC whose X operand is not MR itself (MR lives in a
    // host register meanwhile).
    const int amf = int(word >> 13) & 31;
    const uint32_t xop = (word >> 8) & 7;
    if ((regs_.mstat & mstat::bit_rev) || (amf >= 1 && amf < 0x10 && xop >= 3 && xop <= 5)) return false;
    const size_t n1 = (word >> 2) & 3, m1 = word & 3;
    const size_t n2 = 4 + ((word >> 6) & 3), m2 = 4 + ((word >> 4) & 3);
    adsp2105_dual_loop loop;
    if (!ring_for(data_pages_, data_run_, regs_.i[n1], regs_.m[m1], regs_.l[n1], regs_.base[n1], loop.dm) ||
        !ring_for(program_pages_, program_run_, regs_.i[n2], regs_.m[m2], regs_.l[n2], regs_.base[n2], loop.pm))
        return false;

    const uint32_t left = regs_.cntr ? regs_.cntr : address_mask + 1;
    const uint32_t passes = std::min(left, uint32_t(icount_));
    adsp2105_ops::dual_loop[(regs_.mstat & mstat::m_mode) ? 1 : 0][size_t(amf)](*this, word, loop, passes);
    regs_.i[n1] = uint16_t(loop.dm.start + loop.dm.offset);
    regs_.i[n2] = uint16_t(loop.pm.start + loop.pm.offset);
    icount_ -= int32_t(passes);
    if (passes < left) {
        regs_.cntr = uint16_t(left - passes);
        regs_.pc = uint16_t(pc);
    } else {
        end_single_instruction_loop(pc);
    }
    return true;
}

// Otherwise, after the first pass (the run loop counts the last pass): the handler pass
// after pass, stopping one cycle before the budget ends and whenever a request is ready (a
// read through the bus may raise one).
void adsp2105_device::repeat_single_instruction_loop(uint32_t pc, uint32_t word, adsp2105_handler handler) {
    if (regs_.loop_sp == 0 || regs_.loop_stack[regs_.loop_sp - 1u].term != term_ce) return;
    while (icount_ > 1 && !irq_ready_) {
        --icount_;
        handler(*this, word);
        if (regs_.cntr == 1) return end_single_instruction_loop(pc);
        regs_.cntr = (regs_.cntr - 1) & address_mask;
    }
}

// The count expired: the loop leaves the stacks and execution goes on after it.
void adsp2105_device::end_single_instruction_loop(uint32_t pc) {
    pop_pc();
    pop_loop();
    regs_.cntr = pop_count();
    regs_.pc = uint16_t((pc + 1) & address_mask);
}
