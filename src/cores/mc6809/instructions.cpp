// MC6809E execution loop, interrupts, and the operations too long or too rare to be inline in
// ops.h (stack transfers, TFR/EXG, RTI, SWI, CWAI, SYNC, DAA, MUL, undefined opcodes).
#include "cores/mc6809/decode.h"

#include <algorithm>
#include <iterator>

#include "emu/diagnostics.h"

using namespace cc_bits;

mc6809e_device::mc6809e_device(std::string tag, uint32_t clock)
    : cpu_device(std::move(tag), clock), postbytes_(mc6809_postbytes) {
    set_icount(&down_counter_);
}

bool mc6809e_device::set_direct_window(uint16_t start, uint32_t size, const uint8_t* bytes, uint8_t* writable,
                                       dirty_blocks* dirty) {
    const uint32_t first = start >> direct_page_shift;
    const uint32_t pages = size >> direct_page_shift;
    if (!bytes || start % direct_page_bytes != 0 || size % direct_page_bytes != 0 || pages == 0 ||
        first + pages > direct_page_count)
        return false;
    const bool tracked = writable && dirty && dirty->block_count() * state_block_bytes >= size;
    pages_moved_ = true;
    if (read_pages_[first] != bytes) {  // other code: watch every loop again
        restless_heads_.fill(0);
        last_restless_ = no_head;
    }
    for (uint32_t page = 0; page < pages; ++page) {
        const size_t offset = size_t(page) << direct_page_shift;
        read_pages_[first + page] = bytes + offset;
        write_pages_[first + page] = writable ? writable + offset : nullptr;
        write_marks_[first + page] = tracked ? dirty->marks() + offset / state_block_bytes : &scratch_mark_;
    }
    return true;
}

// Off the direct pages: a port or unmapped space, whose reads may act (a latch read
// acknowledges its interrupt) or change without this processor writing.
uint8_t mc6809e_device::read_bus(uint16_t address) {
    loop_.pure = false;
    return uint8_t(bus_->read(address));
}

void mc6809e_device::visit_state(state_io& io) {
    cpu_device::visit_state(io);
    io.section("mc6809");
    io.item(regs_.pc);
    io.item(regs_.x);
    io.item(regs_.y);
    io.item(regs_.u);
    io.item(regs_.s);
    io.item(regs_.a);
    io.item(regs_.b);
    io.item(regs_.dp);
    io.item(regs_.cc);
    io.item(opcode_);
    io.item(irq_);
    io.item(firq_);
    io.item(nmi_level_);
    io.item(nmi_latched_);
    io.item(nmi_armed_);
    io.ranged(wait_, wait_state::none, wait_state::sync);
    if (io.loading()) update_pending();
}

// Reset masks both FIRQ and IRQ, clears the direct page and fetches PC from 0xFFFE. NMI stays
// disarmed until the program first loads S, so it cannot fire before a stack exists.
void mc6809e_device::device_reset() {
    regs_.dp = 0;
    regs_.cc = f | i;
    wait_ = wait_state::none;
    nmi_armed_ = false;
    nmi_latched_ = false;
    update_pending();
    if (bus_) {
        run r = started();
        const uint16_t start = read16(r, 0xFFFE);
        leave(r);
        regs_.pc = start;
    }
}

// Page 0's opcodes each compiled in place with their handler and cycle count, taken from the
// constant opcode map: no call and no table load per instruction.
template <uint8_t opcode, bool direct>
MC6809_ALWAYS_INLINE void mc6809e_device::execute(run& r) {
    constexpr opcode_entry entry = decode_map.ops[0][opcode];
    r.icount -= int32_t(entry.cycles);
    if constexpr (direct && !decode_map.info[0][opcode].mnemonic) opcode_ = opcode;  // see note_opcode
    if constexpr (direct) entry.handler_direct(*this, r);
    else entry.handler(*this, r);
}

// In the code window each opcode's code knows its opcode, so opcode_ is written only as the
// code leaves for the head of the loop, where the device may be looked at; an undefined
// opcode writes it before its report (execute), a prefix writes its second byte (dispatch).
template <uint8_t opcode>
MC6809_ALWAYS_INLINE void mc6809e_device::note_opcode() {
    if constexpr (decode_map.info[0][opcode].mnemonic != nullptr) opcode_ = opcode;
}

// Page 0's opcodes by their two hex digits, for the switch and the labels below.
#define MC6809_ROW(each, high)                                                                           \
    each(high, 0) each(high, 1) each(high, 2) each(high, 3) each(high, 4) each(high, 5) each(high, 6)    \
    each(high, 7) each(high, 8) each(high, 9) each(high, A) each(high, B) each(high, C) each(high, D)     \
    each(high, E) each(high, F)
#define MC6809_OPCODES(each)                                                                             \
    MC6809_ROW(each, 0) MC6809_ROW(each, 1) MC6809_ROW(each, 2) MC6809_ROW(each, 3) MC6809_ROW(each, 4)  \
    MC6809_ROW(each, 5) MC6809_ROW(each, 6) MC6809_ROW(each, 7) MC6809_ROW(each, 8) MC6809_ROW(each, 9)  \
    MC6809_ROW(each, A) MC6809_ROW(each, B) MC6809_ROW(each, C) MC6809_ROW(each, D) MC6809_ROW(each, E)  \
    MC6809_ROW(each, F)

// PC left the code window (a jump, the page's end, a possible bank switch): the window of
// the page it is in now, if that is a direct page. It ends where an instruction (5 bytes at
// most) starting before it still ends in the page and PC after it has not wrapped round to
// 0, both true of every page's first code_window_bytes. False, and no window, if PC is not in
// one.
bool mc6809e_device::find_code(run& r) {
    // The last PC in the top page's window, plus the longest instruction, is at most 0xFFFF.
    static_assert(0x10000 - direct_page_bytes + run::code_window_bytes - 1 + 5 <= 0xFFFF);
    const uint32_t start = r.pc & ~(direct_page_bytes - 1);
    const uint32_t end = start + run::code_window_bytes;
    const uint8_t* page = read_pages_[r.pc >> direct_page_shift];
    pages_moved_ = false;
    r.code_end = 0;
    if (!page || r.pc >= end) return false;
    r.code_end = end;
    r.code_base = reinterpret_cast<uintptr_t>(page) - start;
    return true;
}

namespace {
// Opcodes after which PC may lie anywhere: jumps, branches, calls and returns, EXG/TFR and
// PULS/PULU (which may load PC), SWI, and the prefixes (long branches, SWI2, SWI3). The others
// move PC on past their own bytes only, which cannot take it below the code window.
constexpr bool may_jump(uint8_t opcode) {
    switch (opcode) {
        case 0x0E: case 0x6E: case 0x7E:             // JMP
        case 0x10: case 0x11:                         // prefixes
        case 0x16: case 0x17:                         // LBRA, LBSR
        case 0x1E: case 0x1F:                         // EXG, TFR
        case 0x35: case 0x37:                         // PULS, PULU
        case 0x39: case 0x3B: case 0x3F:             // RTS, RTI, SWI
        case 0x8D: case 0x9D: case 0xAD: case 0xBD:  // BSR, JSR
            return true;
        default:
            return opcode >= 0x20 && opcode <= 0x2F;  // short branches
    }
}

// After a jump, PC in [code_end - code_window_bytes, code_end). No PC is below a closed
// window's end (0), whose start is never looked at.
template <bool straight>
MC6809_ALWAYS_INLINE bool in_window(const mc6809_run& r) {
    if constexpr (straight) return r.pc < r.code_end;
    else return r.pc < r.code_end && r.pc >= r.code_end - mc6809_run::code_window_bytes;
}
}  // namespace

// One instruction, its bytes fetched through read8 (PC outside the direct pages).
#define MC6809_CASE(high, low) \
    case 0x##high##low: execute<0x##high##low, false>(r); break;
MC6809_ALWAYS_INLINE void mc6809e_device::step_on_bus(run& r) {
    const uint8_t opcode = fetch8(r);
    opcode_ = opcode;
    ++instructions_done_;
    switch (opcode) { MC6809_OPCODES(MC6809_CASE) }
}
#undef MC6809_CASE

// Threaded dispatch in the code window: each opcode's code ends by fetching the next
// instruction and jumping straight to its code, through a table of label addresses (a GNU
// extension). Only at the end of the slice, or when PC may have left the window, does it go
// back to the head of the loop. The table is copied into the device on the first run.
void mc6809e_device::execute_run() {
    loop_.pure = false;  // a loop seen in an earlier slice proves nothing about this one
    run r = started();
    // Slices are short (timers and the other processors end them every few dozen
    // instructions): the code window of the last slice is taken up again, unless a page moved
    // or an input needs a look since.
    r.code_end = kept_code_end_;
    r.code_base = kept_code_base_;
    uint8_t opcode;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
    if (pages_moved_ | attention_) [[unlikely]] {
        r.code_end = 0;
        // The first run always comes here (no page is mapped before it, pages_moved_ starts
        // set): the label table is copied then, not looked at in every slice.
        if (!in_window_code_[0]) {
#define MC6809_LABEL(high, low) &&op_##high##low,
            static const void* const labels[256] = {MC6809_OPCODES(MC6809_LABEL)};
#undef MC6809_LABEL
            std::copy(std::begin(labels), std::end(labels), in_window_code_.begin());
        }
    }
#define MC6809_DISPATCH                   \
    do {                                  \
        opcode = fetch8<true>(r);         \
        ++instructions_done_;             \
        goto* in_window_code_[opcode];    \
    } while (false)

head:
    if (r.icount <= 0) goto done;
    if (in_window<false>(r)) MC6809_DISPATCH;
outside: {
    // Out of the code window, or it was closed: after a bus access or a CWAI/SYNC, which may
    // have raised an interrupt or started a wait. While those need a look at every
    // instruction boundary, the window stays closed.
    if (attention_) {
        if (irq_ || firq_ || nmi_latched_) {
            run copy = r;
            service_interrupts(copy);
            r = copy;
        }
        if (wait_ != wait_state::none) {
            r.icount = 0;  // CWAI or SYNC: the rest of the slice passes waiting
            goto done;
        }
    }
    run copy = r;
    const bool found = find_code(copy);
    r = copy;
    if (attention_) r.code_end = 0;
    if (!found) {
        step_on_bus(r);
        goto head;
    }
    MC6809_DISPATCH;
}

#define MC6809_LABELLED_CODE(high, low)                                   \
    op_##high##low:                                                       \
        execute<0x##high##low, true>(r);                                  \
        if (r.icount <= 0) {                                              \
            note_opcode<0x##high##low>();                                 \
            goto done;                                                    \
        }                                                                 \
        if (!in_window<!may_jump(0x##high##low)>(r)) {                    \
            note_opcode<0x##high##low>();                                 \
            goto outside;                                                 \
        }                                                                 \
        MC6809_DISPATCH;
    MC6809_OPCODES(MC6809_LABELLED_CODE)
#undef MC6809_LABELLED_CODE
#undef MC6809_DISPATCH
#pragma GCC diagnostic pop

done:
    leave(r);
    kept_code_end_ = r.code_end;
    kept_code_base_ = r.code_base;
}

#undef MC6809_OPCODES
#undef MC6809_ROW

// The prefixes: the second byte through the table of its page (the counter counts the
// instruction once).
void mc6809e_device::dispatch(run& r, int page) {
    opcode_ = fetch8(r);
    const opcode_entry& entry = decode_map.ops[size_t(page)][opcode_];
    r.icount -= int32_t(entry.cycles);
    entry.handler(*this, r);
}

void mc6809e_device::execute_set_input(int line, int state) {
    bool level = state != 0;
    switch (line) {
        case irq_line: irq_ = level; break;
        case firq_line: firq_ = level; break;
        case nmi_line:
            if (level && !nmi_level_ && nmi_armed_) nmi_latched_ = true;
            nmi_level_ = level;
            break;
        default: return;
    }
    update_pending();
}

// ---- interrupts -------------------------------------------------------------------------

void mc6809e_device::update_pending() {
    attention_ = irq_ || firq_ || nmi_latched_ || wait_ != wait_state::none;
}

void mc6809e_device::push_entire_state(run& r) {
    push16(r, regs_.s, r.pc);
    push16(r, regs_.s, regs_.u);
    push16(r, regs_.s, regs_.y);
    push16(r, regs_.s, regs_.x);
    push8(r, regs_.s, regs_.dp);
    push8(r, regs_.s, regs_.b);
    push8(r, regs_.s, regs_.a);
    push8(r, regs_.s, regs_.cc);
}

// Priority NMI, FIRQ, IRQ. NMI and IRQ stack the entire state (E set, 19 cycles); FIRQ stacks
// only PC and CC (E clear, 10 cycles). After CWAI the entire state is already on the stack
// with E set, so nothing more is pushed, whichever interrupt ends the wait.
void mc6809e_device::enter_interrupt(run& r, uint8_t mask_bits, uint16_t vector, int line) {
    bool entire = line != firq_line;
    if (wait_ != wait_state::cwai) {
        if (entire) {
            regs_.cc |= e;
            push_entire_state(r);
            r.icount -= 19;
        } else {
            regs_.cc &= uint8_t(~e);
            push16(r, regs_.s, r.pc);
            push8(r, regs_.s, regs_.cc);
            r.icount -= 10;
        }
    }
    wait_ = wait_state::none;
    regs_.cc |= mask_bits;
    leave(r);
    take_interrupt(line);  // the vectors are fixed; this releases a line held until taken
    resume_after_bus(r);
    r.pc = read16(r, vector);
}

void mc6809e_device::service_interrupts(run& r) {
    if (nmi_latched_) {
        nmi_latched_ = false;
        enter_interrupt(r, f | i, 0xFFFC, nmi_line);
    } else if (firq_ && !(regs_.cc & f)) {
        enter_interrupt(r, f | i, 0xFFF6, firq_line);
    } else if (irq_ && !(regs_.cc & i)) {
        enter_interrupt(r, i, 0xFFF8, irq_line);
    } else if (wait_ == wait_state::sync && (irq_ || firq_)) {
        wait_ = wait_state::none;  // a masked interrupt ends SYNC without being taken
    }
    update_pending();
}

// ---- indexed addressing ------------------------------------------------------------------

// Post-byte bit 7 set: bits 0-3 choose the form and bit 4 adds one level of indirection. Extra
// cycles are those of the data sheet's indexed table (indirection adds 3; [n16] costs 5 in all).
uint16_t mc6809e_device::address_indexed_long(run& r, uint8_t postbyte, uint16_t& reg) {
    bool indirect = postbyte & 0x10;
    bool documented = true;
    uint16_t ea;
    int extra;
    switch (postbyte & 0x0F) {
        case 0x0: ea = reg; reg += 1; extra = 2; documented = !indirect; break;  // no [,R+]
        case 0x1: ea = reg; reg += 2; extra = 3; break;
        case 0x2: reg -= 1; ea = reg; extra = 2; documented = !indirect; break;  // no [,-R]
        case 0x3: reg -= 2; ea = reg; extra = 3; break;
        case 0x4: ea = reg; extra = 0; break;
        case 0x5: ea = uint16_t(reg + int8_t(regs_.b)); extra = 1; break;
        case 0x6: ea = uint16_t(reg + int8_t(regs_.a)); extra = 1; break;
        case 0x8: ea = uint16_t(reg + int8_t(fetch8(r))); extra = 1; break;
        case 0x9: ea = uint16_t(reg + fetch16(r)); extra = 4; break;
        case 0xB: ea = uint16_t(reg + regs_.d()); extra = 4; break;
        case 0xC: {
            int8_t offset = int8_t(fetch8(r));
            ea = uint16_t(r.pc + offset);
            extra = 1;
            break;
        }
        case 0xD: {
            uint16_t offset = fetch16(r);
            ea = uint16_t(r.pc + offset);
            extra = 5;
            break;
        }
        case 0xF:  // [n16]; documented only with indirection
            ea = fetch16(r);
            extra = 2;
            documented = indirect;
            break;
        default:  // 0x7, 0xA, 0xE: the register itself
            ea = reg;
            extra = 0;
            documented = false;
            break;
    }
    if (!documented && !bad_postbyte_logged_) [[unlikely]] {
        bad_postbyte_logged_ = true;
        diag_write(string_format("%s: undefined indexed post-byte %02X at %04X", name_.c_str(), postbyte,
                                 unsigned(r.pc)));
    }
    if (indirect) {
        ea = read16(r, ea);
        extra += 3;
    }
    r.icount -= extra;
    return ea;
}

// ---- prefixes and undefined opcodes -----------------------------------------------------

void mc6809e_device::page1(run& r, uint16_t) { dispatch(r, 1); }
void mc6809e_device::page2(run& r, uint16_t) { dispatch(r, 2); }

// The data sheet leaves undefined opcodes open; here they do nothing beyond the bytes already
// fetched (1, or 2 after a prefix) and 2 cycles, and each is reported once.
void mc6809e_device::log_undefined(const run& r, int page) {
    bool& logged = undefined_logged_[size_t(page * 256 + opcode_)];
    if (logged) return;
    logged = true;
    static const char* const prefixes[3] = {"", "10 ", "11 "};
    unsigned at = uint16_t(r.pc - (page ? 2 : 1));
    diag_write(string_format("%s: undefined opcode %s%02X at %04X executed as NOP", name_.c_str(),
                             prefixes[page], opcode_, at));
}

// ---- flow of control --------------------------------------------------------------------

// RTI pulls CC first; E tells whether the rest of the entire state follows (9 more cycles).
void mc6809e_device::rti(run& r, uint16_t) {
    regs_.cc = pull8(r, regs_.s);
    if (regs_.cc & e) {
        regs_.a = pull8(r, regs_.s);
        regs_.b = pull8(r, regs_.s);
        regs_.dp = pull8(r, regs_.s);
        regs_.x = pull16(r, regs_.s);
        regs_.y = pull16(r, regs_.s);
        regs_.u = pull16(r, regs_.s);
        r.icount -= 9;
    }
    r.pc = pull16(r, regs_.s);
}

// CWAI clears the given CC bits, stacks the entire state at once and waits; the interrupt
// that ends the wait only fetches its vector.
void mc6809e_device::cwai_i(run& r, uint16_t ea) {
    regs_.cc &= read8(r, ea);
    regs_.cc |= e;
    push_entire_state(r);
    wait_ = wait_state::cwai;
    update_pending();
    r.code_end = 0;  // the loop looks at the wait before the next instruction
}

// SYNC waits for any interrupt line; service_interrupts decides whether it is taken or ignored.
void mc6809e_device::sync(run& r, uint16_t) {
    wait_ = wait_state::sync;
    update_pending();
    r.code_end = 0;  // the loop looks at the wait before the next instruction
}

void mc6809e_device::swi(run& r, uint16_t) {
    regs_.cc |= e;
    push_entire_state(r);
    regs_.cc |= f | i;
    r.pc = read16(r, 0xFFFA);
}

// SWI2 and SWI3 leave the interrupt masks alone.
void mc6809e_device::swi2(run& r, uint16_t) {
    regs_.cc |= e;
    push_entire_state(r);
    r.pc = read16(r, 0xFFF4);
}

void mc6809e_device::swi3(run& r, uint16_t) {
    regs_.cc |= e;
    push_entire_state(r);
    r.pc = read16(r, 0xFFF2);
}

// ---- miscellaneous ----------------------------------------------------------------------

void mc6809e_device::daa(run&, uint16_t) { mc6809_alu::daa(regs_); }
void mc6809e_device::mul(run&, uint16_t) { mc6809_alu::mul(regs_); }

// TFR/EXG register codes: 0 D, 1 X, 2 Y, 3 U, 4 S, 5 PC, 8 A, 9 B, 10 CC, 11 DP. The data sheet
// only documents transfers between registers of one size. Mixing sizes, the chip reads an
// 8-bit register as 0xFF in the high byte, and an 8-bit destination takes the low byte; the
// other codes read as 0xFFFF and cannot be written.
uint16_t mc6809e_device::register_value(const run& r, uint8_t code) const {
    switch (code) {
        case 0x0: return regs_.d();
        case 0x1: return regs_.x;
        case 0x2: return regs_.y;
        case 0x3: return regs_.u;
        case 0x4: return regs_.s;
        case 0x5: return r.pc;
        case 0x8: return uint16_t(0xFF00 | regs_.a);
        case 0x9: return uint16_t(0xFF00 | regs_.b);
        case 0xA: return uint16_t(0xFF00 | regs_.cc);
        case 0xB: return uint16_t(0xFF00 | regs_.dp);
        default: return 0xFFFF;
    }
}

void mc6809e_device::set_register(run& r, uint8_t code, uint16_t value) {
    switch (code) {
        case 0x0: regs_.set_d(value); break;
        case 0x1: regs_.x = value; break;
        case 0x2: regs_.y = value; break;
        case 0x3: regs_.u = value; break;
        case 0x4:
            regs_.s = value;
            nmi_armed_ = true;
            break;
        case 0x5: r.pc = value; break;
        case 0x8: regs_.a = uint8_t(value); break;
        case 0x9: regs_.b = uint8_t(value); break;
        case 0xA: regs_.cc = uint8_t(value); break;
        case 0xB: regs_.dp = uint8_t(value); break;
        default: break;
    }
}

void mc6809e_device::exg_r(run& r, uint16_t ea) {
    uint8_t postbyte = read8(r, ea);
    uint8_t first = postbyte >> 4;
    uint8_t second = postbyte & 0x0F;
    uint16_t first_value = register_value(r, first);
    uint16_t second_value = register_value(r, second);
    set_register(r, first, second_value);
    set_register(r, second, first_value);
}

void mc6809e_device::tfr_r(run& r, uint16_t ea) {
    uint8_t postbyte = read8(r, ea);
    set_register(r, postbyte & 0x0F, register_value(r, postbyte >> 4));
}

// Post-byte bits, PC first when pushing: 0x80 PC, 0x40 the other stack pointer, 0x20 Y,
// 0x10 X, 0x08 DP, 0x04 B, 0x02 A, 0x01 CC. One cycle per byte moved.
void mc6809e_device::push_registers(run& r, uint16_t& sp, uint16_t& other_sp, uint8_t list) {
    if (list & 0x80) { push16(r, sp, r.pc); r.icount -= 2; }
    if (list & 0x40) { push16(r, sp, other_sp); r.icount -= 2; }
    if (list & 0x20) { push16(r, sp, regs_.y); r.icount -= 2; }
    if (list & 0x10) { push16(r, sp, regs_.x); r.icount -= 2; }
    if (list & 0x08) { push8(r, sp, regs_.dp); r.icount -= 1; }
    if (list & 0x04) { push8(r, sp, regs_.b); r.icount -= 1; }
    if (list & 0x02) { push8(r, sp, regs_.a); r.icount -= 1; }
    if (list & 0x01) { push8(r, sp, regs_.cc); r.icount -= 1; }
}

void mc6809e_device::pull_registers(run& r, uint16_t& sp, uint16_t& other_sp, uint8_t list) {
    if (list & 0x01) { regs_.cc = pull8(r, sp); r.icount -= 1; }
    if (list & 0x02) { regs_.a = pull8(r, sp); r.icount -= 1; }
    if (list & 0x04) { regs_.b = pull8(r, sp); r.icount -= 1; }
    if (list & 0x08) { regs_.dp = pull8(r, sp); r.icount -= 1; }
    if (list & 0x10) { regs_.x = pull16(r, sp); r.icount -= 2; }
    if (list & 0x20) { regs_.y = pull16(r, sp); r.icount -= 2; }
    if (list & 0x40) {
        other_sp = pull16(r, sp);
        if (&other_sp == &regs_.s) nmi_armed_ = true;
        r.icount -= 2;
    }
    if (list & 0x80) { r.pc = pull16(r, sp); r.icount -= 2; }
}

void mc6809e_device::pshs_l(run& r, uint16_t ea) { push_registers(r, regs_.s, regs_.u, read8(r, ea)); }
void mc6809e_device::puls_l(run& r, uint16_t ea) { pull_registers(r, regs_.s, regs_.u, read8(r, ea)); }
void mc6809e_device::pshu_l(run& r, uint16_t ea) { push_registers(r, regs_.u, regs_.s, read8(r, ea)); }
void mc6809e_device::pulu_l(run& r, uint16_t ea) { pull_registers(r, regs_.u, regs_.s, read8(r, ea)); }
