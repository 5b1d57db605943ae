// The run loop. While the PC stays in a direct page, opcodes are read straight from it (so code
// written by the program is seen at once) and the PC, the cycle count, ST and the instruction
// count live in locals. The commonest instructions run inline on the operands the decode table
// took apart; every other instruction, and every inline form meeting a case it does not take
// (a field that is not 16 or 32 bits, aligned and in a direct page; a word off the page), goes
// through its handler with the state handed back to the device first.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "cores/tms34010/alu.h"
#include "cores/tms34010/memory.h"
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
    run_slice();
}

void tms34010_device::step() {
    const uint16_t op = fetch();
    const tms34010_decode_entry& entry = decode_->entry[op];
    icount_ -= entry.cycles;
    ++instructions_done_;
    entry.handler(*this, op);
}

// Without cross-jumping, so that every form keeps its own fetch and dispatch instead of the
// compiler folding them back into one shared jump (one more branch an instruction, and one
// indirect jump the host predicts for all of them).
[[gnu::optimize("no-crossjumping")]] void tms34010_device::run_slice(bool fill_forms_only) {
    // Threaded dispatch: each form ends by fetching and jumping to the next, through a table
    // of label addresses (a GNU extension) indexed by the handler's number.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
    if (fill_forms_only) [[unlikely]] {
        static_assert(op_form_count <= std::size(decltype(run_forms_){}));
        static const void* const forms[op_form_count] = {
#define TMS34010_INLINE_FORM(name) &&form_##name,
#define TMS34010_HANDLER_CALL(name) &&call_handler,
            TMS34010_INLINE_HANDLERS(TMS34010_INLINE_FORM) TMS34010_OTHER_HANDLERS(TMS34010_HANDLER_CALL)
            &&form_jr_short_back,
#undef TMS34010_INLINE_FORM
#undef TMS34010_HANDLER_CALL
        };
        std::copy(std::begin(forms), std::end(forms), run_forms_);
        return;
    }
    constexpr uint32_t page_bits = 1u << direct_page_shift;
next_run:
    // Until the slice is spent: the interrupt check due, then a run in the direct page holding
    // the PC, or one instruction through the bus (or from between words).
    if (icount_ <= 0) return;
    if (irq_check_) [[unlikely]] check_interrupts();
    const uint16_t* const code = read_pages_[regs_.pc >> direct_page_shift];
    if (!code || (regs_.pc & 15) != 0) [[unlikely]] {
        step();
        goto next_run;
    }
    const tms34010_run_entry* const table = decode_->run;
    auto& r = regs_.r;
    const uint32_t page_start = regs_.pc & ~(page_bits - 1);
    // The next word's index in the page; a jump off the page leaves it out of range, and
    // the PC is still page_start + 16 * at modulo 2^32.
    size_t at = (regs_.pc - page_start) >> 4;
    // The cycles left, less those held back beyond the words left in the page, which wait in
    // icount_ meanwhile: every inline form takes at least a cycle for each word it moves the
    // index on, so the count alone ends a run before a fetch past the page's end. Only a jump
    // forward breaks that, and holds back again.
    int32_t icount;
    const auto hold_back = [&] {
        // (The index is in the page here: the words left are its complement, plus one.)
        const ptrdiff_t words_left = ptrdiff_t(~at & (direct_page_words - 1)) + 1;
        icount = icount_ < words_left ? icount_ : int32_t(words_left);
        icount_ -= icount;
    };
    const auto clamp_to_page = [&] {
        if (ptrdiff_t(at) + icount > ptrdiff_t(direct_page_words)) [[unlikely]] {
            const int32_t words_left = int32_t(direct_page_words - at);
            icount_ += icount - words_left;
            icount = words_left;
        }
    };
    hold_back();
    uint32_t st = regs_.st;
    // Z's bit, held in a host register (hidden from the compiler's constant folding) for the
    // N and Z selections of the inline forms, instead of loaded as a constant in each.
    uint32_t z_flag = st_z;
    asm("" : "+r"(z_flag));
    // The instruction count less `at`: each fetch moves both by one, so only the forms moving
    // `at` further (immediate words, jumps) touch this.
    uint64_t executed_less_at = instructions_done_ - at;
    const auto advance = [&](ptrdiff_t words) {
        at += words;
        executed_less_at -= words;
    };
    const auto hand_back = [&] {
        regs_.pc = page_start + uint32_t(at * 16);
        icount_ += icount;
        regs_.st = st;
        instructions_done_ = executed_less_at + at;
    };
    // The move fields, read again only when ST's field bits have changed (or, as a change of
    // the mode makes it so, there are none).
    const auto fields_source = [&] { return st & 0xFFF; };
    const auto check_fields = [&] {
        if (fields_source() == run_fields_from_) return;
        run_fields_from_ = fields_source();
        run_multiply_size_ = tms34010::field_size(st, 1);
        for (int f = 0; f < 2; ++f) {
            const int size = tms34010::field_size(st, f);
            run_fields_[f] = {!shiftreg_mode_ && (size == 16 || size == 32) ? size : 0,
                              field_extends(st, f) ? ~0u : 0xFFFFu};
        }
    };
    // The short jump closing the loop that idle-loop detection found busy, as the branch's
    // and the target's indices (branch << 16 | target) once a jump has seen it; none again
    // after a handler, which may have changed what is watched.
    constexpr size_t no_loop = ~size_t(0);
    size_t busy_loop = no_loop;
    const auto take_back = [&] {
        busy_loop = no_loop;
        hold_back();
        st = regs_.st;
        executed_less_at = instructions_done_ - at;
        check_fields();
    };
    // A short jump taken that its form does not pass over, from the word at `branch_at` to
    // `at`, with the addresses worked out as jump_to sees them: false when it left the page.
    const auto note_short_jump = [&](size_t branch_at) __attribute__((always_inline)) {
        const uint32_t branch = page_start + uint32_t(branch_at * 16);
        const uint32_t target = page_start + uint32_t(at * 16);
        if (note_jump(branch, target)) {
            hand_back();
            backward_jump(branch, target);
            take_back();
        }
        if (at >= direct_page_words) return false;
        if (!note_jump(branch, target)) busy_loop = branch_at << 16 | at;
        return true;
    };
    // An immediate long or absolute address at `index`, low word first (both words in the
    // page): the host's own order, so one load.
    static_assert(std::endian::native == std::endian::little);
    const auto long_at = [&](size_t index) {
        uint32_t value;
        std::memcpy(&value, code + index, sizeof value);
        return value;
    };
    // Into a device's registers (a blitter's parameters, say) an inline move writes through
    // the bus, which may act on anything, so the loop resumes as after a handler.
    bool through_bus = false;
    const auto write_through_bus = [&](uint32_t address, int size, uint32_t value) {
        hand_back();
        write_field(address, size, value);
        through_bus = true;
    };
    check_fields();

    // The entry of the instruction running (its opcode is its index in the table).
    const tms34010_run_entry* e;
#define NEXT_INSTRUCTION                   \
    do {                                   \
        if (icount <= 0) goto count_out;   \
        e = &table[code[at++]];            \
        icount -= e->cycles;               \
        goto* run_forms_[e->id];           \
    } while (false)
// After a jump: the index may have left the page, or moved on further than the cycles taken.
#define NEXT_AFTER_JUMP                               \
    do {                                              \
        if (at >= direct_page_words) goto leave;      \
        clamp_to_page();                              \
        NEXT_INSTRUCTION;                             \
    } while (false)

    // The first instruction runs whatever the count: taking an interrupt may just have used up
    // the slice, and the interrupt's first instruction still runs in it.
    e = &table[code[at++]];
    icount -= e->cycles;
    goto* run_forms_[e->id];

    // Register to register.
    form_move_rs_rd: {
        const uint32_t value = r[e->rs];
        r[e->rd] = value;
        set_nz_clear_v(st, value, z_flag);
        NEXT_INSTRUCTION;
    }
    form_and_rs_rd: set_z(st, (r[e->rd] &= r[e->rs]) == 0); NEXT_INSTRUCTION;
    form_or_rs_rd: set_z(st, (r[e->rd] |= r[e->rs]) == 0); NEXT_INSTRUCTION;
    form_xor_rs_rd: set_z(st, (r[e->rd] ^= r[e->rs]) == 0); NEXT_INSTRUCTION;
    form_add_rs_rd: r[e->rd] = add_flags(st, r[e->rd], r[e->rs], 0, z_flag); NEXT_INSTRUCTION;
    form_sub_rs_rd: r[e->rd] = sub_flags(st, r[e->rd], r[e->rs], 0, z_flag); NEXT_INSTRUCTION;
    form_cmp_rs_rd: sub_flags(st, r[e->rd], r[e->rs], 0, z_flag); NEXT_INSTRUCTION;
    form_mpys_rs_rd:
        multiply_signed(st, r[e->rd], e->k != tms34010_no_pair ? &r[e->k] : nullptr, r[e->rs],
                        run_multiply_size_, z_flag);
        NEXT_INSTRUCTION;

    // Constants.
    form_addk_rd: r[e->rd] = add_flags(st, r[e->rd], e->k, 0, z_flag); NEXT_INSTRUCTION;
    form_subk_rd: r[e->rd] = sub_flags(st, r[e->rd], e->k, 0, z_flag); NEXT_INSTRUCTION;
    form_movk_rd: r[e->rd] = e->k; NEXT_INSTRUCTION;
    form_sll_k_rd: r[e->rd] = shift_left_logical(st, r[e->rd], e->k); NEXT_INSTRUCTION;
    form_srl_k_rd: r[e->rd] = shift_right_logical(st, r[e->rd], e->k); NEXT_INSTRUCTION;
    form_sra_k_rd: r[e->rd] = shift_right_arithmetic(st, r[e->rd], e->k); NEXT_INSTRUCTION;

    // Jumps within the page; one leaving it ends the loop at the next fetch. JRcc's short form
    // comes in two, by the sign of its displacement (never 0).
    form_jr_short:
        if ((e->conditions() >> (st >> 28)) & 1) {
            icount -= 1;
            const size_t branch_at = at - 1;
            advance(int8_t(e->rs));
            // Forward within the page: past the branch without working out the addresses.
            if (at < direct_page_words) {
                note_forward_jump();
                clamp_to_page();
                NEXT_INSTRUCTION;
            }
            if (!note_short_jump(branch_at)) goto leave;
        }
        NEXT_INSTRUCTION;
    form_jr_short_back:
        if ((e->conditions() >> (st >> 28)) & 1) {
            icount -= 1;
            const size_t branch_at = at - 1;
            advance(int8_t(e->rs));
            // Back within the page (which leaves more words than cycles): the closing jump of
            // the loop found busy is passed over as note_jump would.
            if (at < direct_page_words && (branch_at << 16 | at) == busy_loop) NEXT_INSTRUCTION;
            if (!note_short_jump(branch_at)) goto leave;
        }
        NEXT_INSTRUCTION;
    form_dsj:
        if (at >= direct_page_words) goto call_handler;
        {
            const ptrdiff_t disp = int16_t(code[at]);
            advance(1);
            if (--r[e->rd] != 0) {
                advance(disp);
                icount -= 1;
                NEXT_AFTER_JUMP;
            }
        }
        NEXT_INSTRUCTION;
    form_dsjs:
        if (--r[e->rd] != 0) {
            advance(int8_t(e->k));
            NEXT_AFTER_JUMP;
        }
        icount -= 1;
        NEXT_INSTRUCTION;

    // Immediates, and moves of 16- and 32-bit fields in direct pages.
    form_movi_iw_rd: {
        if (at >= direct_page_words) goto call_handler;
        const uint32_t value = uint32_t(int32_t(int16_t(code[at])));
        advance(1);
        r[e->rd] = value;
        set_nz_clear_v(st, value, z_flag);
        NEXT_INSTRUCTION;
    }
    form_movi_il_rd: {
        if (at + 1 >= direct_page_words) goto call_handler;
        const uint32_t value = long_at(at);
        advance(2);
        r[e->rd] = value;
        set_nz_clear_v(st, value, z_flag);
        NEXT_INSTRUCTION;
    }
    // The moves run a copy of their code for each field size the loop takes (16 or 32), with
    // the size a constant in it: `move(size)` says whether it ran. Any other size goes to the
    // handler.
#define BY_FIELD_SIZE(size, move) ((size) == 16 ? move(16) : (size) == 32 && move(32))
    form_move_abs_rd: {
        if (at + 1 >= direct_page_words) goto call_handler;
        const move_field field = run_fields_[size_t(e->k)];
        const auto move = [&](int size) __attribute__((always_inline)) {
            const uint16_t* source = direct_source(long_at(at), size);
            if (!source) return false;
            advance(2);
            const uint32_t value = read_direct(source, size, field.keep, icount);
            r[e->rd] = value;
            set_nz_clear_v(st, value, z_flag);
            return true;
        };
        if (BY_FIELD_SIZE(field.size, move)) NEXT_INSTRUCTION;
        goto call_handler;
    }
    form_move_irsp_rd: {
        const move_field field = run_fields_[size_t(e->k)];
        const auto move = [&](int size) __attribute__((always_inline)) {
            const uint32_t address = r[e->rs];
            const uint16_t* source = direct_source(address, size);
            if (!source) return false;
            r[e->rs] = address + uint32_t(size);
            const uint32_t value = read_direct(source, size, field.keep, icount);
            r[e->rd] = value;
            set_nz_clear_v(st, value, z_flag);
            return true;
        };
        if (BY_FIELD_SIZE(field.size, move)) NEXT_INSTRUCTION;
        goto call_handler;
    }
    form_move_rs_irdp: {
        const auto move = [&](int size) __attribute__((always_inline)) {
            const uint32_t address = r[e->rd];
            uint16_t* target = direct_target(address, size);
            if (!target) return false;
            const uint32_t value = r[e->rs];
            r[e->rd] = address + uint32_t(size);
            write_direct(target, address, size, value, icount);
            return true;
        };
        if (BY_FIELD_SIZE(run_fields_[size_t(e->k)].size, move)) NEXT_INSTRUCTION;
        goto call_handler;
    }
    form_move_irsp_irdp: {
        through_bus = false;
        const auto move = [&](int size) __attribute__((always_inline)) {
            const uint32_t from = r[e->rs];
            // *Rn+,*Rn+ writes where the first increment left Rn.
            const uint32_t to = e->rs == e->rd ? from + uint32_t(size) : r[e->rd];
            const uint16_t* source = direct_source(from, size);
            if (!source) return false;
            r[e->rs] = from + uint32_t(size);
            const uint32_t value = read_direct(source, size, 0xFFFF, icount);
            r[e->rd] = to + uint32_t(size);
            if (uint16_t* target = direct_target(to, size)) {
                write_direct(target, to, size, value, icount);
                return true;
            }
            write_through_bus(to, size, value);
            return true;
        };
        if (!BY_FIELD_SIZE(run_fields_[size_t(e->k)].size, move)) goto call_handler;
        if (through_bus) goto resume;
        NEXT_INSTRUCTION;
    }
    form_move_rs_abs: {
        if (at + 1 >= direct_page_words) goto call_handler;
        through_bus = false;
        const auto move = [&](int size) __attribute__((always_inline)) {
            const uint32_t address = long_at(at);
            advance(2);
            // The register is in Rd's place.
            if (uint16_t* target = direct_target(address, size)) write_direct(target, address, size, r[e->rd], icount);
            else write_through_bus(address, size, r[e->rd]);
            return true;
        };
        if (!BY_FIELD_SIZE(run_fields_[size_t(e->k)].size, move)) goto call_handler;
        if (through_bus) goto resume;
        NEXT_INSTRUCTION;
    }
#undef BY_FIELD_SIZE

    // Calls and returns with the stack's long word aligned in a direct page. The index moves to
    // the target's word (its low four bits fall away), out of the page if it lies elsewhere.
    form_calla: {
        if (at + 1 >= direct_page_words) goto call_handler;
        const uint32_t sp = r[sp_index] - 32;
        uint16_t* stack = direct_target(sp, 32);
        if (!stack) goto call_handler;
        r[sp_index] = sp;
        const uint32_t back = page_start + uint32_t((at + 2) * 16);
        stack[0] = uint16_t(back);
        stack[1] = uint16_t(back >> 16);
        note_direct_write(sp, 2);
        advance(ptrdiff_t((long_at(at) - page_start) >> 4) - ptrdiff_t(at));
        NEXT_AFTER_JUMP;
    }
    form_rets: {
        const uint32_t sp = r[sp_index];
        const uint16_t* stack = direct_source(sp, 32);
        if (!stack) goto call_handler;
        r[sp_index] = sp + 32 + 16 * uint32_t(e->k);
        advance(ptrdiff_t(((stack[0] | uint32_t(stack[1]) << 16) - page_start) >> 4) - ptrdiff_t(at));
        NEXT_AFTER_JUMP;
    }

    call_handler: {
        hand_back();
        const uint16_t op = uint16_t(e - table);
        decode_->entry[op].handler(*this, op);
    }
    resume:
        // The handler may have moved the PC anywhere, asked for an interrupt check, or
        // (through the bus) cut the slice.
        // Past the page or between words: one mask over the PC's offset in the page.
        if (irq_check_ || ((regs_.pc - page_start) & (~(page_bits - 1) | 15)) != 0) goto next_run;
        at = (regs_.pc - page_start) >> 4;
        take_back();
        NEXT_INSTRUCTION;

count_out:
    // Out of cycles, or only of those not held back.
    if (icount + icount_ > 0 && at < direct_page_words) {
        icount_ += icount;
        hold_back();
        NEXT_INSTRUCTION;
    }
leave:
    hand_back();
    goto next_run;
#undef NEXT_INSTRUCTION
#undef NEXT_AFTER_JUMP
#pragma GCC diagnostic pop
}
