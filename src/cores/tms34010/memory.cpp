// Field accesses of any size at any bit address, and the shift-register transfer mode.
#include "cores/tms34010/memory.h"

// The bus paths stay out of line: inlined into every handler, they would cost the direct
// pages' path registers and code space.
uint16_t tms34010_device::read_word_from_bus(uint32_t bit_address) {
    ++effects_;  // the bus may answer with side effects or a value that moves with time
    return uint16_t(bus_->read(bit_address & ~15u));
}

// Used when the pair is outside a direct page or starts at a page's last word: each word goes
// through read_word on its own, low word at the lower address.
uint32_t tms34010_device::read_word_pair_apart(uint32_t bit_address) {
    return read_word(bit_address) | (uint32_t(read_word(bit_address + 16)) << 16);
}

void tms34010_device::write_word_pair_apart(uint32_t bit_address, uint32_t value) {
    write_word(bit_address, uint16_t(value), 0xFFFF);
    write_word(bit_address + 16, uint16_t(value >> 16), 0xFFFF);
}

void tms34010_device::write_word_to_bus(uint32_t bit_address, uint16_t data, uint16_t mask) {
    bus_->write(bit_address & ~15u, data, mask);
}

uint32_t tms34010_device::read_field_any(uint32_t bit_address, int size) {
    // In shift-register transfer mode, a field access outside the I/O registers only hands its
    // address and shiftreg_ to the callback, if one is set; the read yields 0.
    if (shiftreg_mode_ && !tms34010_detail::is_io_register(bit_address)) [[unlikely]] {
        ++effects_;
        if (to_shiftreg_cb_) to_shiftreg_cb_(bit_address, shiftreg_);
        return 0;
    }
    uint32_t shift = bit_address & 15;
    uint32_t base = bit_address & ~15u;
    uint32_t end = shift + uint32_t(size);
    uint32_t value;
    // end is one past the field's last bit counted from the first word: shift 12 and size 8 give
    // 20, which means two words and 2 more cycles.
    if (end <= 16) {
        value = uint32_t(read_word(base)) >> shift;
    } else if (end <= 32) {
        value = (read_word(base) | (uint32_t(read_word(base + 16)) << 16)) >> shift;
        icount_ -= 2;
    } else {
        // An end above 32, as shift 15 and size 32 give 47, spans three words; they are gathered
        // in 64 bits so the shift drops none of the field.
        uint64_t all = read_word(base) | (uint64_t(read_word(base + 16)) << 16) |
                       (uint64_t(read_word(base + 32)) << 32);
        value = uint32_t(all >> shift);
        icount_ -= 4;
    }
    return value & tms34010_detail::field_mask(size);
}

void tms34010_device::write_field_any(uint32_t bit_address, int size, uint32_t value) {
    if (shiftreg_mode_ && !tms34010_detail::is_io_register(bit_address)) [[unlikely]] {
        ++effects_;
        if (from_shiftreg_cb_) from_shiftreg_cb_(bit_address, shiftreg_);
        return;
    }
    uint32_t shift = bit_address & 15;
    uint32_t base = bit_address & ~15u;
    uint64_t mask = uint64_t(tms34010_detail::field_mask(size)) << shift;
    uint64_t data = uint64_t(value) << shift;
    // Each pass handles one word, whose lanes are the mask's low 16 bits; the loop stops once the
    // shifted mask is empty.
    for (int word = 0; mask != 0; ++word, mask >>= 16, data >>= 16, base += 16) {
        uint16_t lanes = uint16_t(mask);
        if (lanes == 0) continue;
        if (word > 0) icount_ -= 2;
        // Whole bytes and words go out under a lane mask; any other part, such as 0x0FF0 from
        // shift 4 and size 8, is read, merged and written back whole.
        if (lanes == 0xFFFF || lanes == 0x00FF || lanes == 0xFF00) {
            write_word(base, uint16_t(data), lanes);
        } else {
            uint16_t old = read_word(base);
            write_word(base, uint16_t((old & ~lanes) | (uint16_t(data) & lanes)), 0xFFFF);
        }
    }
}

