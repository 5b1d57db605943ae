// MC6809E operations, inline so that the decoder's fused handlers (address form and operation
// in one function, decode.cpp) compile to one call per instruction. The long or rare ones are
// in instructions.cpp.
//
// Operation names are the mnemonic plus an operand suffix where the operand is not a register:
//   _m    memory operand at the effective address (direct, indexed or extended)
//   _acc  accumulator A or B, chosen by the template argument
//   _i    immediate byte at the effective address (ANDCC, ORCC, CWAI)
//   _r    TFR/EXG register-pair post-byte
//   _l    PSH/PUL register-list post-byte
// Every operation receives the effective address its table entry's address form computed (for
// immediate operands, the address of the operand bytes inside the instruction), except those
// that only read their operand (loads, arithmetic, compares): they receive its value.
#pragma once

#include "cores/mc6809/alu.h"
#include "cores/mc6809/memory.h"

// The operation works on a copy of the loop's state: inlined, the copy costs nothing; out of
// line, it is what leaves the original in host registers.
template <mc6809e_device::operation op, mc6809_mode mode, bool direct>
MC6809_ALWAYS_INLINE void mc6809e_device::handler(mc6809e_device& cpu, run& r) {
    const uint16_t ea = cpu.effective_address<mode, direct>(r);
    run copy = r;
    (cpu.*op)(copy, ea);
    r = copy;
}

// An immediate operand in the code window is read from its host memory, like the opcode.
template <mc6809e_device::operation8 op, mc6809_mode mode, bool direct>
MC6809_ALWAYS_INLINE void mc6809e_device::handler8(mc6809e_device& cpu, run& r) {
    uint8_t value;
    if constexpr (direct && mode == mc6809_mode::immediate8) value = cpu.fetch8<true>(r);
    else value = cpu.read8(r, cpu.effective_address<mode, direct>(r));
    run copy = r;
    (cpu.*op)(copy, value);
    r = copy;
}

template <mc6809e_device::operation16 op, mc6809_mode mode, bool direct>
MC6809_ALWAYS_INLINE void mc6809e_device::handler16(mc6809e_device& cpu, run& r) {
    uint16_t value;
    if constexpr (direct && mode == mc6809_mode::immediate16) value = cpu.fetch16<true>(r);
    else value = cpu.read16(r, cpu.effective_address<mode, direct>(r));
    run copy = r;
    (cpu.*op)(copy, value);
    r = copy;
}

// ---- read-modify-write ------------------------------------------------------------------

MC6809_ALWAYS_INLINE void mc6809e_device::neg_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::neg(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::com_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::com(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::lsr_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::lsr(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::ror_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::ror(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::asr_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::asr(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::asl_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::asl(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::rol_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::rol(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::dec_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::dec(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::inc_m(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::inc(regs_.cc, read8(r, ea)));
}
MC6809_ALWAYS_INLINE void mc6809e_device::tst_m(run& r, uint16_t ea) { mc6809_alu::logic8(regs_.cc, read8(r, ea)); }
// The chip reads the location before clearing it, like the other read-modify-write forms.
MC6809_ALWAYS_INLINE void mc6809e_device::clr_m(run& r, uint16_t ea) {
    read8(r, ea);
    write8(r, ea, mc6809_alu::clr(regs_.cc));
}

template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::neg_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::neg(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::com_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::com(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::lsr_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::lsr(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::ror_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::ror(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::asr_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::asr(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::asl_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::asl(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::rol_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::rol(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::dec_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::dec(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::inc_acc(run& r, uint16_t) {
    regs_.*acc = mc6809_alu::inc(regs_.cc, regs_.*acc);
}
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::tst_acc(run& r, uint16_t) { mc6809_alu::logic8(regs_.cc, regs_.*acc); }
template <uint8_t mc6809_registers::*acc>
MC6809_ALWAYS_INLINE void mc6809e_device::clr_acc(run& r, uint16_t) { regs_.*acc = mc6809_alu::clr(regs_.cc); }

// ---- flow of control --------------------------------------------------------------------

// JMP and LBRA: the address form already computed the target.
MC6809_ALWAYS_INLINE void mc6809e_device::jmp(run& r, uint16_t ea) { r.pc = ea; }

// JSR, BSR and LBSR.
MC6809_ALWAYS_INLINE void mc6809e_device::jsr(run& r, uint16_t ea) {
    push16(r, regs_.s, r.pc);
    r.pc = ea;
}

// Conditions in opcode order; odd codes are the complement of the even one before them.
template <int condition>
MC6809_ALWAYS_INLINE bool mc6809e_device::holds() const {
    using namespace cc_bits;
    const uint8_t cc = regs_.cc;
    bool result;
    switch (condition >> 1) {
        case 0: result = true; break;                                    // BRA / BRN
        case 1: result = !(cc & (c | z)); break;                         // BHI / BLS
        case 2: result = !(cc & c); break;                               // BHS / BLO
        case 3: result = !(cc & z); break;                               // BNE / BEQ
        case 4: result = !(cc & v); break;                               // BVC / BVS
        case 5: result = !(cc & n); break;                               // BPL / BMI
        case 6: result = !(cc & n) == !(cc & v); break;                  // BGE / BLT
        default: result = !(cc & z) && (!(cc & n) == !(cc & v)); break;  // BGT / BLE
    }
    return (condition & 1) ? !result : result;
}

// A branch back to an earlier address may close a polling loop: the watch in idle_loop.cpp
// looks at it once the branch is complete.
MC6809_ALWAYS_INLINE void mc6809e_device::take_branch(run& r, uint16_t target) {
    const bool backward = target < r.pc;
    r.pc = target;
    if (!backward || target == last_restless_) return;
    if (restless(target)) {
        last_restless_ = target;
        return;
    }
    if (!loop_.pure) {
        // The round just ended had effects (a write, a port) or began in an earlier slice:
        // nothing to compare, only the start of the next round to note. A loop that writes
        // every round (a DAC feed) comes here each time, without the out-of-line call.
        loop_.changes = 0;
        start_round(r);
        return;
    }
    run copy = r;
    watch_loop(copy);
    r = copy;
}

template <int condition>
MC6809_ALWAYS_INLINE void mc6809e_device::branch(run& r, uint16_t ea) {
    if (holds<condition>()) take_branch(r, ea);
}

// A taken long conditional branch costs one cycle more.
template <int condition>
MC6809_ALWAYS_INLINE void mc6809e_device::long_branch(run& r, uint16_t ea) {
    if (holds<condition>()) {
        r.icount -= 1;
        take_branch(r, ea);
    }
}

MC6809_ALWAYS_INLINE void mc6809e_device::rts(run& r, uint16_t) { r.pc = pull16(r, regs_.s); }

// ---- miscellaneous ----------------------------------------------------------------------

MC6809_ALWAYS_INLINE void mc6809e_device::abx(run& r, uint16_t) { regs_.x = uint16_t(regs_.x + regs_.b); }
MC6809_ALWAYS_INLINE void mc6809e_device::orcc_i(run& r, uint16_t ea) { regs_.cc |= read8(r, ea); }
MC6809_ALWAYS_INLINE void mc6809e_device::andcc_i(run& r, uint16_t ea) { regs_.cc &= read8(r, ea); }

// Sources differ on V after SEX; it is cleared here, as a sign-extended D cannot overflow.
MC6809_ALWAYS_INLINE void mc6809e_device::sex(run& r, uint16_t) {
    regs_.a = (regs_.b & 0x80) ? 0xFF : 0x00;
    mc6809_alu::logic16(regs_.cc, regs_.d());
}

// LEAX and LEAY set Z so that they can count loops; LEAS and LEAU leave the flags alone. A
// count reaches zero once per loop: Z is cleared in place and set on that rarer path.
MC6809_ALWAYS_INLINE void mc6809e_device::leax(run& r, uint16_t ea) {
    regs_.x = ea;
    if (ea != 0) [[likely]] regs_.cc &= uint8_t(~cc_bits::z);
    else regs_.cc |= cc_bits::z;
}
MC6809_ALWAYS_INLINE void mc6809e_device::leay(run& r, uint16_t ea) {
    regs_.y = ea;
    if (ea != 0) [[likely]] regs_.cc &= uint8_t(~cc_bits::z);
    else regs_.cc |= cc_bits::z;
}
MC6809_ALWAYS_INLINE void mc6809e_device::leas(run& r, uint16_t ea) {
    regs_.s = ea;
    nmi_armed_ = true;
}
MC6809_ALWAYS_INLINE void mc6809e_device::leau(run& r, uint16_t ea) { regs_.u = ea; }

// ---- register and memory ----------------------------------------------------------------

MC6809_ALWAYS_INLINE void mc6809e_device::suba(run& r, uint8_t value) {
    regs_.a = mc6809_alu::sub8(regs_.cc, regs_.a, value, 0);
}
MC6809_ALWAYS_INLINE void mc6809e_device::subb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::sub8(regs_.cc, regs_.b, value, 0);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpa(run& r, uint8_t value) {
    mc6809_alu::sub8(regs_.cc, regs_.a, value, 0);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpb(run& r, uint8_t value) {
    mc6809_alu::sub8(regs_.cc, regs_.b, value, 0);
}
MC6809_ALWAYS_INLINE void mc6809e_device::sbca(run& r, uint8_t value) {
    regs_.a = mc6809_alu::sub8(regs_.cc, regs_.a, value, regs_.cc & cc_bits::c);
}
MC6809_ALWAYS_INLINE void mc6809e_device::sbcb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::sub8(regs_.cc, regs_.b, value, regs_.cc & cc_bits::c);
}
MC6809_ALWAYS_INLINE void mc6809e_device::anda(run& r, uint8_t value) {
    regs_.a = mc6809_alu::logic8(regs_.cc, regs_.a & value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::andb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::logic8(regs_.cc, regs_.b & value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::bita(run& r, uint8_t value) {
    mc6809_alu::logic8(regs_.cc, regs_.a & value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::bitb(run& r, uint8_t value) {
    mc6809_alu::logic8(regs_.cc, regs_.b & value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::lda(run& r, uint8_t value) {
    regs_.a = mc6809_alu::logic8(regs_.cc, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::ldb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::logic8(regs_.cc, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::sta(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::logic8(regs_.cc, regs_.a));
}
MC6809_ALWAYS_INLINE void mc6809e_device::stb(run& r, uint16_t ea) {
    write8(r, ea, mc6809_alu::logic8(regs_.cc, regs_.b));
}
MC6809_ALWAYS_INLINE void mc6809e_device::eora(run& r, uint8_t value) {
    regs_.a = mc6809_alu::logic8(regs_.cc, regs_.a ^ value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::eorb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::logic8(regs_.cc, regs_.b ^ value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::adca(run& r, uint8_t value) {
    regs_.a = mc6809_alu::add8(regs_.cc, regs_.a, value, regs_.cc & cc_bits::c);
}
MC6809_ALWAYS_INLINE void mc6809e_device::adcb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::add8(regs_.cc, regs_.b, value, regs_.cc & cc_bits::c);
}
MC6809_ALWAYS_INLINE void mc6809e_device::ora(run& r, uint8_t value) {
    regs_.a = mc6809_alu::logic8(regs_.cc, regs_.a | value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::orb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::logic8(regs_.cc, regs_.b | value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::adda(run& r, uint8_t value) {
    regs_.a = mc6809_alu::add8(regs_.cc, regs_.a, value, 0);
}
MC6809_ALWAYS_INLINE void mc6809e_device::addb(run& r, uint8_t value) {
    regs_.b = mc6809_alu::add8(regs_.cc, regs_.b, value, 0);
}

MC6809_ALWAYS_INLINE void mc6809e_device::subd(run& r, uint16_t value) {
    regs_.set_d(mc6809_alu::sub16(regs_.cc, regs_.d(), value));
}
MC6809_ALWAYS_INLINE void mc6809e_device::addd(run& r, uint16_t value) {
    regs_.set_d(mc6809_alu::add16(regs_.cc, regs_.d(), value));
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpd(run& r, uint16_t value) {
    mc6809_alu::sub16(regs_.cc, regs_.d(), value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpx(run& r, uint16_t value) {
    mc6809_alu::sub16(regs_.cc, regs_.x, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpy(run& r, uint16_t value) {
    mc6809_alu::sub16(regs_.cc, regs_.y, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmpu(run& r, uint16_t value) {
    mc6809_alu::sub16(regs_.cc, regs_.u, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::cmps(run& r, uint16_t value) {
    mc6809_alu::sub16(regs_.cc, regs_.s, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::ldd(run& r, uint16_t value) {
    regs_.set_d(mc6809_alu::logic16(regs_.cc, value));
}
MC6809_ALWAYS_INLINE void mc6809e_device::ldx(run& r, uint16_t value) {
    regs_.x = mc6809_alu::logic16(regs_.cc, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::ldy(run& r, uint16_t value) {
    regs_.y = mc6809_alu::logic16(regs_.cc, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::ldu(run& r, uint16_t value) {
    regs_.u = mc6809_alu::logic16(regs_.cc, value);
}
MC6809_ALWAYS_INLINE void mc6809e_device::lds(run& r, uint16_t value) {
    regs_.s = mc6809_alu::logic16(regs_.cc, value);
    nmi_armed_ = true;
}
MC6809_ALWAYS_INLINE void mc6809e_device::std_(run& r, uint16_t ea) {
    write16(r, ea, mc6809_alu::logic16(regs_.cc, regs_.d()));
}
MC6809_ALWAYS_INLINE void mc6809e_device::stx(run& r, uint16_t ea) {
    write16(r, ea, mc6809_alu::logic16(regs_.cc, regs_.x));
}
MC6809_ALWAYS_INLINE void mc6809e_device::sty(run& r, uint16_t ea) {
    write16(r, ea, mc6809_alu::logic16(regs_.cc, regs_.y));
}
MC6809_ALWAYS_INLINE void mc6809e_device::stu(run& r, uint16_t ea) {
    write16(r, ea, mc6809_alu::logic16(regs_.cc, regs_.u));
}
MC6809_ALWAYS_INLINE void mc6809e_device::sts(run& r, uint16_t ea) {
    write16(r, ea, mc6809_alu::logic16(regs_.cc, regs_.s));
}
