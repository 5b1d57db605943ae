// The ADSP-2105's two memory maps on the Vocade board and its memory-mapped control registers.
#include "boards/vocade_audio.h"

#include "emu/running_machine.h"

namespace {
// Both buses drop everything above the 14-bit address before decoding, so an address past 0x3FFF
// wraps into the map.
constexpr uint32_t address_mask = 0x3FFF;
// Program memory.
constexpr uint32_t internal_program_end = 0x0400;
constexpr uint32_t external_program_start = 0x0800, external_program_end = 0x2000;
constexpr uint32_t program_latch_start = 0x3000, program_latch_end = 0x3004;
// Data memory.
constexpr uint32_t data_ram_end = 0x0800;
constexpr uint32_t rom_window_start = 0x2000, rom_window_end = 0x3000;
constexpr uint32_t rom_bank_select = 0x3000;
constexpr uint32_t data_latch_start = 0x3400, data_latch_end = 0x3404;
constexpr uint32_t second_ram_start = 0x3800, second_ram_end = 0x3A00;
constexpr uint32_t control_start = 0x3FE0;

// The unsigned subtraction makes one compare test start <= address < end: for 0x07FF against
// 0x0800-0x2000 the difference wraps to 0xFFFFFFFF and fails.
inline bool within(uint32_t address, uint32_t start, uint32_t end) { return address - start < end - start; }
}  // namespace

// Program memory: the latches appear in the top 16 bits of a 24-bit word.
uint32_t vocade_audio::pbus::read(uint32_t address) {
    address &= address_mask;
    if (address < internal_program_end) return board_.internal_program_[address];
    if (within(address, external_program_start, external_program_end))
        return board_.external_program_[address - external_program_start];
    // Any of the four latch addresses reads the input word in bits 8-23 and marks it taken, which
    // drops IRQ2.
    if (within(address, program_latch_start, program_latch_end)) return uint32_t(board_.take_input()) << 8;
    return 0;
}

void vocade_audio::pbus::write(uint32_t address, uint32_t data, uint32_t) {
    address &= address_mask;
    // The mask is not used here, so a program write always replaces the whole 24-bit word.
    data &= 0xFFFFFF;
    if (address < internal_program_end) board_.internal_program_[address] = data;
    else if (within(address, external_program_start, external_program_end))
        board_.external_program_[address - external_program_start] = data;
    else if (within(address, program_latch_start, program_latch_end))
        board_.write_output(uint16_t(data >> 8));
}

uint32_t vocade_audio::dbus::read(uint32_t address) { return board_.data_read(address & address_mask); }

void vocade_audio::dbus::write(uint32_t address, uint32_t data, uint32_t mask) {
    board_.data_write(address & address_mask, uint16_t(data), uint16_t(mask));
}

uint16_t vocade_audio::data_read(uint32_t address) {
    if (address < data_ram_end) return data_ram_[address];
    if (within(address, external_program_start, external_program_end))
        return uint16_t(external_program_[address - external_program_start] >> 8);
    if (within(address, rom_window_start, rom_window_end))
        return rom_[(size_t(rom_bank_ % page_count_) * page_words + (address - rom_window_start)) % rom_.size()];
    if (within(address, data_latch_start, data_latch_end)) return take_input();
    if (within(address, second_ram_start, second_ram_end)) return second_data_ram_[address - second_ram_start];
    if (address >= control_start) return read_control(int(address - control_start));
    // Unmapped data addresses read 0xFFFF, and so does the bank select at 0x3000, which lies just
    // past the ROM window.
    return 0xFFFF;
}

void vocade_audio::data_write(uint32_t address, uint16_t data, uint16_t mask) {
    // Bits outside `mask` keep their old value. Every RAM and register write except the latch
    // write goes through this.
    const auto merged = [&](uint16_t old) { return uint16_t((old & ~mask) | (data & mask)); };
    if (address < data_ram_end) {
        data_ram_[address] = merged(data_ram_[address]);
    } else if (within(address, external_program_start, external_program_end)) {
        // The data side reaches the top 16 bits of the program word; its low byte stays.
        uint32_t& word = external_program_[address - external_program_start];
        // For word 0x123456, data 0xABCD and a full mask, this gives 0xABCD56.
        word = (uint32_t(merged(uint16_t(word >> 8))) << 8) | (word & 0xFF);
    } else if (address == rom_bank_select) {
        // Only the low 11 bits are kept, the range the state accepts. A bank beyond the ROM's
        // pages wraps only when the window is read.
        rom_bank_ = data & 0x7FF;
    } else if (within(address, data_latch_start, data_latch_end)) {
        // The latch takes the whole data word whatever the mask.
        write_output(data);
    } else if (within(address, second_ram_start, second_ram_end)) {
        second_data_ram_[address - second_ram_start] = merged(second_data_ram_[address - second_ram_start]);
    } else if (address >= control_start) {
        // The merge uses the stored register value; write_control stores the result before acting
        // on it.
        write_control(int(address - control_start), merged(registers_[address - control_start]));
    }
}

uint16_t vocade_audio::read_control(int r) {
    switch (r) {
    case flag_data: {
        // Pins set as inputs read a level that changes at every read: programs that wait for
        // a flag input to move see it move.
        const uint16_t direction = registers_[flag_direction];
        // Output pins give the written value and input pins give the toggle. With direction
        // 0x0002, bit 1 comes from the register and bit 2 alternates between reads.
        const uint16_t value = uint16_t((registers_[flag_data] & direction) | (flag_toggle_ & ~direction));
        flag_toggle_ ^= 6;
        return value;
    }
    case timer_count:
        // A read updates the register from the cycle count without rebasing, so the timer keeps
        // its start.
        if (timer_.enabled) update_timer_count(false);
        return registers_[timer_count];
    default:
        return registers_[size_t(r)];
    }
}

void vocade_audio::write_control(int r, uint16_t value) {
    registers_[size_t(r)] = value;
    switch (r) {
    case sport1_autobuffer:
        if (!(value & 0x0002)) stop_output();
        break;
    case timer_scale: {
        // The low byte plus one gives 1-256, the range the state checks on load.
        const uint32_t scale = (value & 0xFF) + 1u;
        if (scale == timer_.scale) break;
        if (timer_.enabled) {
            // The count reached under the old scale becomes the start count, so the restart under
            // the new scale continues from it.
            update_timer_count(true);
            timer_.scale = scale;
            restart_timer();
        } else {
            timer_.scale = scale;
        }
        break;
    }
    case timer_count:
        // A written count is where the next restart counts down from.
        timer_.start_count = value;
        if (timer_.enabled) restart_timer();
        break;
    case timer_period:
        if (value == timer_.period) break;
        if (timer_.enabled) {
            update_timer_count(true);
            timer_.period = value;
            restart_timer();
        } else {
            timer_.period = value;
        }
        break;
    case system_control:
        if (value & 0x0200) {
            // Boot force: the processor restarts from a fresh boot of the current page.
            cpu_.set_line(line_reset, line_assert);
            cpu_.set_line(line_reset, line_clear);
            boot_load();
            // Clearing the register keeps later writes to it from seeing the boot bit still set.
            registers_[system_control] = 0;
        }
        // The same enable bit that serial_transmit checks. Clearing it stops the output even when
        // a boot was just forced.
        if (!(value & 0x0800)) stop_output();
        break;
    default:
        break;
    }
}
