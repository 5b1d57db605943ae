// Status-flag helpers shared by the instruction handlers (inline: they are on the hot path).
#pragma once

#include <cstdint>

#include "cores/tms34010/registers.h"

namespace tms34010 {

// N and Z of a result as they stand in ST: one selection (Z alone for 0, else N from the sign).
// A caller may hand in Z's bit from a host register (the run loop), sparing a constant load.
inline uint32_t nz_of(uint32_t value, uint32_t z = st_z) { return value ? value & st_n : z; }

inline void set_nz(uint32_t& st, uint32_t value, uint32_t z = st_z) { st = (st & ~(st_n | st_z)) | nz_of(value, z); }

// Loads into a register: N and Z from the value, V cleared, C kept.
inline void set_nz_clear_v(uint32_t& st, uint32_t value, uint32_t z = st_z) {
    st = (st & ~(st_n | st_z | st_v)) | nz_of(value, z);
}

// C and V as they stand in ST (bits 30 and 28), put together before the one shift.
inline uint32_t carry_overflow(bool carry, bool overflow) { return (uint32_t(carry) * 4 + uint32_t(overflow)) << 28; }

inline void set_z(uint32_t& st, bool zero) { st = (st & ~st_z) | (zero ? st_z : 0); }

inline void set_c(uint32_t& st, bool carry) { st = (st & ~st_c) | (carry ? st_c : 0); }

// a + b + carry_in with all four flags: C is the carry out of bit 31, V the signed overflow. Both
// come from the host's own add (the overflow builtins) in two steps for the carry in; at most
// one step carries, and the signed steps overflow together only when the second undoes the first.
inline uint32_t add_flags(uint32_t& st, uint32_t a, uint32_t b, uint32_t carry_in, uint32_t z = st_z) {
#if defined(__x86_64__)
    // Without a carry in, C and V are the flags of the host's one add.
    if (__builtin_constant_p(carry_in) && carry_in == 0) {
        bool carry, overflow;
        asm("addl %[b], %[a]" : [a] "+r"(a), "=@ccc"(carry), "=@cco"(overflow) : [b] "rm"(b));
        st = (st & ~st_flags) | nz_of(a, z) | carry_overflow(carry, overflow);
        return a;
    }
#endif
    uint32_t partial, result;
    const bool carry = __builtin_add_overflow(a, b, &partial) | __builtin_add_overflow(partial, carry_in, &result);
    int32_t signed_partial, signed_result;
    const bool overflow = __builtin_add_overflow(int32_t(a), int32_t(b), &signed_partial) ^
                          __builtin_add_overflow(signed_partial, int32_t(carry_in), &signed_result);
    st = (st & ~st_flags) | nz_of(result, z) | carry_overflow(carry, overflow);
    return result;
}

// a - b - borrow_in with all four flags: C is the borrow (b + borrow_in exceeds a unsigned), V
// the signed overflow, taken as in add_flags.
inline uint32_t sub_flags(uint32_t& st, uint32_t a, uint32_t b, uint32_t borrow_in, uint32_t z = st_z) {
#if defined(__x86_64__)
    // Without a borrow in, C (the host's carry, a borrow after a subtract) and V are the flags
    // of the host's one subtract.
    if (__builtin_constant_p(borrow_in) && borrow_in == 0) {
        bool borrow, overflow;
        asm("subl %[b], %[a]" : [a] "+r"(a), "=@ccc"(borrow), "=@cco"(overflow) : [b] "rm"(b));
        st = (st & ~st_flags) | nz_of(a, z) | carry_overflow(borrow, overflow);
        return a;
    }
#endif
    uint32_t partial, result;
    const bool borrow = __builtin_sub_overflow(a, b, &partial) | __builtin_sub_overflow(partial, borrow_in, &result);
    int32_t signed_partial, signed_result;
    const bool overflow = __builtin_sub_overflow(int32_t(a), int32_t(b), &signed_partial) ^
                          __builtin_sub_overflow(signed_partial, int32_t(borrow_in), &signed_result);
    st = (st & ~st_flags) | nz_of(result, z) | carry_overflow(borrow, overflow);
    return result;
}

// Condition codes of JRcc/JAcc, as a table over the 16 combinations of N C Z V (st >> 28).
constexpr uint16_t condition_mask(int cc) {
    uint16_t mask = 0;
    for (int flags = 0; flags < 16; ++flags) {
        bool n = flags & 8, c = flags & 4, z = flags & 2, v = flags & 1;
        bool take = false;
        switch (cc) {
        case 0x0: take = true; break;               // UC
        case 0x1: take = !n && !z; break;           // P
        case 0x2: take = c || z; break;             // LS
        case 0x3: take = !c && !z; break;           // HI
        case 0x4: take = n != v; break;             // LT
        case 0x5: take = n == v; break;             // GE
        case 0x6: take = (n != v) || z; break;      // LE
        case 0x7: take = (n == v) && !z; break;     // GT
        case 0x8: take = c; break;                  // C, LO, B
        case 0x9: take = !c; break;                 // NC, HS, NB
        case 0xA: take = z; break;                  // Z, EQ
        case 0xB: take = !z; break;                 // NZ, NE
        case 0xC: take = v; break;                  // V
        case 0xD: take = !v; break;                 // NV
        case 0xE: take = n; break;                  // N
        case 0xF: take = !n; break;                 // NN
        }
        if (take) mask |= uint16_t(1u << flags);
    }
    return mask;
}

inline bool condition_true(uint32_t st, int cc) {
    static constexpr uint16_t masks[16] = {
        condition_mask(0), condition_mask(1), condition_mask(2),  condition_mask(3),
        condition_mask(4), condition_mask(5), condition_mask(6),  condition_mask(7),
        condition_mask(8), condition_mask(9), condition_mask(10), condition_mask(11),
        condition_mask(12), condition_mask(13), condition_mask(14), condition_mask(15)};
    return (masks[cc] >> (st >> 28)) & 1;
}

// Shifts and rotates: `count` is 0-31, and a count of 0 moves nothing and clears C.

// The last bit shifted out to the left or to the right (0 for a count of 0), without a branch:
// the shift is done one bit wider.
inline bool carry_out_left(uint32_t value, int count) { return (uint64_t(value) << count) >> 32 & 1; }
inline bool carry_out_right(uint32_t value, int count) { return (uint64_t(value) << 1) >> count & 1; }

// N C Z V: V is set when the sign bit changes at any step of the shift, that is when the
// top count+1 bits of the operand are not all equal.
inline uint32_t shift_left_arithmetic(uint32_t& st, uint32_t value, int count) {
    uint32_t result = value << count;
    bool carry = carry_out_left(value, count);
    bool overflow = false;
    if (count) {
        uint32_t top = uint32_t(int32_t(value) >> (31 - count));  // count+1 bits, sign-filled
        overflow = top != 0 && top != 0xFFFFFFFFu;
    }
    st = (st & ~st_flags) | (result & st_n) | (result == 0 ? st_z : 0) | (carry ? st_c : 0) |
         (overflow ? st_v : 0);
    return result;
}

// C and Z as they stand in ST (bits 30 and 29), put together before the one shift.
inline uint32_t carry_zero(bool carry, bool zero) { return (uint32_t(carry) * 2 + uint32_t(zero)) << 29; }

// C Z only. The shift one bit wider leaves the last bit out in bit 32, moved to C's place.
inline uint32_t shift_left_logical(uint32_t& st, uint32_t value, int count) {
#if defined(__x86_64__)
    // The host's shift leaves the last bit out in its carry and Z from the result; for a
    // count of 0 it leaves the flags alone, and the test before it stands (C clear, Z from
    // the value unchanged).
    bool carry, zero;
    asm("testl %[v], %[v]\n\tshll %%cl, %[v]" : [v] "+r"(value), "=@ccc"(carry), "=@ccz"(zero) : "c"(count));
    st = (st & ~(st_c | st_z)) | carry_zero(carry, zero);
    return value;
#else
    const uint64_t wide = uint64_t(value) << count;
    const uint32_t result = uint32_t(wide);
    st = (st & ~(st_c | st_z)) | (uint32_t(wide >> 2) & st_c) | (result == 0 ? st_z : 0);
    return result;
#endif
}

// N C Z; V unaffected.
inline uint32_t shift_right_arithmetic(uint32_t& st, uint32_t value, int count) {
    uint32_t result = uint32_t(int32_t(value) >> count);
    set_c(st, carry_out_right(value, count));
    set_nz(st, result);
    return result;
}

// C Z only. The last bit out (bit count - 1) shifted into C's place: none for a count of 0.
inline uint32_t shift_right_logical(uint32_t& st, uint32_t value, int count) {
#if defined(__x86_64__)
    // As in shift_left_logical.
    bool carry, zero;
    asm("testl %[v], %[v]\n\tshrl %%cl, %[v]" : [v] "+r"(value), "=@ccc"(carry), "=@ccz"(zero) : "c"(count));
    st = (st & ~(st_c | st_z)) | carry_zero(carry, zero);
    return value;
#else
    const uint32_t result = value >> count;
    const uint32_t carry = uint32_t((uint64_t(value) << 31) >> count) & st_c;
    st = (st & ~(st_c | st_z)) | carry | (result == 0 ? st_z : 0);
    return result;
#endif
}

// C takes the last bit rotated out of bit 31; Z from the result.
inline uint32_t rotate_left(uint32_t& st, uint32_t value, int count) {
    uint32_t result = count ? (value << count) | (value >> (32 - count)) : value;
    set_c(st, carry_out_left(value, count));
    set_z(st, result == 0);
    return result;
}

// MPYS: `rs` holds the `size`-bit signed multiplier. With `low` (an even Rd) the 64-bit
// product goes to Rd (high) and *low, N and Z from all of it; else the low 32 bits to Rd.
inline void multiply_signed(uint32_t& st, uint32_t& rd, uint32_t* low, uint32_t rs, int size, uint32_t z = st_z) {
    int32_t multiplier = size < 32 ? int32_t(rs << (32 - size)) >> (32 - size) : int32_t(rs);
    int64_t product = int64_t(int32_t(rd)) * multiplier;
    if (low) {
        // N is the high word's sign.
        const uint32_t high = uint32_t(uint64_t(product) >> 32);
        rd = high;
        *low = uint32_t(product);
        st = (st & ~(st_n | st_z)) | (product ? high & st_n : z);
    } else {
        rd = uint32_t(product);
        set_nz(st, rd, z);
    }
}

// The one's complement of the bit number of the leftmost one (31 - n); 0 and Z for 0.
inline uint32_t leftmost_one(uint32_t& st, uint32_t value) {
    set_z(st, value == 0);
    return value == 0 ? 0 : uint32_t(__builtin_clz(value));
}

}  // namespace tms34010
