// The ADPCM sound board: construction, wiring, reset and the command latch.
#include "boards/harrow_adpcm_sound.h"

#include <algorithm>

#include "emu/running_machine.h"
#include "emu/state_io.h"

harrow_adpcm_sound::harrow_adpcm_sound(running_machine& machine)
    : machine_(machine), bus_(*this), cpu_("adpcm:cpu", cpu_clock),
      program_rom_(program_rom_size, 0xFF), sample_rom_(2 * sample_image_size, 0x00) {}

void harrow_adpcm_sound::attach(std::vector<uint8_t> program_rom, std::vector<uint8_t> sample_rom1,
                                std::vector<uint8_t> sample_rom2, sound_source_list& sources) {
    // Unprogrammed EPROM reads 0xFF; missing sample space is silence-coded zeros.
    program_rom_ = std::move(program_rom);
    program_rom_.resize(program_rom_size, 0xFF);
    sample_rom_ = std::move(sample_rom1);
    sample_rom_.resize(sample_image_size, 0x00);
    sample_rom_.resize(2 * sample_image_size, 0x00);
    std::copy_n(sample_rom2.begin(), std::min(sample_rom2.size(), sample_image_size), sample_rom_.begin() + sample_image_size);

    cpu_.set_bus(bus_);
    // RAM and program ROM are read (RAM also written) by the 6809 straight from host memory;
    // the ports between them stay on the bus.
    cpu_.set_direct_window(0x0000, ram_size, ram_.data(), ram_.data(), &ram_dirty_);
    cpu_.set_direct_window(0xC000, 0x4000, program_rom_.data() + 0x1C000);
    map_rom_bank();
    cpu_.set_machine(machine_);
    machine_.add_cpu(cpu_);
    cpu_.start();

    ym2151_.configure(machine_, ym2151_clock, ym2151_gain);
    dac_.configure(machine_, dac_rate, dac_gain);
    oki_.configure(machine_, oki_rate, oki_gain);
    sources.push_back(&ym2151_);
    sources.push_back(&dac_);
    sources.push_back(&oki_);

    // The YM2151's IRQ output is wired straight to FIRQ, level for level.
    ym2151_.set_interrupt_callback(
        [this](int state) { cpu_.set_line(mc6809e_device::firq_line, state ? line_assert : line_clear); });
    oki_.set_read_function([this](uint32_t address) { return read_sample(address); });
    latch_timer_ = machine_.timer_alloc("adpcm.latch", [this](int32_t data) { latch_command(data); });
}

void harrow_adpcm_sound::reset() {
    cpu_.reset();
    clear_cpu_lines();
    if (latch_timer_) latch_timer_->disarm();
    ym2151_.reset();
    oki_.reset();
}

void harrow_adpcm_sound::hold_reset(bool held) {
    if (held) {
        set_rom_bank(0);
        clear_cpu_lines();
        if (latch_timer_) latch_timer_->disarm();
        cpu_.set_line(line_reset, line_assert);
    } else {
        cpu_.set_line(line_reset, line_clear);
    }
}

// 0x4000-0xBFFF shows one of four 32 KiB banks of the program ROM (bank values 4-7 repeat
// them).
void harrow_adpcm_sound::set_rom_bank(uint8_t bank) {
    rom_bank_ = bank & 7;
    map_rom_bank();
}

void harrow_adpcm_sound::map_rom_bank() {
    cpu_.set_direct_window(0x4000, 0x8000, program_rom_.data() + (rom_bank_ & 3) * 0x8000);
}

void harrow_adpcm_sound::write_command(uint8_t data) {
    ++command_count_;
    // Latched through a zero-delay timer so the 6809 sees the command at the emulated time
    // of the main processor's write, not at the end of its own slice.
    if (latch_timer_) latch_timer_->arm(time_zero, data, time_never);
}

void harrow_adpcm_sound::latch_command(int32_t data) {
    latch_ = uint8_t(data);
    cpu_.set_line(mc6809e_device::irq_line, line_assert);
}

void harrow_adpcm_sound::clear_cpu_lines() {
    cpu_.set_line(mc6809e_device::irq_line, line_clear);
    cpu_.set_line(mc6809e_device::firq_line, line_clear);
    cpu_.set_line(mc6809e_device::nmi_line, line_clear);
}

uint8_t harrow_adpcm_sound::read_sample(uint32_t address) const {
    // The upper half of the OKI's space is fixed on the last 128 KiB of the first sample
    // ROM; the lower half is a 128 KiB window the program moves with the sample bank.
    static constexpr uint32_t bank_base[8] = {0x40000, 0x40000, 0x20000, 0x00000,
                                              0xE0000, 0xC0000, 0xA0000, 0x80000};
    address &= okim6295_source::address_mask;
    if (address < 0x20000) return sample_rom_[bank_base[sample_bank_] + address];
    return sample_rom_[0x60000 + address - 0x20000];
}

void harrow_adpcm_sound::visit_state(state_io& io) {
    io.section("adpcm");
    cpu_.visit_state(io);
    io.memory(ram_.data(), ram_.size(), &ram_dirty_);
    io.ranged<uint8_t>(rom_bank_, 0, 7);
    if (io.loading()) map_rom_bank();
    io.ranged<uint8_t>(sample_bank_, 0, 7);
    io.item(latch_);
    io.item(command_count_);
    io.item(oki_write_count_);
    io.item(ym_write_count_);
    io.item(dac_write_count_);
    ym2151_.visit_state(io);
    dac_.visit_state(io);
    oki_.visit_state(io);
}
