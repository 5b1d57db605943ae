// Shift and rotate flag rules. A count of 0 moves nothing and clears C.
#include "cores/tms34010/alu.h"

namespace tms34010 {

// N C Z V: V is set when the sign bit changes at any step of the shift, that is when the
// top count+1 bits of the operand are not all equal.
uint32_t shift_left_arithmetic(uint32_t& st, uint32_t value, int count) {
    uint32_t result = value << count;
    bool carry = count ? (value >> (32 - count)) & 1 : false;
    bool overflow = false;
    if (count) {
        uint32_t top = uint32_t(int32_t(value) >> (31 - count));  // count+1 bits, sign-filled
        overflow = top != 0 && top != 0xFFFFFFFFu;
    }
    st = (st & ~st_flags) | (result & st_n) | (result == 0 ? st_z : 0) | (carry ? st_c : 0) |
         (overflow ? st_v : 0);
    return result;
}

// C Z only.
uint32_t shift_left_logical(uint32_t& st, uint32_t value, int count) {
    uint32_t result = value << count;
    set_c(st, count ? (value >> (32 - count)) & 1 : false);
    set_z(st, result == 0);
    return result;
}

// N C Z; V unaffected.
uint32_t shift_right_arithmetic(uint32_t& st, uint32_t value, int count) {
    uint32_t result = uint32_t(int32_t(value) >> count);
    set_c(st, count ? (value >> (count - 1)) & 1 : false);
    set_nz(st, result);
    return result;
}

// C Z only.
uint32_t shift_right_logical(uint32_t& st, uint32_t value, int count) {
    uint32_t result = value >> count;
    set_c(st, count ? (value >> (count - 1)) & 1 : false);
    set_z(st, result == 0);
    return result;
}

// C takes the last bit rotated out of bit 31; Z from the result.
uint32_t rotate_left(uint32_t& st, uint32_t value, int count) {
    uint32_t result = count ? (value << count) | (value >> (32 - count)) : value;
    set_c(st, count ? (value >> (32 - count)) & 1 : false);
    set_z(st, result == 0);
    return result;
}

// The one's complement of the bit number of the leftmost one (31 - n); 0 and Z for 0.
uint32_t leftmost_one(uint32_t& st, uint32_t value) {
    set_z(st, value == 0);
    return value == 0 ? 0 : uint32_t(__builtin_clz(value));
}

}  // namespace tms34010
