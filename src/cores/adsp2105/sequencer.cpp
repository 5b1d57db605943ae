// The program sequencer: conditions, jumps and calls, returns, DO UNTIL loops, the four
// hardware stacks, mode control, the flag pins and IDLE.
#include <array>

#include "cores/adsp2105/memory.h"
#include "cores/adsp2105/ops.h"
#include "emu/diagnostics.h"

using namespace adsp2105;

namespace {

// For every ASTAT value, one bit per condition code that holds: EQ, NE, GT, LE, LT, GE,
// AV, NOT AV, AC, NOT AC, NEG (AS: X input negative), POS, MV, NOT MV; code 14 (NOT CE)
// is the counter's and code 15 always holds.
constexpr std::array<uint16_t, 256> build_condition_table() {
    std::array<uint16_t, 256> table{};
    for (int a = 0; a < 256; ++a) {
        const bool az = a & astat::az, an = a & astat::an, av = a & astat::av, ac = a & astat::ac;
        const bool as = a & astat::as, mv = a & astat::mv;
        const bool lt = an != av;
        const bool holds[14] = {az, !az, !lt && !az, lt || az, lt, !lt, av, !av, ac, !ac, as, !as, mv, !mv};
        uint16_t bits = 0x8000;
        for (int c = 0; c < 14; ++c)
            if (holds[c]) bits = uint16_t(bits | (1 << c));
        table[size_t(a)] = bits;
    }
    return table;
}
constexpr std::array<uint16_t, 256> condition_table = build_condition_table();

constexpr int cond_not_ce = 14;
constexpr int term_ce = 14;
constexpr int term_forever = 15;

}  // namespace

// Testing the counter decrements it: NOT CE holds while CNTR is above 1 and takes one off;
// at 1 the counter has expired and stays.
bool adsp2105_device::condition(int code) {
    if (code == cond_not_ce) [[unlikely]] {
        if (regs_.cntr == 1) return false;
        regs_.cntr = (regs_.cntr - 1) & address_mask;
        return true;
    }
    return (condition_table[regs_.astat] >> code) & 1;
}

// After the last instruction of the innermost loop: unless that instruction jumped (a
// taken jump, call or return at the loop's end wins and the loop stays on the stacks), the
// termination condition is tested; the loop starts again at the PC stack's top or ends,
// popping the PC and loop stacks (and the count stack for a counted loop).
void adsp2105_device::end_of_loop(uint32_t pc) {
    if (regs_.pc != ((pc + 1) & address_mask) || regs_.loop_sp == 0) return;
    const uint8_t term = regs_.loop_stack[regs_.loop_sp - 1u].term;
    bool done;
    if (term == term_ce) {
        done = regs_.cntr == 1;
        if (!done) regs_.cntr = (regs_.cntr - 1) & address_mask;
    } else {
        done = term != term_forever && condition(term);
    }
    if (!done) {
        regs_.pc = regs_.pc_sp ? regs_.pc_stack[regs_.pc_sp - 1u] : regs_.pc;
        return;
    }
    pop_pc();
    pop_loop();
    if (term == term_ce) regs_.cntr = pop_count();
}

// Stacks. A push onto a full stack sets the stack's sticky overflow bit in SSTAT and
// replaces the top entry (the manual leaves the contents undefined); a pop from an empty
// stack returns its bottom entry.
void adsp2105_device::update_stack_status() {
    uint8_t s = regs_.sstat & (sstat::pc_overflow | sstat::count_overflow | sstat::status_overflow | sstat::loop_overflow);
    if (!regs_.pc_sp) s |= sstat::pc_empty;
    if (!regs_.count_sp) s |= sstat::count_empty;
    if (!regs_.status_sp) s |= sstat::status_empty;
    if (!regs_.loop_sp) s |= sstat::loop_empty;
    regs_.sstat = s;
}

namespace {
template <typename T, size_t N>
void push_onto(std::array<T, N>& stack, uint8_t& sp, const T& value, uint8_t& sstat_bits, uint8_t overflow) {
    if (sp == N) {
        sstat_bits |= overflow;
        stack[N - 1] = value;
        return;
    }
    stack[sp++] = value;
}
template <typename T, size_t N>
T pop_from(std::array<T, N>& stack, uint8_t& sp) {
    return sp ? stack[--sp] : stack[0];
}
}  // namespace

void adsp2105_device::push_pc(uint16_t value) {
    push_onto(regs_.pc_stack, regs_.pc_sp, value, regs_.sstat, sstat::pc_overflow);
    update_stack_status();
}

uint16_t adsp2105_device::pop_pc() {
    const uint16_t value = pop_from(regs_.pc_stack, regs_.pc_sp);
    update_stack_status();
    return value;
}

void adsp2105_device::push_loop(uint16_t end, uint8_t term) {
    push_onto(regs_.loop_stack, regs_.loop_sp, loop_entry{end, term}, regs_.sstat, sstat::loop_overflow);
    update_stack_status();
    update_loop_end();
}

void adsp2105_device::pop_loop() {
    pop_from(regs_.loop_stack, regs_.loop_sp);
    update_stack_status();
    update_loop_end();
}

void adsp2105_device::update_loop_end() {
    loop_end_ = regs_.loop_sp ? regs_.loop_stack[regs_.loop_sp - 1u].end : ~0u;
}

void adsp2105_device::push_count(uint16_t value) {
    push_onto(regs_.count_stack, regs_.count_sp, value, regs_.sstat, sstat::count_overflow);
    update_stack_status();
}

uint16_t adsp2105_device::pop_count() {
    const uint16_t value = pop_from(regs_.count_stack, regs_.count_sp);
    update_stack_status();
    return value;
}

// The status stack holds ASTAT, MSTAT and IMASK.
void adsp2105_device::push_status() {
    push_onto(regs_.status_stack, regs_.status_sp, status_entry{regs_.astat, regs_.mstat, regs_.imask}, regs_.sstat,
              sstat::status_overflow);
    update_stack_status();
}

void adsp2105_device::pop_status() {
    const status_entry entry = pop_from(regs_.status_stack, regs_.status_sp);
    update_stack_status();
    regs_.astat = entry.astat;
    set_mstat(entry.mstat);
    regs_.imask = entry.imask;
    update_interrupts();
}

// IF cond JUMP/CALL address; a call pushes the address of the next instruction.
void adsp2105_ops::jump_call(device& d, uint32_t w) {
    if (!d.condition(int(w) & 15)) return;
    if (w & 0x40000) d.push_pc(d.regs_.pc);
    d.regs_.pc = uint16_t((w >> 4) & address_mask);
}

// IF cond JUMP/CALL (I4-I7): the index register is used as it is, not modified.
void adsp2105_ops::jump_call_indirect(device& d, uint32_t w) {
    if (!d.condition(int(w) & 15)) return;
    if (w & 0x10) d.push_pc(d.regs_.pc);
    d.regs_.pc = d.regs_.i[4 + ((w >> 6) & 3)];
}

// IF [NOT] FLAG_IN JUMP/CALL: a 14-bit address split across the word (12 low bits in
// bits 15-4, the top two in bits 3-2); bit 1 picks FLAG_IN over NOT FLAG_IN, bit 0 CALL.
// This field layout is our reading of the manual's coding table and the least certain one.
void adsp2105_ops::jump_call_flag_in(device& d, uint32_t w) {
    if (d.flag_in_ != bool(w & 2)) return;
    if (w & 1) d.push_pc(d.regs_.pc);
    d.regs_.pc = uint16_t(((w >> 4) & 0xFFF) | ((w & 0xC) << 10));
}

// IF cond RTS / RTI: RTI also restores ASTAT, MSTAT and IMASK from the status stack.
void adsp2105_ops::return_rts_rti(device& d, uint32_t w) {
    if (!d.condition(int(w) & 15)) return;
    d.regs_.pc = d.pop_pc();
    if (w & 0x10) d.pop_status();
}

// DO address UNTIL term: the loop's first instruction (the next one) goes on the PC stack,
// its last address and termination code on the loop stack.
void adsp2105_ops::do_until(device& d, uint32_t w) {
    d.push_pc(d.regs_.pc);
    d.push_loop(uint16_t((w >> 4) & address_mask), uint8_t(w & 15));
}

// ENA/DIS of the mode bits, two bits per mode from bit 15 down: TIMER, M_MODE, AR_SAT,
// AV_LATCH, BIT_REV, SEC_REG, G_MODE; 11 enables, 10 disables.
void adsp2105_ops::mode_control(device& d, uint32_t w) {
    static constexpr uint8_t modes[7] = {mstat::timer, mstat::m_mode, mstat::ar_sat, mstat::av_latch,
                                         mstat::bit_rev, mstat::sec_reg, mstat::g_mode};
    uint8_t value = d.regs_.mstat;
    for (int field = 0; field < 7; ++field) {
        const uint32_t code = (w >> (14 - 2 * field)) & 3;
        if (code == 3) value |= modes[field];
        else if (code == 2) value &= uint8_t(~modes[field]);
    }
    d.set_mstat(value);
}

// PUSH/POP STS (bits 1-0: 10 push, 11 pop), POP CNTR (bit 2), POP LOOP (bit 3), POP PC
// (bit 4). The bit assignment within the low five bits is our reading of the coding table.
void adsp2105_ops::stack_control(device& d, uint32_t w) {
    if ((w & 3) == 2) d.push_status();
    if ((w & 3) == 3) d.pop_status();
    if (w & 0x04) d.regs_.cntr = d.pop_count();
    if (w & 0x08) d.pop_loop();
    if (w & 0x10) d.pop_pc();
}

// IDLE waits for an interrupt: the rest of the budget passes at once, and the interrupt
// returns to the instruction after IDLE. Otherwise the word conditionally toggles (01),
// resets (10) or sets (11) FLAG_OUT, FL0, FL1 and FL2 (two bits each from bit 11 down).
void adsp2105_ops::flag_out_or_idle(device& d, uint32_t w) {
    if (w == 0x028000) {
        d.idle_ = true;
        if (!d.irq_ready_ && d.icount_ > 1) d.icount_ = 1;
        return;
    }
    if ((w & 0xF000) || !d.condition(int(w) & 15)) return;
    uint8_t flags = d.regs_.flags_out;
    for (int flag = 0; flag < 4; ++flag) {
        const uint8_t bit = uint8_t(1 << flag);
        switch ((w >> (10 - 2 * flag)) & 3) {
            case 1: flags ^= bit; break;
            case 2: flags &= uint8_t(~bit); break;
            case 3: flags |= bit; break;
            default: break;
        }
    }
    d.regs_.flags_out = flags;
}

void adsp2105_ops::nop(device&, uint32_t) {}

// Words the manual does not define run as NOPs; the first one is reported.
void adsp2105_ops::undefined(device& d, uint32_t w) {
    if (d.undefined_reported_) return;
    d.undefined_reported_ = true;
    const uint32_t where = d.pc_query ? d.pc_query() : uint32_t(d.regs_.pc - 1) & address_mask;
    diag_write(string_format("%s: undefined instruction %06X at %04X", d.name().c_str(), w, where));
}
