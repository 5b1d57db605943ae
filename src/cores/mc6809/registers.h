// The MC6809E programmer's model: two accumulators (A:B form D), two index registers, two
// stack pointers, the direct page register and the condition codes.
#pragma once

#include <cstdint>

struct mc6809_registers {
    uint16_t pc = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t u = 0;
    uint16_t s = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t dp = 0;
    uint8_t cc = 0;

    uint16_t d() const { return uint16_t(a << 8 | b); }
    void set_d(uint16_t value) {
        a = uint8_t(value >> 8);
        b = uint8_t(value);
    }
    bool operator==(const mc6809_registers&) const = default;
};

// Condition code bits, most significant first.
namespace cc_bits {
constexpr uint8_t e = 0x80;  // entire state stacked (tells RTI how much to pull)
constexpr uint8_t f = 0x40;  // FIRQ mask
constexpr uint8_t h = 0x20;  // half carry (bit 3 to bit 4), used by DAA
constexpr uint8_t i = 0x10;  // IRQ mask
constexpr uint8_t n = 0x08;
constexpr uint8_t z = 0x04;
constexpr uint8_t v = 0x02;
constexpr uint8_t c = 0x01;
}  // namespace cc_bits
