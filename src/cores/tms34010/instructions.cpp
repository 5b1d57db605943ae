// TMS34010 instruction handlers (all but the pixel-processing ones, which are in graphics.cpp).
//
// Operand-suffix legend:
//   rs, rd   source / destination register: Rs in opcode bits 5-8, Rd in bits 0-3, the file
//            (A or B) in bit 4; register 15 of either file is SP
//   irs ird  *Rs / *Rd        indirect
//   irsp     *Rs+ (irdp *Rd+) indirect with post-increment by the field size
//   mirs     -*Rs (mird -*Rd) indirect with pre-decrement by the field size
//   irsd     *Rs(disp) (irdd *Rd(disp)) indirect with a 16-bit signed displacement word
//   abs      @address         absolute 32-bit bit address in two words, low word first
//   iw, il   16-bit (sign-extended) / 32-bit immediate; k a 5-bit constant in bits 5-9
//   F        opcode bit 9 selects field 0 or 1 (FS0/FE0 or FS1/FE1 of ST)
// The base cycle count of every opcode is charged from the decode table before the handler
// runs; handlers charge only what depends on the operands (taken branches, extra words).
#include <array>
#include <bit>
#include <cstdio>

#include "cores/tms34010/alu.h"
#include "cores/tms34010/memory.h"
#include "cores/tms34010/operands.h"
#include "cores/tms34010/ops.h"
#include "emu/diagnostics.h"

using namespace tms34010;

#define ST d.regs_.st
#define RS d.regs_.r[rs_index(op)]
#define RD d.regs_.r[rd_index(op)]

// --- Miscellaneous ------------------------------------------------------------------------

void tms34010_ops::illegal(tms34010_device& d, uint16_t op) {
    ++d.illegal_count_;
    if (!d.illegal_reported_[op]) {
        d.illegal_reported_[op] = true;
        ++d.illegal_kinds_;
        d.report(string_format("illegal opcode %04X at %08X (reported once)", op, d.regs_.pc - 16));
    }
    d.take_trap(trap_illop, true);
}

// EMU enters the emulator (debug) mode; without an emulator pod it only costs time.
void tms34010_ops::emu(tms34010_device&, uint16_t) {}
void tms34010_ops::nop(tms34010_device&, uint16_t) {}
void tms34010_ops::clrc(tms34010_device& d, uint16_t) { ST &= ~st_c; }
void tms34010_ops::setc(tms34010_device& d, uint16_t) { ST |= st_c; }
void tms34010_ops::dint(tms34010_device& d, uint16_t) { ST &= ~st_ie; }
void tms34010_ops::eint(tms34010_device& d, uint16_t) {
    ST |= st_ie;
    d.update_interrupt_check();
}

void tms34010_ops::getpc_rd(tms34010_device& d, uint16_t op) { RD = d.regs_.pc; }
void tms34010_ops::exgpc_rd(tms34010_device& d, uint16_t op) {
    uint32_t next = d.regs_.pc;
    d.regs_.pc = RD & ~15u;
    RD = next;
}
void tms34010_ops::jump_rs(tms34010_device& d, uint16_t op) { d.regs_.pc = RD & ~15u; }
void tms34010_ops::getst_rd(tms34010_device& d, uint16_t op) { RD = ST; }
void tms34010_ops::putst_rs(tms34010_device& d, uint16_t op) {
    ST = RD;
    d.update_interrupt_check();
}
void tms34010_ops::popst(tms34010_device& d, uint16_t) {
    ST = d.pop();
    d.update_interrupt_check();
}
void tms34010_ops::pushst(tms34010_device& d, uint16_t) { d.push(ST); }

// --- Single-register arithmetic -----------------------------------------------------------

// ABS computes 0 - Rd for the flags (so N is set for a positive operand) and keeps the
// original when it was not negative.
void tms34010_ops::abs_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = RD;
    uint32_t negated = 0u - value;
    ST = (ST & ~(st_n | st_z | st_v)) | (negated & st_n) | (negated == 0 ? st_z : 0) |
         (value == 0x80000000u ? st_v : 0);
    if (int32_t(value) < 0) RD = negated;
}
void tms34010_ops::neg_rd(tms34010_device& d, uint16_t op) { RD = sub_flags(ST, 0, RD, 0); }
void tms34010_ops::negb_rd(tms34010_device& d, uint16_t op) {
    RD = sub_flags(ST, 0, RD, (ST & st_c) ? 1 : 0);
}
void tms34010_ops::not_rd(tms34010_device& d, uint16_t op) {
    RD = ~RD;
    set_z(ST, RD == 0);
}

void tms34010_ops::sext_rd(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    if (size < 32) RD = uint32_t(int32_t(RD << (32 - size)) >> (32 - size));
    set_nz(ST, RD);
}
void tms34010_ops::zext_rd(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    if (size < 32) RD &= (1u << size) - 1;
    set_z(ST, RD == 0);
}

// --- Field definitions --------------------------------------------------------------------

// SETF FS, FE, F: bits 0-4 the size, bit 5 the extension; field 1 costs one more cycle.
void tms34010_ops::setf(tms34010_device& d, uint16_t op) {
    int shift = field_of(op) ? 6 : 0;
    ST = (ST & ~(0x3Fu << shift)) | (uint32_t(op & 0x3F) << shift);
    if (field_of(op)) d.icount_ -= 1;
}

void tms34010_ops::exgf_rd(tms34010_device& d, uint16_t op) {
    int shift = field_of(op) ? 6 : 0;
    uint32_t old = (ST >> shift) & 0x3F;
    ST = (ST & ~(0x3Fu << shift)) | ((RD & 0x3F) << shift);
    RD = old;
}

// --- Calls, returns, traps and the stack --------------------------------------------------

void tms34010_ops::trap(tms34010_device& d, uint16_t op) { d.take_trap(op & 31, true); }

void tms34010_ops::call_rs(tms34010_device& d, uint16_t op) {
    d.push(d.regs_.pc);
    d.regs_.pc = RD & ~15u;
}
void tms34010_ops::calla(tms34010_device& d, uint16_t) {
    uint32_t target = d.fetch_long();
    d.push(d.regs_.pc);
    d.regs_.pc = target & ~15u;
}
void tms34010_ops::callr(tms34010_device& d, uint16_t) {
    uint32_t disp = sign_extend_16(d.fetch());
    d.push(d.regs_.pc);
    d.regs_.pc += disp * 16;
}
void tms34010_ops::reti(tms34010_device& d, uint16_t) {
    if (const uint16_t* words = d.direct_block_source(d.regs_.sp(), 2)) {  // ST, then the PC above it
        ST = tms34010_detail::load_long(words);
        d.regs_.pc = tms34010_detail::load_long(words + 2) & ~15u;
        d.regs_.sp() += 64;
    } else {
        ST = d.pop();
        d.regs_.pc = d.pop() & ~15u;
    }
    d.update_interrupt_check();
}
// RETS N also discards N words of arguments from the stack.
void tms34010_ops::rets(tms34010_device& d, uint16_t op) {
    d.regs_.pc = d.pop() & ~15u;
    d.regs_.sp() += 16u * (op & 31);
}

namespace {
// The registers in a list, a byte at a time (without a popcount instruction the compiler
// calls a library routine).
constexpr auto bits_in_byte = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 1; i < 256; ++i) table[i] = uint8_t((i & 1) + table[i >> 1]);
    return table;
}();
inline int listed_count(uint16_t list) { return bits_in_byte[list & 0xFF] + bits_in_byte[list >> 8]; }
}  // namespace

// MMTM Rp, list: bit 15 of the list is R0. Registers are stored R0 first with pre-decrement,
// so memory holds R15 (if listed) at the lowest address; MMFM reads them back in that order
// (its list has bit 15 = R15). Both take 4 cycles per register on top of the base count.
// A block in one direct page moves at once, unless the list holds the pointer itself (whose
// value then changes on the way, as the register-by-register path has it). That path is kept
// out of line, so the block moves need few host registers to save.
void tms34010_ops::mmtm(tms34010_device& d, uint16_t op) {
    const uint16_t list = d.fetch();
    const int count = listed_count(list);
    if (count == 0) return;
    uint32_t* const file = &d.regs_.r[op & 0x10];
    uint32_t& pointer = RD;
    uint16_t* words;
    if ((list & (0x8000 >> (op & 15))) ||
        !(words = d.direct_block_target(pointer - 32u * uint32_t(count), count))) [[unlikely]] {
        const auto by_register = [](tms34010_device& d, uint16_t op, uint16_t list) __attribute__((noinline)) {
            uint32_t& pointer = RD;
            for (int n = 0; n < 16; ++n) {
                if (!(list & (0x8000 >> n))) continue;
                uint32_t value = d.regs_.r[reg_index((op & 0x10) | n)];
                pointer -= 32;
                d.write_long(pointer, value);
                d.icount_ -= 4;
            }
        };
        return by_register(d, op, list);
    }
    pointer -= 32u * uint32_t(count);
    d.icount_ -= 4 * count;
    // R15, the stack pointer both files share, at the lowest address; then the file's others
    // upwards from R14.
    uint32_t bits = list;
    if (bits & 1) {
        tms34010_detail::store_long(words, d.regs_.sp());
        words += 2;
        bits &= ~1u;
    }
    for (; bits != 0; bits &= bits - 1, words += 2)
        tms34010_detail::store_long(words, file[15 - std::countr_zero(bits)]);
}
void tms34010_ops::mmfm(tms34010_device& d, uint16_t op) {
    const uint16_t list = d.fetch();
    const int count = listed_count(list);
    if (count == 0) return;
    uint32_t* const file = &d.regs_.r[op & 0x10];
    uint32_t& pointer = RD;
    const uint16_t* words;
    if ((list & (1u << (op & 15))) || !(words = d.direct_block_source(pointer, count))) [[unlikely]] {
        const auto by_register = [](tms34010_device& d, uint16_t op, uint16_t list) __attribute__((noinline)) {
            uint32_t& pointer = RD;
            for (int n = 15; n >= 0; --n) {
                if (!(list & (1u << n))) continue;
                uint32_t address = pointer;
                uint32_t value = d.read_long(address);
                pointer = address + 32;
                d.regs_.r[reg_index((op & 0x10) | n)] = value;
                d.icount_ -= 4;
            }
        };
        return by_register(d, op, list);
    }
    pointer += 32u * uint32_t(count);
    d.icount_ -= 4 * count;
    // R15 (the shared stack pointer) from the lowest address; the file's others from the
    // highest address down, lowest register first.
    uint32_t bits = list;
    if (bits & 0x8000) {
        d.regs_.sp() = tms34010_detail::load_long(words);
        bits &= 0x7FFF;
    }
    words += 2 * count;
    for (; bits != 0; bits &= bits - 1) {
        words -= 2;
        file[std::countr_zero(bits)] = tms34010_detail::load_long(words);
    }
}

// --- Immediates ---------------------------------------------------------------------------

void tms34010_ops::movi_iw_rd(tms34010_device& d, uint16_t op) {
    RD = sign_extend_16(d.fetch());
    set_nz_clear_v(ST, RD);
}
void tms34010_ops::movi_il_rd(tms34010_device& d, uint16_t op) {
    RD = d.fetch_long();
    set_nz_clear_v(ST, RD);
}
void tms34010_ops::addi_iw_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = sign_extend_16(d.fetch());
    RD = add_flags(ST, RD, value, 0);
}
void tms34010_ops::addi_il_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = d.fetch_long();
    RD = add_flags(ST, RD, value, 0);
}
// CMPI and SUBI store the one's complement of the immediate.
void tms34010_ops::cmpi_iw_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = ~sign_extend_16(d.fetch());
    sub_flags(ST, RD, value, 0);
}
void tms34010_ops::cmpi_il_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = ~d.fetch_long();
    sub_flags(ST, RD, value, 0);
}
void tms34010_ops::subi_iw_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = ~sign_extend_16(d.fetch());
    RD = sub_flags(ST, RD, value, 0);
}
void tms34010_ops::subi_il_rd(tms34010_device& d, uint16_t op) {
    uint32_t value = ~d.fetch_long();
    RD = sub_flags(ST, RD, value, 0);
}
// ANDI assembles as ANDNI with the complemented mask: one opcode does both.
void tms34010_ops::andi_il_rd(tms34010_device& d, uint16_t op) {
    RD &= ~d.fetch_long();
    set_z(ST, RD == 0);
}
void tms34010_ops::ori_il_rd(tms34010_device& d, uint16_t op) {
    RD |= d.fetch_long();
    set_z(ST, RD == 0);
}
void tms34010_ops::xori_il_rd(tms34010_device& d, uint16_t op) {
    RD ^= d.fetch_long();
    set_z(ST, RD == 0);
}

void tms34010_ops::addk_rd(tms34010_device& d, uint16_t op) { RD = add_flags(ST, RD, constant_1_32(op), 0); }
void tms34010_ops::subk_rd(tms34010_device& d, uint16_t op) { RD = sub_flags(ST, RD, constant_1_32(op), 0); }
void tms34010_ops::movk_rd(tms34010_device& d, uint16_t op) { RD = constant_1_32(op); }
// BTST K stores the one's complement of the bit number.
void tms34010_ops::btst_k_rd(tms34010_device& d, uint16_t op) {
    set_z(ST, !((RD >> (~constant_of(op) & 31)) & 1));
}

// --- Jumps --------------------------------------------------------------------------------

// DSJ, DSJEQ, DSJNE: 16-bit word displacement relative to the next instruction.
void tms34010_ops::dsj(tms34010_device& d, uint16_t op) {
    uint32_t disp = sign_extend_16(d.fetch());
    if (--RD != 0) {
        d.regs_.pc += disp * 16;
        d.icount_ -= 1;
    }
}
void tms34010_ops::dsjeq(tms34010_device& d, uint16_t op) {
    if (ST & st_z) dsj(d, op);
    else d.regs_.pc += 16;
}
void tms34010_ops::dsjne(tms34010_device& d, uint16_t op) {
    if (!(ST & st_z)) dsj(d, op);
    else d.regs_.pc += 16;
}
// DSJS: 5-bit word offset in bits 5-9, bit 10 set for a backward jump; one cycle more
// when it falls through.
void tms34010_ops::dsjs(tms34010_device& d, uint16_t op) {
    if (--RD != 0) {
        uint32_t offset = uint32_t(constant_of(op)) * 16;
        if (op & 0x0400) d.regs_.pc -= offset;
        else d.regs_.pc += offset;
    } else {
        d.icount_ -= 1;
    }
}

// JRcc with an 8-bit word displacement (not 0x00 or 0x80).
void tms34010_ops::jr_short(tms34010_device& d, uint16_t op) {
    if (condition_true(ST, (op >> 8) & 15)) {
        d.icount_ -= 1;
        d.jump_to(d.regs_.pc - 16, d.regs_.pc + sign_extend_8(op) * 16);
    }
}
// JRcc with displacement byte 0x00: a 16-bit displacement word follows.
void tms34010_ops::jr_long(tms34010_device& d, uint16_t op) {
    uint32_t disp = sign_extend_16(d.fetch());
    if (condition_true(ST, (op >> 8) & 15)) {
        d.icount_ -= 1;
        d.jump_to(d.regs_.pc - 32, d.regs_.pc + disp * 16);
    }
}
// JAcc: displacement byte 0x80, a 32-bit absolute address follows.
void tms34010_ops::ja(tms34010_device& d, uint16_t op) {
    uint32_t target = d.fetch_long();
    if (condition_true(ST, (op >> 8) & 15)) {
        d.icount_ -= 1;
        d.jump_to(d.regs_.pc - 48, target & ~15u);
    }
}

// --- Shifts and rotates -------------------------------------------------------------------

// Right shifts by a constant store the two's complement of the count.
void tms34010_ops::sla_k_rd(tms34010_device& d, uint16_t op) { RD = shift_left_arithmetic(ST, RD, constant_of(op)); }
void tms34010_ops::sll_k_rd(tms34010_device& d, uint16_t op) { RD = shift_left_logical(ST, RD, constant_of(op)); }
void tms34010_ops::sra_k_rd(tms34010_device& d, uint16_t op) { RD = shift_right_arithmetic(ST, RD, -constant_of(op) & 31); }
void tms34010_ops::srl_k_rd(tms34010_device& d, uint16_t op) { RD = shift_right_logical(ST, RD, -constant_of(op) & 31); }
void tms34010_ops::rl_k_rd(tms34010_device& d, uint16_t op) { RD = rotate_left(ST, RD, constant_of(op)); }
// By a register: the five low bits of Rs; the right shifts take their two's complement.
void tms34010_ops::sla_rs_rd(tms34010_device& d, uint16_t op) { RD = shift_left_arithmetic(ST, RD, RS & 31); }
void tms34010_ops::sll_rs_rd(tms34010_device& d, uint16_t op) { RD = shift_left_logical(ST, RD, RS & 31); }
void tms34010_ops::sra_rs_rd(tms34010_device& d, uint16_t op) { RD = shift_right_arithmetic(ST, RD, -RS & 31); }
void tms34010_ops::srl_rs_rd(tms34010_device& d, uint16_t op) { RD = shift_right_logical(ST, RD, -RS & 31); }
void tms34010_ops::rl_rs_rd(tms34010_device& d, uint16_t op) { RD = rotate_left(ST, RD, RS & 31); }
void tms34010_ops::lmo_rs_rd(tms34010_device& d, uint16_t op) { RD = leftmost_one(ST, RS); }

// --- Two-register arithmetic and logic ----------------------------------------------------

void tms34010_ops::add_rs_rd(tms34010_device& d, uint16_t op) { RD = add_flags(ST, RD, RS, 0); }
void tms34010_ops::addc_rs_rd(tms34010_device& d, uint16_t op) {
    RD = add_flags(ST, RD, RS, (ST & st_c) ? 1 : 0);
}
void tms34010_ops::sub_rs_rd(tms34010_device& d, uint16_t op) { RD = sub_flags(ST, RD, RS, 0); }
void tms34010_ops::subb_rs_rd(tms34010_device& d, uint16_t op) {
    RD = sub_flags(ST, RD, RS, (ST & st_c) ? 1 : 0);
}
void tms34010_ops::cmp_rs_rd(tms34010_device& d, uint16_t op) { sub_flags(ST, RD, RS, 0); }
void tms34010_ops::btst_rs_rd(tms34010_device& d, uint16_t op) { set_z(ST, !((RD >> (RS & 31)) & 1)); }
void tms34010_ops::move_rs_rd(tms34010_device& d, uint16_t op) {
    RD = RS;
    set_nz_clear_v(ST, RD);
}
// MOVE Rs, Rd across the files: bit 4 names the source file, the destination is the other.
void tms34010_ops::move_rs_rd_other(tms34010_device& d, uint16_t op) {
    uint32_t value = RS;
    d.regs_.r[reg_index((op & 0x0F) | ((op & 0x10) ^ 0x10))] = value;
    set_nz_clear_v(ST, value);
}
void tms34010_ops::and_rs_rd(tms34010_device& d, uint16_t op) { RD &= RS; set_z(ST, RD == 0); }
void tms34010_ops::andn_rs_rd(tms34010_device& d, uint16_t op) { RD &= ~RS; set_z(ST, RD == 0); }
void tms34010_ops::or_rs_rd(tms34010_device& d, uint16_t op) { RD |= RS; set_z(ST, RD == 0); }
void tms34010_ops::xor_rs_rd(tms34010_device& d, uint16_t op) { RD ^= RS; set_z(ST, RD == 0); }

// --- Multiply and divide ------------------------------------------------------------------
// An even Rd names the pair Rd:Rd+1 (high word in Rd, low word in Rd+1); an odd Rd holds a
// 32-bit value on its own.

void tms34010_ops::mpys_rs_rd(tms34010_device& d, uint16_t op) {
    multiply_signed(ST, RD, is_even(op) ? &d.regs_.r[pair_index(op)] : nullptr, RS, d.field_size(1));
}
// MPYU: Rs is the FS1-bit unsigned multiplier; only Z is affected.
void tms34010_ops::mpyu_rs_rd(tms34010_device& d, uint16_t op) {
    int size = d.field_size(1);
    uint64_t multiplier = size < 32 ? RS & ((1u << size) - 1) : RS;
    uint64_t product = uint64_t(RD) * multiplier;
    if (is_even(op)) {
        RD = uint32_t(product >> 32);
        d.regs_.r[pair_index(op)] = uint32_t(product);
        set_z(ST, product == 0);
    } else {
        RD = uint32_t(product);
        set_z(ST, RD == 0);
    }
}

// DIVS: quotient to Rd, remainder (sign of the dividend) to Rd+1 for an even Rd. Division by
// zero or a quotient that does not fit sets V and leaves the registers alone. An odd Rd
// takes one cycle less.
void tms34010_ops::divs_rs_rd(tms34010_device& d, uint16_t op) {
    int64_t divisor = int32_t(RS);
    if (is_even(op)) {
        uint32_t& low = d.regs_.r[pair_index(op)];
        int64_t dividend = int64_t((uint64_t(RD) << 32) | low);
        if (divisor == 0 || (dividend == INT64_MIN && divisor == -1)) {
            ST |= st_v;
            return;
        }
        int64_t quotient = dividend / divisor;
        if (quotient < INT32_MIN || quotient > INT32_MAX) {
            ST |= st_v;
            return;
        }
        RD = uint32_t(quotient);
        low = uint32_t(dividend % divisor);
    } else {
        d.icount_ += 1;
        int64_t dividend = int32_t(RD);
        int64_t quotient = divisor ? dividend / divisor : 0;
        if (divisor == 0 || quotient > INT32_MAX) {
            ST |= st_v;
            return;
        }
        RD = uint32_t(quotient);
    }
    set_nz_clear_v(ST, RD);
}
void tms34010_ops::divu_rs_rd(tms34010_device& d, uint16_t op) {
    uint64_t divisor = RS;
    if (divisor == 0) {
        ST |= st_v;
        return;
    }
    if (is_even(op)) {
        uint32_t& low = d.regs_.r[pair_index(op)];
        uint64_t dividend = (uint64_t(RD) << 32) | low;
        uint64_t quotient = dividend / divisor;
        if (quotient > UINT32_MAX) {
            ST |= st_v;
            return;
        }
        RD = uint32_t(quotient);
        low = uint32_t(dividend % divisor);
    } else {
        RD = uint32_t(RD / divisor);
    }
    ST &= ~st_v;
    set_z(ST, RD == 0);
}
void tms34010_ops::mods_rs_rd(tms34010_device& d, uint16_t op) {
    int64_t divisor = int32_t(RS);
    if (divisor == 0) {
        ST |= st_v;
        return;
    }
    RD = uint32_t(int64_t(int32_t(RD)) % divisor);
    set_nz_clear_v(ST, RD);
}
void tms34010_ops::modu_rs_rd(tms34010_device& d, uint16_t op) {
    if (RS == 0) {
        ST |= st_v;
        return;
    }
    RD %= RS;
    ST &= ~st_v;
    set_z(ST, RD == 0);
}

// --- XY arithmetic ------------------------------------------------------------------------
// Y in the high half, X in the low half, each 16-bit signed. Flags describe the two halves
// for window tests: N = (X result is 0), C = sign of Y, Z = (Y result is 0), V = sign of X.

namespace {
inline void set_xy_flags(uint32_t& st, uint32_t x, uint32_t y) {
    st = (st & ~st_flags) | ((x & 0xFFFF) == 0 ? st_n : 0) | ((y & 0x8000) ? st_c : 0) |
         ((y & 0xFFFF) == 0 ? st_z : 0) | ((x & 0x8000) ? st_v : 0);
}
}  // namespace

void tms34010_ops::addxy_rs_rd(tms34010_device& d, uint16_t op) {
    uint32_t x = (RD + RS) & 0xFFFF;
    uint32_t y = ((RD >> 16) + (RS >> 16)) & 0xFFFF;
    RD = (y << 16) | x;
    set_xy_flags(ST, x, y);
}
void tms34010_ops::subxy_rs_rd(tms34010_device& d, uint16_t op) {
    uint32_t x = (RD - RS) & 0xFFFF;
    uint32_t y = ((RD >> 16) - (RS >> 16)) & 0xFFFF;
    RD = (y << 16) | x;
    set_xy_flags(ST, x, y);
}
void tms34010_ops::cmpxy_rs_rd(tms34010_device& d, uint16_t op) {
    set_xy_flags(ST, (RD - RS) & 0xFFFF, ((RD >> 16) - (RS >> 16)) & 0xFFFF);
}
void tms34010_ops::movx_rs_rd(tms34010_device& d, uint16_t op) { RD = (RD & 0xFFFF0000u) | (RS & 0xFFFF); }
void tms34010_ops::movy_rs_rd(tms34010_device& d, uint16_t op) { RD = (RD & 0x0000FFFFu) | (RS & 0xFFFF0000u); }

// --- MOVE: register to memory (flags unaffected) ------------------------------------------

void tms34010_ops::move_rs_ird(tms34010_device& d, uint16_t op) {
    d.write_field(RD, d.field_size(field_of(op)), RS);
}
void tms34010_ops::move_rs_irdp(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t value = RS;
    uint32_t address = RD;
    RD = address + uint32_t(size);
    d.write_field(address, size, value);
}
void tms34010_ops::move_rs_mird(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t value = RS;
    RD -= uint32_t(size);
    d.write_field(RD, size, value);
}
void tms34010_ops::move_rs_irdd(tms34010_device& d, uint16_t op) {
    uint32_t address = RD + sign_extend_16(d.fetch());
    d.write_field(address, d.field_size(field_of(op)), RS);
}
void tms34010_ops::move_rs_abs(tms34010_device& d, uint16_t op) {
    uint32_t address = d.fetch_long();
    d.write_field(address, d.field_size(field_of(op)), RD);
}

// --- MOVE: memory to register (N, Z, V = 0) -----------------------------------------------

namespace {
inline void load(tms34010_device& d, uint32_t& target, uint32_t value, uint32_t& st) {
    target = value;
    set_nz_clear_v(st, value);
}
}  // namespace

void tms34010_ops::move_irs_rd(tms34010_device& d, uint16_t op) {
    load(d, RD, d.read_field_f(RS, field_of(op)), ST);
}
void tms34010_ops::move_irsp_rd(tms34010_device& d, uint16_t op) {
    uint32_t address = RS;
    RS = address + uint32_t(d.field_size(field_of(op)));
    load(d, RD, d.read_field_f(address, field_of(op)), ST);
}
void tms34010_ops::move_mirs_rd(tms34010_device& d, uint16_t op) {
    RS -= uint32_t(d.field_size(field_of(op)));
    load(d, RD, d.read_field_f(RS, field_of(op)), ST);
}
void tms34010_ops::move_irsd_rd(tms34010_device& d, uint16_t op) {
    uint32_t address = RS + sign_extend_16(d.fetch());
    load(d, RD, d.read_field_f(address, field_of(op)), ST);
}
void tms34010_ops::move_abs_rd(tms34010_device& d, uint16_t op) {
    uint32_t address = d.fetch_long();
    load(d, RD, d.read_field_f(address, field_of(op)), ST);
}

// --- MOVE: memory to memory (flags unaffected) --------------------------------------------

void tms34010_ops::move_irs_ird(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    d.write_field(RD, size, d.read_field(RS, size));
}
void tms34010_ops::move_irsp_irdp(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t source = RS;
    RS = source + uint32_t(size);
    uint32_t value = d.read_field(source, size);
    uint32_t target = RD;
    RD = target + uint32_t(size);
    d.write_field(target, size, value);
}
void tms34010_ops::move_mirs_mird(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    RS -= uint32_t(size);
    uint32_t value = d.read_field(RS, size);
    RD -= uint32_t(size);
    d.write_field(RD, size, value);
}
void tms34010_ops::move_irsd_irdd(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t source = RS + sign_extend_16(d.fetch());
    uint32_t target = RD + sign_extend_16(d.fetch());
    d.write_field(target, size, d.read_field(source, size));
}
void tms34010_ops::move_irsd_irdp(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t value = d.read_field(RS + sign_extend_16(d.fetch()), size);
    uint32_t target = RD;
    RD = target + uint32_t(size);
    d.write_field(target, size, value);
}
void tms34010_ops::move_abs_irdp(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t value = d.read_field(d.fetch_long(), size);
    uint32_t target = RD;
    RD = target + uint32_t(size);
    d.write_field(target, size, value);
}
void tms34010_ops::move_abs_abs(tms34010_device& d, uint16_t op) {
    int size = d.field_size(field_of(op));
    uint32_t source = d.fetch_long();
    uint32_t target = d.fetch_long();
    d.write_field(target, size, d.read_field(source, size));
}

// --- MOVB: bytes at any bit address, sign-extended into registers -------------------------

void tms34010_ops::movb_rs_ird(tms34010_device& d, uint16_t op) { d.write_field(RD, 8, RS); }
void tms34010_ops::movb_irs_rd(tms34010_device& d, uint16_t op) {
    load(d, RD, sign_extend_8(d.read_field(RS, 8)), ST);
}
void tms34010_ops::movb_irs_ird(tms34010_device& d, uint16_t op) {
    d.write_field(RD, 8, d.read_field(RS, 8));
}
void tms34010_ops::movb_rs_irdd(tms34010_device& d, uint16_t op) {
    uint32_t address = RD + sign_extend_16(d.fetch());
    d.write_field(address, 8, RS);
}
void tms34010_ops::movb_irsd_rd(tms34010_device& d, uint16_t op) {
    uint32_t address = RS + sign_extend_16(d.fetch());
    load(d, RD, sign_extend_8(d.read_field(address, 8)), ST);
}
void tms34010_ops::movb_irsd_irdd(tms34010_device& d, uint16_t op) {
    uint32_t source = RS + sign_extend_16(d.fetch());
    uint32_t target = RD + sign_extend_16(d.fetch());
    d.write_field(target, 8, d.read_field(source, 8));
}
void tms34010_ops::movb_rs_abs(tms34010_device& d, uint16_t op) {
    uint32_t address = d.fetch_long();
    d.write_field(address, 8, RD);
}
void tms34010_ops::movb_abs_rd(tms34010_device& d, uint16_t op) {
    uint32_t address = d.fetch_long();
    load(d, RD, sign_extend_8(d.read_field(address, 8)), ST);
}
void tms34010_ops::movb_abs_abs(tms34010_device& d, uint16_t op) {
    uint32_t source = d.fetch_long();
    uint32_t target = d.fetch_long();
    d.write_field(target, 8, d.read_field(source, 8));
}
