// A processor reaches memory only through the bus its board implements with its memory map.
#pragma once

#include <cstdint>

class mem_bus {
public:
    virtual ~mem_bus() = default;
    // The value occupies the low bits of the bus width; unmapped addresses read all ones.
    virtual uint32_t read(uint32_t address) = 0;
    // On a 16-bit bus the word becomes (old & ~mask) | (data & mask); the byte-wide sound
    // processor's buses ignore the mask.
    virtual void write(uint32_t address, uint32_t data, uint32_t mask) = 0;
};
