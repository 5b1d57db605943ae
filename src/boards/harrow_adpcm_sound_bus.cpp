// The 6809's memory map on the ADPCM sound board. Every chip whose output a write changes is
// brought up to the current emulated time first, so the change lands at its exact time.
#include "boards/harrow_adpcm_sound.h"

// The 6809 itself reads ROM and RAM through its direct pages; these paths serve everyone else
// (tests, other callers) and show the same bytes.
uint32_t harrow_adpcm_sound::bus_t::read(uint32_t address) {
    address &= 0xFFFF;
    if (address >= 0xC000) return board_.program_rom_[0x1C000 + (address - 0xC000)];
    if (address >= 0x4000) return board_.program_rom_[(board_.rom_bank_ & 3) * 0x8000 + (address - 0x4000)];
    if (address < 0x2000) return board_.ram_[address];
    return board_.read_io(uint16_t(address));
}

void harrow_adpcm_sound::bus_t::write(uint32_t address, uint32_t data, uint32_t mask) {
    board_.write_byte(uint16_t(address), uint8_t(data));
}

uint8_t harrow_adpcm_sound::read_io(uint16_t address) {
    switch (address & 0xFC00) {
    case 0x2400:
        return ym2151_.read(address & 1);
    case 0x2C00:
        return oki_.read_status();
    case 0x3000:
        // Reading the latch acknowledges the command; the byte stays readable.
        cpu_.set_line(mc6809e_device::irq_line, line_clear);
        return latch_;
    default:
        return 0xFF;
    }
}

void harrow_adpcm_sound::write_byte(uint16_t address, uint8_t data) {
    if (address < 0x2000) {
        ram_[address] = data;
        ram_dirty_.mark_byte(address);
        return;
    }
    switch (address & 0xFC00) {
    case 0x2000:
        set_rom_bank(data);
        break;
    case 0x2400:
        ++ym_write_count_;
        ym2151_.write(address & 1, data);
        break;
    case 0x2800:
        ++dac_write_count_;
        dac_.set_value((float(data) - 128.0f) / 128.0f);
        break;
    case 0x2C00:
        ++oki_write_count_;
        oki_.write_command(data);
        break;
    case 0x3400:
        // Voices already playing fetch their next bytes through the new bank.
        oki_.update();
        sample_bank_ = data & 7;
        break;
    default:
        // 0x3000 (the latch) and 0x3C00 accept writes without effect; the rest is unmapped.
        break;
    }
}
