// MC6809E instruction handlers and the execution loop.
//
// Handler names are the mnemonic plus an operand suffix where the operand is not a register:
//   _m  memory operand at the effective address (direct, indexed or extended)
//   _i  immediate byte at the effective address (ANDCC, ORCC, CWAI)
//   _r  TFR/EXG register-pair post-byte
//   _l  PSH/PUL register-list post-byte
// Every handler receives the effective address its table entry's address form computed; for
// immediate operands that is the address of the operand bytes inside the instruction.
#include "cores/mc6809/mc6809.h"

#include "emu/diagnostics.h"

using namespace cc_bits;

mc6809e_device::mc6809e_device(std::string tag, uint32_t clock) : cpu_device(std::move(tag), clock) {
    set_icount(&down_counter_);
    tables_ = &tables();
}

void mc6809e_device::device_start() { tables_ = &tables(); }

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
    if (bus_) regs_.pc = read16(0xFFFE);
}

void mc6809e_device::execute_run() {
    while (down_counter_ > 0) {
        if (lines_pending_) [[unlikely]]
            service_interrupts();
        if (wait_ != wait_state::none) [[unlikely]] {
            down_counter_ = 0;  // CWAI or SYNC: the rest of the slice passes waiting
            break;
        }
        opcode_ = fetch8();
        ++instructions_done_;
        const opcode_entry& entry = tables_->ops[0][opcode_];
        down_counter_ -= entry.cycles;
        (this->*entry.exec)((this->*entry.address)());
    }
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

void mc6809e_device::update_pending() { lines_pending_ = irq_ || firq_ || nmi_latched_; }

void mc6809e_device::push_entire_state() {
    push16(regs_.s, regs_.pc);
    push16(regs_.s, regs_.u);
    push16(regs_.s, regs_.y);
    push16(regs_.s, regs_.x);
    push8(regs_.s, regs_.dp);
    push8(regs_.s, regs_.b);
    push8(regs_.s, regs_.a);
    push8(regs_.s, regs_.cc);
}

// Priority NMI, FIRQ, IRQ. NMI and IRQ stack the entire state (E set, 19 cycles); FIRQ stacks
// only PC and CC (E clear, 10 cycles). After CWAI the entire state is already on the stack
// with E set, so nothing more is pushed, whichever interrupt ends the wait.
void mc6809e_device::enter_interrupt(uint8_t mask_bits, uint16_t vector, int line) {
    bool entire = line != firq_line;
    if (wait_ != wait_state::cwai) {
        if (entire) {
            regs_.cc |= e;
            push_entire_state();
            down_counter_ -= 19;
        } else {
            regs_.cc &= uint8_t(~e);
            push16(regs_.s, regs_.pc);
            push8(regs_.s, regs_.cc);
            down_counter_ -= 10;
        }
    }
    wait_ = wait_state::none;
    regs_.cc |= mask_bits;
    take_interrupt(line);  // the vectors are fixed; this releases a line held until taken
    regs_.pc = read16(vector);
}

void mc6809e_device::service_interrupts() {
    if (nmi_latched_) {
        nmi_latched_ = false;
        enter_interrupt(f | i, 0xFFFC, nmi_line);
    } else if (firq_ && !(regs_.cc & f)) {
        enter_interrupt(f | i, 0xFFF6, firq_line);
    } else if (irq_ && !(regs_.cc & i)) {
        enter_interrupt(i, 0xFFF8, irq_line);
    } else if (wait_ == wait_state::sync && (irq_ || firq_)) {
        wait_ = wait_state::none;  // a masked interrupt ends SYNC without being taken
    }
    update_pending();
}

// ---- address forms ----------------------------------------------------------------------

uint16_t mc6809e_device::address_none() { return 0; }
uint16_t mc6809e_device::address_immediate8() { return regs_.pc++; }
uint16_t mc6809e_device::address_immediate16() {
    uint16_t ea = regs_.pc;
    regs_.pc += 2;
    return ea;
}
uint16_t mc6809e_device::address_direct() { return uint16_t(regs_.dp << 8 | fetch8()); }
uint16_t mc6809e_device::address_extended() { return fetch16(); }
uint16_t mc6809e_device::address_relative8() {
    int8_t offset = int8_t(fetch8());
    return uint16_t(regs_.pc + offset);
}
uint16_t mc6809e_device::address_relative16() {
    uint16_t offset = fetch16();
    return uint16_t(regs_.pc + offset);
}

uint16_t& mc6809e_device::index_register(uint8_t postbyte) {
    switch ((postbyte >> 5) & 3) {
        case 0: return regs_.x;
        case 1: return regs_.y;
        case 2: return regs_.u;
        default: return regs_.s;
    }
}

// The indexed post-byte: bit 7 clear is a 5-bit signed offset; otherwise bits 0-3 choose the
// form and bit 4 adds one level of indirection. Extra cycles are those of the data sheet's
// indexed table (indirection adds 3; [n16] costs 5 in all).
uint16_t mc6809e_device::address_indexed() {
    uint8_t postbyte = fetch8();
    uint16_t& r = index_register(postbyte);
    if (!(postbyte & 0x80)) {
        down_counter_ -= 1;
        return uint16_t(r + (int8_t(uint8_t(postbyte << 3)) >> 3));
    }
    bool indirect = postbyte & 0x10;
    bool documented = true;
    uint16_t ea;
    int extra;
    switch (postbyte & 0x0F) {
        case 0x0: ea = r; r += 1; extra = 2; documented = !indirect; break;  // no [,R+]
        case 0x1: ea = r; r += 2; extra = 3; break;
        case 0x2: r -= 1; ea = r; extra = 2; documented = !indirect; break;  // no [,-R]
        case 0x3: r -= 2; ea = r; extra = 3; break;
        case 0x4: ea = r; extra = 0; break;
        case 0x5: ea = uint16_t(r + int8_t(regs_.b)); extra = 1; break;
        case 0x6: ea = uint16_t(r + int8_t(regs_.a)); extra = 1; break;
        case 0x8: ea = uint16_t(r + int8_t(fetch8())); extra = 1; break;
        case 0x9: ea = uint16_t(r + fetch16()); extra = 4; break;
        case 0xB: ea = uint16_t(r + regs_.d()); extra = 4; break;
        case 0xC: {
            int8_t offset = int8_t(fetch8());
            ea = uint16_t(regs_.pc + offset);
            extra = 1;
            break;
        }
        case 0xD: {
            uint16_t offset = fetch16();
            ea = uint16_t(regs_.pc + offset);
            extra = 5;
            break;
        }
        case 0xF:  // [n16]; documented only with indirection
            ea = fetch16();
            extra = 2;
            documented = indirect;
            break;
        default:  // 0x7, 0xA, 0xE: the register itself
            ea = r;
            extra = 0;
            documented = false;
            break;
    }
    if (!documented && !bad_postbyte_logged_) [[unlikely]] {
        bad_postbyte_logged_ = true;
        diag_write(string_format("%s: undefined indexed post-byte %02X at %04X", name_.c_str(), postbyte,
                                 unsigned(regs_.pc)));
    }
    if (indirect) {
        ea = read16(ea);
        extra += 3;
    }
    down_counter_ -= extra;
    return ea;
}

// ---- prefixes and undefined opcodes -----------------------------------------------------

void mc6809e_device::page1(uint16_t) {
    opcode_ = fetch8();
    const opcode_entry& entry = tables_->ops[1][opcode_];
    down_counter_ -= entry.cycles;
    (this->*entry.exec)((this->*entry.address)());
}

void mc6809e_device::page2(uint16_t) {
    opcode_ = fetch8();
    const opcode_entry& entry = tables_->ops[2][opcode_];
    down_counter_ -= entry.cycles;
    (this->*entry.exec)((this->*entry.address)());
}

// The data sheet leaves undefined opcodes open; here they do nothing beyond the bytes already
// fetched (1, or 2 after a prefix) and 2 cycles, and each is reported once.
void mc6809e_device::undefined_page0(uint16_t) { log_undefined(0, opcode_); }
void mc6809e_device::undefined_page1(uint16_t) { log_undefined(1, opcode_); }
void mc6809e_device::undefined_page2(uint16_t) { log_undefined(2, opcode_); }

void mc6809e_device::log_undefined(int page, uint8_t opcode) {
    bool& logged = undefined_logged_[size_t(page * 256 + opcode)];
    if (logged) return;
    logged = true;
    static const char* const prefixes[3] = {"", "10 ", "11 "};
    unsigned at = uint16_t(regs_.pc - (page ? 2 : 1));
    diag_write(string_format("%s: undefined opcode %s%02X at %04X executed as NOP", name_.c_str(),
                             prefixes[page], opcode, at));
}

// ---- read-modify-write ------------------------------------------------------------------

void mc6809e_device::neg_m(uint16_t ea) { write8(ea, alu_neg(read8(ea))); }
void mc6809e_device::com_m(uint16_t ea) { write8(ea, alu_com(read8(ea))); }
void mc6809e_device::lsr_m(uint16_t ea) { write8(ea, alu_lsr(read8(ea))); }
void mc6809e_device::ror_m(uint16_t ea) { write8(ea, alu_ror(read8(ea))); }
void mc6809e_device::asr_m(uint16_t ea) { write8(ea, alu_asr(read8(ea))); }
void mc6809e_device::asl_m(uint16_t ea) { write8(ea, alu_asl(read8(ea))); }
void mc6809e_device::rol_m(uint16_t ea) { write8(ea, alu_rol(read8(ea))); }
void mc6809e_device::dec_m(uint16_t ea) { write8(ea, alu_dec(read8(ea))); }
void mc6809e_device::inc_m(uint16_t ea) { write8(ea, alu_inc(read8(ea))); }
void mc6809e_device::tst_m(uint16_t ea) { alu_logic8(read8(ea)); }
// The chip reads the location before clearing it, like the other read-modify-write forms.
void mc6809e_device::clr_m(uint16_t ea) {
    read8(ea);
    write8(ea, alu_clr());
}

void mc6809e_device::nega(uint16_t) { regs_.a = alu_neg(regs_.a); }
void mc6809e_device::coma(uint16_t) { regs_.a = alu_com(regs_.a); }
void mc6809e_device::lsra(uint16_t) { regs_.a = alu_lsr(regs_.a); }
void mc6809e_device::rora(uint16_t) { regs_.a = alu_ror(regs_.a); }
void mc6809e_device::asra(uint16_t) { regs_.a = alu_asr(regs_.a); }
void mc6809e_device::asla(uint16_t) { regs_.a = alu_asl(regs_.a); }
void mc6809e_device::rola(uint16_t) { regs_.a = alu_rol(regs_.a); }
void mc6809e_device::deca(uint16_t) { regs_.a = alu_dec(regs_.a); }
void mc6809e_device::inca(uint16_t) { regs_.a = alu_inc(regs_.a); }
void mc6809e_device::tsta(uint16_t) { alu_logic8(regs_.a); }
void mc6809e_device::clra(uint16_t) { regs_.a = alu_clr(); }
void mc6809e_device::negb(uint16_t) { regs_.b = alu_neg(regs_.b); }
void mc6809e_device::comb(uint16_t) { regs_.b = alu_com(regs_.b); }
void mc6809e_device::lsrb(uint16_t) { regs_.b = alu_lsr(regs_.b); }
void mc6809e_device::rorb(uint16_t) { regs_.b = alu_ror(regs_.b); }
void mc6809e_device::asrb(uint16_t) { regs_.b = alu_asr(regs_.b); }
void mc6809e_device::aslb(uint16_t) { regs_.b = alu_asl(regs_.b); }
void mc6809e_device::rolb(uint16_t) { regs_.b = alu_rol(regs_.b); }
void mc6809e_device::decb(uint16_t) { regs_.b = alu_dec(regs_.b); }
void mc6809e_device::incb(uint16_t) { regs_.b = alu_inc(regs_.b); }
void mc6809e_device::tstb(uint16_t) { alu_logic8(regs_.b); }
void mc6809e_device::clrb(uint16_t) { regs_.b = alu_clr(); }

// ---- flow of control --------------------------------------------------------------------

// JMP, BRA and LBRA: the address form already computed the target.
void mc6809e_device::jmp(uint16_t ea) { regs_.pc = ea; }

// JSR, BSR and LBSR.
void mc6809e_device::jsr(uint16_t ea) {
    push16(regs_.s, regs_.pc);
    regs_.pc = ea;
}

// Conditions in opcode order; odd codes are the complement of the even one before them.
bool mc6809e_device::condition(uint8_t code) const {
    uint8_t cc = regs_.cc;
    bool result;
    switch (code >> 1) {
        case 0: result = true; break;                                      // BRA / BRN
        case 1: result = !(cc & (c | z)); break;                           // BHI / BLS
        case 2: result = !(cc & c); break;                                 // BHS / BLO
        case 3: result = !(cc & z); break;                                 // BNE / BEQ
        case 4: result = !(cc & v); break;                                 // BVC / BVS
        case 5: result = !(cc & n); break;                                 // BPL / BMI
        case 6: result = !(cc & n) == !(cc & v); break;                    // BGE / BLT
        default: result = !(cc & z) && (!(cc & n) == !(cc & v)); break;    // BGT / BLE
    }
    return (code & 1) ? !result : result;
}

void mc6809e_device::branch(uint16_t ea) {
    if (condition(opcode_ & 0x0F)) regs_.pc = ea;
}

// A taken long conditional branch costs one cycle more.
void mc6809e_device::long_branch(uint16_t ea) {
    if (condition(opcode_ & 0x0F)) {
        regs_.pc = ea;
        down_counter_ -= 1;
    }
}

void mc6809e_device::rts(uint16_t) { regs_.pc = pull16(regs_.s); }

// RTI pulls CC first; E tells whether the rest of the entire state follows (9 more cycles).
void mc6809e_device::rti(uint16_t) {
    regs_.cc = pull8(regs_.s);
    if (regs_.cc & e) {
        regs_.a = pull8(regs_.s);
        regs_.b = pull8(regs_.s);
        regs_.dp = pull8(regs_.s);
        regs_.x = pull16(regs_.s);
        regs_.y = pull16(regs_.s);
        regs_.u = pull16(regs_.s);
        down_counter_ -= 9;
    }
    regs_.pc = pull16(regs_.s);
}

// CWAI clears the given CC bits, stacks the entire state at once and waits; the interrupt
// that ends the wait only fetches its vector.
void mc6809e_device::cwai_i(uint16_t ea) {
    regs_.cc &= read8(ea);
    regs_.cc |= e;
    push_entire_state();
    wait_ = wait_state::cwai;
}

// SYNC waits for any interrupt line; service_interrupts decides whether it is taken or ignored.
void mc6809e_device::sync(uint16_t) { wait_ = wait_state::sync; }

void mc6809e_device::swi(uint16_t) {
    regs_.cc |= e;
    push_entire_state();
    regs_.cc |= f | i;
    regs_.pc = read16(0xFFFA);
}

// SWI2 and SWI3 leave the interrupt masks alone.
void mc6809e_device::swi2(uint16_t) {
    regs_.cc |= e;
    push_entire_state();
    regs_.pc = read16(0xFFF4);
}

void mc6809e_device::swi3(uint16_t) {
    regs_.cc |= e;
    push_entire_state();
    regs_.pc = read16(0xFFF2);
}

// ---- miscellaneous ----------------------------------------------------------------------

void mc6809e_device::nop(uint16_t) {}
void mc6809e_device::daa(uint16_t) { alu_daa(); }
void mc6809e_device::mul(uint16_t) { alu_mul(); }
void mc6809e_device::abx(uint16_t) { regs_.x = uint16_t(regs_.x + regs_.b); }
void mc6809e_device::orcc_i(uint16_t ea) { regs_.cc |= read8(ea); }
void mc6809e_device::andcc_i(uint16_t ea) { regs_.cc &= read8(ea); }

// Sources differ on V after SEX; it is cleared here, as a sign-extended D cannot overflow.
void mc6809e_device::sex(uint16_t) {
    regs_.a = (regs_.b & 0x80) ? 0xFF : 0x00;
    alu_logic16(regs_.d());
}

// TFR/EXG register codes: 0 D, 1 X, 2 Y, 3 U, 4 S, 5 PC, 8 A, 9 B, 10 CC, 11 DP. The data sheet
// only documents transfers between registers of one size. Mixing sizes, the chip reads an
// 8-bit register as 0xFF in the high byte, and an 8-bit destination takes the low byte; the
// other codes read as 0xFFFF and cannot be written.
uint16_t mc6809e_device::register_value(uint8_t code) const {
    switch (code) {
        case 0x0: return regs_.d();
        case 0x1: return regs_.x;
        case 0x2: return regs_.y;
        case 0x3: return regs_.u;
        case 0x4: return regs_.s;
        case 0x5: return regs_.pc;
        case 0x8: return uint16_t(0xFF00 | regs_.a);
        case 0x9: return uint16_t(0xFF00 | regs_.b);
        case 0xA: return uint16_t(0xFF00 | regs_.cc);
        case 0xB: return uint16_t(0xFF00 | regs_.dp);
        default: return 0xFFFF;
    }
}

void mc6809e_device::set_register(uint8_t code, uint16_t value) {
    switch (code) {
        case 0x0: regs_.set_d(value); break;
        case 0x1: regs_.x = value; break;
        case 0x2: regs_.y = value; break;
        case 0x3: regs_.u = value; break;
        case 0x4:
            regs_.s = value;
            nmi_armed_ = true;
            break;
        case 0x5: regs_.pc = value; break;
        case 0x8: regs_.a = uint8_t(value); break;
        case 0x9: regs_.b = uint8_t(value); break;
        case 0xA: regs_.cc = uint8_t(value); break;
        case 0xB: regs_.dp = uint8_t(value); break;
        default: break;
    }
}

void mc6809e_device::exg_r(uint16_t ea) {
    uint8_t postbyte = read8(ea);
    uint8_t first = postbyte >> 4;
    uint8_t second = postbyte & 0x0F;
    uint16_t first_value = register_value(first);
    uint16_t second_value = register_value(second);
    set_register(first, second_value);
    set_register(second, first_value);
}

void mc6809e_device::tfr_r(uint16_t ea) {
    uint8_t postbyte = read8(ea);
    set_register(postbyte & 0x0F, register_value(postbyte >> 4));
}

// LEAX and LEAY set Z so that they can count loops; LEAS and LEAU leave the flags alone.
void mc6809e_device::leax(uint16_t ea) {
    regs_.x = ea;
    regs_.cc = uint8_t((regs_.cc & ~z) | (ea == 0 ? z : 0));
}
void mc6809e_device::leay(uint16_t ea) {
    regs_.y = ea;
    regs_.cc = uint8_t((regs_.cc & ~z) | (ea == 0 ? z : 0));
}
void mc6809e_device::leas(uint16_t ea) {
    regs_.s = ea;
    nmi_armed_ = true;
}
void mc6809e_device::leau(uint16_t ea) { regs_.u = ea; }

// Post-byte bits, PC first when pushing: 0x80 PC, 0x40 the other stack pointer, 0x20 Y,
// 0x10 X, 0x08 DP, 0x04 B, 0x02 A, 0x01 CC. One cycle per byte moved.
void mc6809e_device::push_registers(uint16_t& sp, uint16_t& other_sp, uint8_t list) {
    if (list & 0x80) { push16(sp, regs_.pc); down_counter_ -= 2; }
    if (list & 0x40) { push16(sp, other_sp); down_counter_ -= 2; }
    if (list & 0x20) { push16(sp, regs_.y); down_counter_ -= 2; }
    if (list & 0x10) { push16(sp, regs_.x); down_counter_ -= 2; }
    if (list & 0x08) { push8(sp, regs_.dp); down_counter_ -= 1; }
    if (list & 0x04) { push8(sp, regs_.b); down_counter_ -= 1; }
    if (list & 0x02) { push8(sp, regs_.a); down_counter_ -= 1; }
    if (list & 0x01) { push8(sp, regs_.cc); down_counter_ -= 1; }
}

void mc6809e_device::pull_registers(uint16_t& sp, uint16_t& other_sp, uint8_t list) {
    if (list & 0x01) { regs_.cc = pull8(sp); down_counter_ -= 1; }
    if (list & 0x02) { regs_.a = pull8(sp); down_counter_ -= 1; }
    if (list & 0x04) { regs_.b = pull8(sp); down_counter_ -= 1; }
    if (list & 0x08) { regs_.dp = pull8(sp); down_counter_ -= 1; }
    if (list & 0x10) { regs_.x = pull16(sp); down_counter_ -= 2; }
    if (list & 0x20) { regs_.y = pull16(sp); down_counter_ -= 2; }
    if (list & 0x40) {
        other_sp = pull16(sp);
        if (&other_sp == &regs_.s) nmi_armed_ = true;
        down_counter_ -= 2;
    }
    if (list & 0x80) { regs_.pc = pull16(sp); down_counter_ -= 2; }
}

void mc6809e_device::pshs_l(uint16_t ea) { push_registers(regs_.s, regs_.u, read8(ea)); }
void mc6809e_device::puls_l(uint16_t ea) { pull_registers(regs_.s, regs_.u, read8(ea)); }
void mc6809e_device::pshu_l(uint16_t ea) { push_registers(regs_.u, regs_.s, read8(ea)); }
void mc6809e_device::pulu_l(uint16_t ea) { pull_registers(regs_.u, regs_.s, read8(ea)); }

// ---- register and memory ----------------------------------------------------------------

void mc6809e_device::suba(uint16_t ea) { regs_.a = alu_sub8(regs_.a, read8(ea), 0); }
void mc6809e_device::subb(uint16_t ea) { regs_.b = alu_sub8(regs_.b, read8(ea), 0); }
void mc6809e_device::cmpa(uint16_t ea) { alu_sub8(regs_.a, read8(ea), 0); }
void mc6809e_device::cmpb(uint16_t ea) { alu_sub8(regs_.b, read8(ea), 0); }
void mc6809e_device::sbca(uint16_t ea) { regs_.a = alu_sub8(regs_.a, read8(ea), regs_.cc & c); }
void mc6809e_device::sbcb(uint16_t ea) { regs_.b = alu_sub8(regs_.b, read8(ea), regs_.cc & c); }
void mc6809e_device::anda(uint16_t ea) { regs_.a = alu_logic8(regs_.a & read8(ea)); }
void mc6809e_device::andb(uint16_t ea) { regs_.b = alu_logic8(regs_.b & read8(ea)); }
void mc6809e_device::bita(uint16_t ea) { alu_logic8(regs_.a & read8(ea)); }
void mc6809e_device::bitb(uint16_t ea) { alu_logic8(regs_.b & read8(ea)); }
void mc6809e_device::lda(uint16_t ea) { regs_.a = alu_logic8(read8(ea)); }
void mc6809e_device::ldb(uint16_t ea) { regs_.b = alu_logic8(read8(ea)); }
void mc6809e_device::sta(uint16_t ea) { write8(ea, alu_logic8(regs_.a)); }
void mc6809e_device::stb(uint16_t ea) { write8(ea, alu_logic8(regs_.b)); }
void mc6809e_device::eora(uint16_t ea) { regs_.a = alu_logic8(regs_.a ^ read8(ea)); }
void mc6809e_device::eorb(uint16_t ea) { regs_.b = alu_logic8(regs_.b ^ read8(ea)); }
void mc6809e_device::adca(uint16_t ea) { regs_.a = alu_add8(regs_.a, read8(ea), regs_.cc & c); }
void mc6809e_device::adcb(uint16_t ea) { regs_.b = alu_add8(regs_.b, read8(ea), regs_.cc & c); }
void mc6809e_device::ora(uint16_t ea) { regs_.a = alu_logic8(regs_.a | read8(ea)); }
void mc6809e_device::orb(uint16_t ea) { regs_.b = alu_logic8(regs_.b | read8(ea)); }
void mc6809e_device::adda(uint16_t ea) { regs_.a = alu_add8(regs_.a, read8(ea), 0); }
void mc6809e_device::addb(uint16_t ea) { regs_.b = alu_add8(regs_.b, read8(ea), 0); }

void mc6809e_device::subd(uint16_t ea) { regs_.set_d(alu_sub16(regs_.d(), read16(ea))); }
void mc6809e_device::addd(uint16_t ea) { regs_.set_d(alu_add16(regs_.d(), read16(ea))); }
void mc6809e_device::cmpd(uint16_t ea) { alu_sub16(regs_.d(), read16(ea)); }
void mc6809e_device::cmpx(uint16_t ea) { alu_sub16(regs_.x, read16(ea)); }
void mc6809e_device::cmpy(uint16_t ea) { alu_sub16(regs_.y, read16(ea)); }
void mc6809e_device::cmpu(uint16_t ea) { alu_sub16(regs_.u, read16(ea)); }
void mc6809e_device::cmps(uint16_t ea) { alu_sub16(regs_.s, read16(ea)); }
void mc6809e_device::ldd(uint16_t ea) { regs_.set_d(alu_logic16(read16(ea))); }
void mc6809e_device::ldx(uint16_t ea) { regs_.x = alu_logic16(read16(ea)); }
void mc6809e_device::ldy(uint16_t ea) { regs_.y = alu_logic16(read16(ea)); }
void mc6809e_device::ldu(uint16_t ea) { regs_.u = alu_logic16(read16(ea)); }
void mc6809e_device::lds(uint16_t ea) {
    regs_.s = alu_logic16(read16(ea));
    nmi_armed_ = true;
}
void mc6809e_device::std_(uint16_t ea) { write16(ea, alu_logic16(regs_.d())); }
void mc6809e_device::stx(uint16_t ea) { write16(ea, alu_logic16(regs_.x)); }
void mc6809e_device::sty(uint16_t ea) { write16(ea, alu_logic16(regs_.y)); }
void mc6809e_device::stu(uint16_t ea) { write16(ea, alu_logic16(regs_.u)); }
void mc6809e_device::sts(uint16_t ea) { write16(ea, alu_logic16(regs_.s)); }
