// Idle loops. A program waiting for an interrupt spins in a few instructions that read a word
// of RAM, compare it and jump back. Within a slice nothing but this processor runs: the other
// processors and the timers act between slices, and a device reached through the bus acts
// only when the processor touches it. So a trip round a loop that did nothing beyond its
// registers (no write, no bus access, no trap, no jump out: effects_ unchanged) and came back
// with its registers and status as they were will repeat exactly, at the same cost, until
// the slice ends. Those trips are charged at once; the last one, cut by the end of the slice,
// runs instruction by instruction, so the slice ends on the same instruction and cycle.
#include "cores/tms34010/memory.h"
#include "cores/tms34010/ops.h"

using namespace tms34010;

namespace {

// The instructions a pure loop may hold: register arithmetic, reads, jumps.
struct pure_instruction {
    tms34010_handler handler;
    uint8_t extra_words;  // words after the opcode
    bool writes_rd;
};

using o = tms34010_ops;

const pure_instruction pure_instructions[] = {
    {o::nop, 0, false},         {o::clrc, 0, false},         {o::setc, 0, false},
    {o::setf, 0, false},        {o::btst_k_rd, 0, false},    {o::cmp_rs_rd, 0, false},
    {o::btst_rs_rd, 0, false},  {o::cmpxy_rs_rd, 0, false},  {o::jr_short, 0, false},
    {o::cmpi_iw_rd, 1, false},  {o::jr_long, 1, false},      {o::cmpi_il_rd, 2, false},
    {o::ja, 2, false},          {o::abs_rd, 0, true},        {o::neg_rd, 0, true},
    {o::negb_rd, 0, true},      {o::not_rd, 0, true},        {o::sext_rd, 0, true},
    {o::zext_rd, 0, true},      {o::getst_rd, 0, true},      {o::getpc_rd, 0, true},
    {o::addk_rd, 0, true},      {o::subk_rd, 0, true},       {o::movk_rd, 0, true},
    {o::sla_k_rd, 0, true},     {o::sll_k_rd, 0, true},      {o::sra_k_rd, 0, true},
    {o::srl_k_rd, 0, true},     {o::rl_k_rd, 0, true},       {o::add_rs_rd, 0, true},
    {o::addc_rs_rd, 0, true},   {o::sub_rs_rd, 0, true},     {o::subb_rs_rd, 0, true},
    {o::move_rs_rd, 0, true},   {o::and_rs_rd, 0, true},     {o::andn_rs_rd, 0, true},
    {o::or_rs_rd, 0, true},     {o::xor_rs_rd, 0, true},     {o::sla_rs_rd, 0, true},
    {o::sll_rs_rd, 0, true},    {o::sra_rs_rd, 0, true},     {o::srl_rs_rd, 0, true},
    {o::rl_rs_rd, 0, true},     {o::lmo_rs_rd, 0, true},     {o::addxy_rs_rd, 0, true},
    {o::subxy_rs_rd, 0, true},  {o::movx_rs_rd, 0, true},    {o::movy_rs_rd, 0, true},
    {o::move_irs_rd, 0, true},  {o::movb_irs_rd, 0, true},   {o::movi_iw_rd, 1, true},
    {o::addi_iw_rd, 1, true},   {o::subi_iw_rd, 1, true},    {o::move_irsd_rd, 1, true},
    {o::movb_irsd_rd, 1, true}, {o::movi_il_rd, 2, true},    {o::addi_il_rd, 2, true},
    {o::subi_il_rd, 2, true},   {o::andi_il_rd, 2, true},    {o::ori_il_rd, 2, true},
    {o::xori_il_rd, 2, true},   {o::move_abs_rd, 2, true},   {o::movb_abs_rd, 2, true},
};

// Longer loops gain little and cost more to look at.
constexpr int longest_pure_loop = 16;

}  // namespace

uint8_t tms34010_pure_step(tms34010_handler handler) {
    for (const pure_instruction& pure : pure_instructions)
        if (pure.handler == handler) return uint8_t((pure.extra_words + 1) | (pure.writes_rd ? pure_writes_rd : 0));
    return 0;
}

int tms34010_device::pure_loop_length(uint32_t head, uint32_t branch, uint32_t& written) const {
    const tms34010_decode_table& table = *decode_;
    written = 0;
    uint32_t registers = 0;
    int count = 1;  // the closing jump
    for (uint32_t address = head; address < branch; ++count) {
        const uint16_t* page = read_pages_[address >> direct_page_shift];
        if (!page || count >= longest_pure_loop) return 0;
        const uint16_t op = page[(address >> 4) & (direct_page_words - 1)];
        const uint8_t step = table.entry[op].pure_step;
        if (step == 0) return 0;
        if (step & pure_writes_rd) registers |= 1u << reg_index(op & 0x1F);
        address += 16u * (step & 3u);
        if (address > branch) return 0;  // the jump is not where the instructions end
    }
    written = registers;
    return count;
}

void tms34010_device::backward_jump(uint32_t branch, uint32_t target) {
    idle_watch& w = idle_;
    const bool same_loop = branch == w.branch && target == w.head;
    if (same_loop && w.length == 0) return;  // a busy loop, known as such while it runs
    const bool quiet = effects_ == w.effects;
    const auto same_as_saved = [&] {
        if (regs_.st != w.st) return false;
        for (uint32_t mask = w.written; mask; mask &= mask - 1)
            if (regs_.r[__builtin_ctz(mask)] != w.r[__builtin_ctz(mask)]) return false;
        return true;
    };
    // One trip of exactly the loop's instructions that touched nothing and left everything as
    // it found it: every further trip in this slice is the same.
    if (same_loop && quiet && instructions_done_ - w.executed == uint64_t(w.length) && !irq_check_ &&
        same_as_saved()) {
        const int32_t trip = w.icount - icount_;
        if (trip > 0 && icount_ > trip) {
            const int32_t trips = (icount_ - 1) / trip;
            icount_ -= trips * trip;
            instructions_done_ += uint64_t(trips) * uint64_t(w.length);
            skipped_ += uint64_t(trips) * uint64_t(w.length);
        }
    } else {
        // Another loop, or a loop whose code may have been written since it was looked at. A
        // loop found impure stays so while it is watched: that only loses a skip.
        if (!same_loop || !quiet) {
            w.branch = branch;
            w.head = target;
            w.length = pure_loop_length(target, branch, w.written);
        }
        w.effects = effects_;
        for (uint32_t mask = w.written; mask; mask &= mask - 1) w.r[__builtin_ctz(mask)] = regs_.r[__builtin_ctz(mask)];
        w.st = regs_.st;
    }
    w.icount = icount_;
    w.executed = instructions_done_;
}
