// Memory access and address generation, inline because nearly every instruction uses them.
// Program memory words are 24 bits; data memory words 16. The board's direct pages answer
// plain RAM without a call through the bus.
#pragma once

#include "cores/adsp2105/adsp2105.h"

#define ADSP2105_ALWAYS_INLINE inline __attribute__((always_inline))

ADSP2105_ALWAYS_INLINE uint32_t adsp2105_device::program_read(uint32_t address) {
    if (const uint32_t* page = program_pages_[address >> page_shift]) [[likely]]
        return page[address & (page_words - 1)] & 0xFFFFFF;
    return pbus_ ? pbus_->read(address) & 0xFFFFFF : 0;
}

ADSP2105_ALWAYS_INLINE void adsp2105_device::program_write(uint32_t address, uint32_t data) {
    if (uint32_t* page = program_pages_[address >> page_shift]) [[likely]] {
        page[address & (page_words - 1)] = data & 0xFFFFFF;
        return;
    }
    if (pbus_) pbus_->write(address, data & 0xFFFFFF, 0xFFFFFF);
}

ADSP2105_ALWAYS_INLINE uint16_t adsp2105_device::data_read(uint32_t address) {
    if (const uint16_t* page = data_pages_[address >> page_shift]) [[likely]]
        return page[address & (page_words - 1)];
    return dbus_ ? uint16_t(dbus_->read(address)) : 0xFFFF;
}

ADSP2105_ALWAYS_INLINE void adsp2105_device::data_write(uint32_t address, uint16_t data) {
    if (uint16_t* page = data_pages_[address >> page_shift]) [[likely]] {
        page[address & (page_words - 1)] = data;
        return;
    }
    if (dbus_) dbus_->write(address, data, 0xFFFF);
}

// Post-modify: I += M, and with a non-zero L the result wraps inside the buffer
// [base, base + L). The manual requires |M| < L; a larger step leaves the buffer once.
ADSP2105_ALWAYS_INLINE void adsp2105_device::post_modify(int n, int m) {
    int32_t next = int32_t(regs_.i[size_t(n)]) + regs_.m[size_t(m)];
    if (const int32_t length = regs_.l[size_t(n)]) {
        const int32_t base = regs_.base[size_t(n)];
        if (next >= base + length) next -= length;
        else if (next < base) next += length;
    }
    regs_.i[size_t(n)] = uint16_t(next & int32_t(adsp2105::address_mask));
}

namespace adsp2105 {
// DAG1's bit-reverse mode mirrors all 14 address bits.
constexpr uint32_t reverse14(uint32_t a) {
    uint32_t r = 0;
    for (int bit = 0; bit < 14; ++bit) r |= ((a >> bit) & 1) << (13 - bit);
    return r;
}
}  // namespace adsp2105

ADSP2105_ALWAYS_INLINE uint32_t adsp2105_device::dag_address(int n, int m) {
    uint32_t address = regs_.i[size_t(n)];
    post_modify(n, m);
    if (n < 4 && (regs_.mstat & adsp2105::mstat::bit_rev)) [[unlikely]]
        address = adsp2105::reverse14(address);
    return address;
}

// Loads of a data register from a bus or an immediate: SE and MR2 are 8 bits wide and read
// back sign-extended; loading MR1 sign-extends it into MR2, so MR holds the loaded value
// as a 40-bit number.
ADSP2105_ALWAYS_INLINE void adsp2105_device::write_dreg(int code, uint16_t value) {
    using namespace adsp2105;
    if (code == SE || code == MR2) [[unlikely]]
        value = uint16_t(int16_t(int8_t(value)));
    else if (code == MR1)
        regs_.r[MR2] = (value & 0x8000) ? 0xFFFF : 0;
    regs_.r[size_t(code)] = value;
}
