// The run loop. While the PC stays in a direct page, opcodes are read straight from it (so code
// written by the program is seen at once) and the PC, the cycle count, ST and the instruction
// count live in locals. The commonest instructions run inline on the operands the decode table
// took apart; every other instruction, and every inline form meeting a case it does not take
// (a field that is not 16 or 32 bits, aligned and in a direct page; a word off the page), goes
// through its handler with the state handed back to the device first.
#include "cores/tms34010/alu.h"
#include "cores/tms34010/memory.h"
#include "cores/tms34010/operands.h"
#include "cores/tms34010/ops.h"

using namespace tms34010;

void tms34010_device::execute_run() {
    // Held by the host interface: time passes without execution.
    if (regs_.io[HSTCTLH] & hstctlh_hlt) {
        icount_ = 0;
        return;
    }
    // Memory and lines may have changed since the last slice: no loop trip seen so far counts.
    ++effects_;
    while (icount_ > 0) {
        if (irq_check_) [[unlikely]] check_interrupts();
        const uint16_t* page = read_pages_[regs_.pc >> direct_page_shift];
        if (page && (regs_.pc & 15) == 0) [[likely]] run_in_page(page);
        else step();
    }
}

void tms34010_device::step() {
    const uint16_t op = fetch();
    const tms34010_decode_entry& entry = decode_->entry[op];
    icount_ -= entry.cycles;
    ++instructions_done_;
    entry.handler(*this, op);
}

void tms34010_device::run_in_page(const uint16_t* code) {
    constexpr uint32_t page_bits = 1u << direct_page_shift;
    const tms34010_decode_entry* const table = decode_->entry;
    auto& r = regs_.r;
    const uint32_t page_start = regs_.pc & ~(page_bits - 1);
    uint32_t at = (regs_.pc - page_start) >> 4;  // the next word's index in the page
    int32_t icount = icount_;
    uint32_t st = regs_.st;
    uint64_t executed = instructions_done_;
    const auto hand_back = [&] {
        regs_.pc = page_start + at * 16;
        icount_ = icount;
        regs_.st = st;
        instructions_done_ = executed;
    };
    const auto take_back = [&] {
        icount = icount_;
        st = regs_.st;
        executed = instructions_done_;
    };

    do {
        const uint16_t op = code[at++];
        const tms34010_decode_entry& e = table[op];
        icount -= e.cycles;
        ++executed;
        switch (e.id) {
        // Register to register.
        case op_move_rs_rd: {
            const uint32_t value = r[e.rs];
            r[e.rd] = value;
            set_nz_clear_v(st, value);
            break;
        }
        case op_and_rs_rd: set_z(st, (r[e.rd] &= r[e.rs]) == 0); break;
        case op_or_rs_rd: set_z(st, (r[e.rd] |= r[e.rs]) == 0); break;
        case op_xor_rs_rd: set_z(st, (r[e.rd] ^= r[e.rs]) == 0); break;
        case op_add_rs_rd: r[e.rd] = add_flags(st, r[e.rd], r[e.rs], 0); break;
        case op_sub_rs_rd: r[e.rd] = sub_flags(st, r[e.rd], r[e.rs], 0); break;
        case op_cmp_rs_rd: sub_flags(st, r[e.rd], r[e.rs], 0); break;
        case op_mpys_rs_rd:
            multiply_signed(st, r[e.rd], e.k != tms34010_no_pair ? &r[e.k] : nullptr, r[e.rs], tms34010::field_size(st, 1));
            break;
        // Constants.
        case op_addk_rd: r[e.rd] = add_flags(st, r[e.rd], e.k, 0); break;
        case op_subk_rd: r[e.rd] = sub_flags(st, r[e.rd], e.k, 0); break;
        case op_movk_rd: r[e.rd] = e.k; break;
        case op_sll_k_rd: r[e.rd] = shift_left_logical(st, r[e.rd], e.k); break;
        case op_srl_k_rd: r[e.rd] = shift_right_logical(st, r[e.rd], e.k); break;
        case op_sra_k_rd: r[e.rd] = shift_right_arithmetic(st, r[e.rd], e.k); break;
        // Jumps within the page; one leaving it ends the loop at the next fetch.
        case op_jr_short:
            if (condition_true(st, e.k)) {
                icount -= 1;
                const uint32_t branch = page_start + (at - 1) * 16;
                at += uint32_t(int32_t(int8_t(op)));
                const uint32_t target = page_start + at * 16;
                // jump_to's watch for idle loops, on the locals.
                if (target > branch) {
                    ++effects_;
                } else if (idle_.length != 0 || branch != idle_.branch || target != idle_.head) {
                    hand_back();
                    backward_jump(branch, target);
                    take_back();
                }
            }
            break;
        case op_dsj:
            if (at >= direct_page_words) goto handler;
            {
                const uint32_t disp = sign_extend_16(code[at++]);
                if (--r[e.rd] != 0) {
                    at += disp;
                    icount -= 1;
                }
            }
            break;
        case op_dsjs:
            if (--r[e.rd] != 0) at += uint32_t(int32_t(int8_t(e.k)));
            else icount -= 1;
            break;
        // Moves of 16- and 32-bit fields in direct pages.
        case op_move_abs_rd: {
            if (at + 1 >= direct_page_words) goto handler;
            const uint32_t address = code[at] | (uint32_t(code[at + 1]) << 16);
            const int size = tms34010::field_size(st, e.k);
            const uint16_t* source = direct_source(address, size);
            if (!source) goto handler;
            at += 2;
            const uint32_t value = extend_field(st, e.k, read_direct(source, size, icount));
            r[e.rd] = value;
            set_nz_clear_v(st, value);
            break;
        }
        case op_move_irsp_rd: {
            const int size = tms34010::field_size(st, e.k);
            const uint32_t address = r[e.rs];
            const uint16_t* source = direct_source(address, size);
            if (!source) goto handler;
            r[e.rs] = address + uint32_t(size);
            const uint32_t value = extend_field(st, e.k, read_direct(source, size, icount));
            r[e.rd] = value;
            set_nz_clear_v(st, value);
            break;
        }
        case op_move_rs_irdp: {
            const int size = tms34010::field_size(st, e.k);
            const uint32_t address = r[e.rd];
            uint16_t* target = direct_target(address, size);
            if (!target) goto handler;
            const uint32_t value = r[e.rs];
            r[e.rd] = address + uint32_t(size);
            write_direct(target, address, size, value, icount);
            break;
        }
        case op_move_irsp_irdp: {
            const int size = tms34010::field_size(st, e.k);
            const uint32_t from = r[e.rs];
            // *Rn+,*Rn+ writes where the first increment left Rn.
            const uint32_t to = e.rs == e.rd ? from + uint32_t(size) : r[e.rd];
            const uint16_t* source = direct_source(from, size);
            uint16_t* target = direct_target(to, size);
            if (!source || !target) goto handler;
            r[e.rs] = from + uint32_t(size);
            const uint32_t value = read_direct(source, size, icount);
            r[e.rd] = to + uint32_t(size);
            write_direct(target, to, size, value, icount);
            break;
        }
        default:
        handler:
            hand_back();
            e.handler(*this, op);
            // The handler may have moved the PC anywhere, asked for an interrupt check, or
            // (through the bus) cut the slice.
            if (irq_check_ || regs_.pc - page_start >= page_bits || (regs_.pc & 15) != 0) return;
            at = (regs_.pc - page_start) >> 4;
            take_back();
            break;
        }
    } while (icount > 0 && at < direct_page_words);
    hand_back();
}
