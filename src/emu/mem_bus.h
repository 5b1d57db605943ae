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

    // Row moves of a 16-bit bus (the TMS34010's PIXBLT and FILL). moves_words says whether
    // the `count` consecutive words from `address` on are memory that reads without side
    // effects and that no other address of the map reaches; where it does, the caller may
    // read and write them a row at a time, and elsewhere goes word by word.
    virtual bool moves_words(uint32_t /*address*/, uint32_t /*count*/) const { return false; }
    // Word i as read(address + 16 i) gives it.
    virtual void read_words(uint32_t address, uint32_t count, uint16_t* out) {
        for (uint32_t i = 0; i < count; ++i) out[i] = uint16_t(read(address + 16 * i));
    }
    // Word i as write(address + 16 i, data[i], masks[i]) stores it; masks of 0 are left out.
    virtual void write_words(uint32_t address, uint32_t count, const uint16_t* data, const uint16_t* masks) {
        for (uint32_t i = 0; i < count; ++i)
            if (masks[i]) write(address + 16 * i, data[i], masks[i]);
    }
};
