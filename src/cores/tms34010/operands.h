// The operand fields of an opcode word, shared by the decoder and the instruction handlers.
#pragma once

#include <array>
#include <cstdint>

#include "cores/tms34010/registers.h"

namespace tms34010 {

// Rs is in bits 5-8 and its file in bit 4, so bits 4-8 index a table of the registers.
inline constexpr auto rs_by_bits_4_to_8 = [] {
    std::array<uint8_t, 32> map{};
    for (int bits = 0; bits < 32; ++bits) map[bits] = reg_map[((bits >> 1) & 15) | ((bits & 1) << 4)];
    return map;
}();
constexpr int rs_index(uint16_t op) { return rs_by_bits_4_to_8[(op >> 4) & 31]; }
constexpr int rd_index(uint16_t op) { return reg_index(op & 0x1F); }
// Multiply and divide: an even Rd names the pair Rd:Rd+1 (high word in Rd, low in Rd+1).
constexpr bool is_even(uint16_t op) { return (op & 1) == 0; }
constexpr int pair_index(uint16_t op) { return reg_index((op & 0x10) | ((op & 15) + 1)); }
constexpr int field_of(uint16_t op) { return (op >> 9) & 1; }
constexpr int constant_of(uint16_t op) { return (op >> 5) & 31; }
// ADDK, SUBK and MOVK encode 32 as 0.
constexpr uint32_t constant_1_32(uint16_t op) { return constant_of(op) ? uint32_t(constant_of(op)) : 32; }
constexpr uint32_t sign_extend_16(uint16_t word) { return uint32_t(int32_t(int16_t(word))); }
constexpr uint32_t sign_extend_8(uint32_t byte) { return uint32_t(int32_t(int8_t(uint8_t(byte)))); }

}  // namespace tms34010
