// The Vocade sound board: construction and wiring, the board reset and boot, the two latches
// and the state.
#include "boards/vocade_audio.h"

#include <algorithm>

#include "emu/running_machine.h"
#include "emu/state_io.h"

namespace {
// Program and data addresses of the RAMs the core reaches directly.
constexpr uint32_t external_program_start = 0x0800;
constexpr uint32_t second_data_ram_start = 0x3800;
// An unprogrammed ROM byte.
constexpr uint16_t rom_fill = 0x00FF;
}  // namespace

vocade_audio::vocade_audio(running_machine& machine)
    : machine_(machine), pbus_(*this), dbus_(*this), cpu_("vocade", cpu_clock), rom_(min_rom_words, rom_fill),
      internal_program_(internal_program_words, 0), external_program_(external_program_words, 0),
      data_ram_(data_ram_words, 0), second_data_ram_(second_data_ram_words, 0) {}

void vocade_audio::attach(std::vector<uint16_t> rom, sound_source_list& sources) {
    rom_ = std::move(rom);
    if (rom_.size() < min_rom_words) rom_.resize(min_rom_words, rom_fill);
    // Pages of 4096 words: the ROM's size in bytes / 8192.
    page_count_ = uint32_t(std::max<size_t>(1, rom_.size() * 2 / 8192));

    cpu_.set_machine(machine_);
    machine_.add_cpu(cpu_);
    cpu_.set_program_bus(pbus_);
    cpu_.set_data_bus(dbus_);
    cpu_.set_program_window(0, uint32_t(internal_program_.size()), internal_program_.data());
    cpu_.set_program_window(external_program_start, uint32_t(external_program_.size()), external_program_.data());
    cpu_.set_data_window(0, uint32_t(data_ram_.size()), data_ram_.data());
    cpu_.set_data_window(second_data_ram_start, uint32_t(second_data_ram_.size()), second_data_ram_.data());
    cpu_.set_sport_tx_callback([this](int port, uint16_t data, uint16_t mask) { serial_transmit(port, data, mask); });
    cpu_.set_timer_enable_callback([this](int state) { set_timer_enabled(state); });
    cpu_.pc_query = [this] { return uint32_t(cpu_.pc()); };
    cpu_.start();

    reset_timer_ = machine_.timer_alloc("vocade.reset", [this](int32_t) { board_reset(); });
    input_timer_ = machine_.timer_alloc("vocade.input", [this](int32_t data) { latch_input(data); });
    output_timer_ = machine_.timer_alloc("vocade.output", [this](int32_t data) { latch_output(data); });
    transfer_timer_ = machine_.timer_alloc("vocade.transfer", [this](int32_t param) { transfer(param); });
    timer_interrupt_timer_ = machine_.timer_alloc("vocade.timer", [this](int32_t param) { timer_fired(param); });
    irq1_clear_timer_ = machine_.timer_alloc(
        "vocade.irq1", [this](int32_t) { cpu_.set_line(adsp2105_device::irq1_line, line_clear); });

    output_.configure(machine_, output_rate_, output_gain);
    sources.push_back(&output_);
    board_reset();
}

// The reset the main board's reset line causes, and the boot that follows it: the control
// registers clear, the interrupt requests drop, both latches read as read, and the
// processor's internal program RAM is loaded from ROM page 0. The output keeps running.
void vocade_audio::board_reset() {
    registers_.fill(0);
    rom_bank_ = 0;
    autobuffer_ = {};
    cpu_.set_line(adsp2105_device::irq0_line, line_clear);
    cpu_.set_line(adsp2105_device::irq1_line, line_clear);
    cpu_.set_line(adsp2105_device::irq2_line, line_clear);
    status_ |= status_output_read | status_input_read;
    boot_load();
    // The timer's registers read 0 after the reset; its model follows them.
    timer_ = {};
    if (timer_interrupt_timer_) timer_interrupt_timer_->disarm();
}

// The boot page of the current ROM bank: 4096 ROM bytes in the processor's boot format.
void vocade_audio::boot_load() {
    std::array<uint8_t, page_words> page;
    const size_t first = (size_t(rom_bank_) * page_words) % rom_.size();
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(rom_[(first + i) % rom_.size()]);
    cpu_.boot_load(page.data(), page.size(), internal_program_.data(), internal_program_.size());
}

void vocade_audio::set_reset(bool held) {
    if (held) {
        reset_timer_->arm(time_zero, 0, time_never);
        cpu_.set_line(line_reset, line_assert);
    } else {
        cpu_.set_line(line_reset, line_clear);
    }
}

// Both latches change at the next synchronisation point, so the other processor sees the
// word at the emulated time of the write rather than at the end of the writer's slice.
void vocade_audio::write_data(uint8_t data) {
    ++in_count_;
    input_timer_->arm(time_zero, data, time_never);
}

void vocade_audio::latch_input(int32_t data) {
    input_latch_ = uint16_t(data);
    status_ &= uint16_t(~status_input_read);
    cpu_.set_line(adsp2105_device::irq2_line, line_assert);
}

uint16_t vocade_audio::take_input() {
    status_ |= status_input_read;
    cpu_.set_line(adsp2105_device::irq2_line, line_clear);
    return input_latch_;
}

uint16_t vocade_audio::read_data() {
    status_ |= status_output_read;
    return output_latch_;
}

void vocade_audio::write_output(uint16_t word) {
    ++out_count_;
    pending_output_ = word;
    output_timer_->arm(time_zero, word, time_never);
}

void vocade_audio::latch_output(int32_t) {
    status_ &= uint16_t(~status_output_read);
    output_latch_ = pending_output_;
}

void vocade_audio::pulse_line(int line) {
    cpu_.set_line(line, line_assert);
    cpu_.set_line(line, line_clear);
}

uint64_t vocade_audio::cycles_now() const {
    const int64_t used = cpu_.in_slice() ? int64_t(cpu_.slice_cycles()) - int64_t(cpu_.cycles_remaining()) : 0;
    return cpu_.cycles_done() + uint64_t(std::max<int64_t>(used, 0));
}

void vocade_audio::visit_state(state_io& io) {
    io.section("vocade");
    cpu_.visit_state(io);
    io.fixed(internal_program_);
    io.fixed(external_program_);
    io.fixed(data_ram_);
    io.fixed(second_data_ram_);
    io.item(registers_);
    io.ranged<uint16_t>(rom_bank_, 0, 0x7FF);
    io.item(status_);
    io.item(input_latch_);
    io.item(output_latch_);
    io.item(pending_output_);
    io.item(flag_toggle_);
    io.item(timer_.enabled);
    io.ranged<uint32_t>(timer_.scale, 1, 256);
    io.item(timer_.period);
    io.item(timer_.start_count);
    io.item(timer_.start_cycle);
    io.item(timer_.interrupts);
    io.item(timer_.ignore);
    io.ranged<uint8_t>(autobuffer_.index, 0, 7);
    io.item(autobuffer_.length);
    io.item(autobuffer_.step);
    io.item(output_rate_.numerator);
    io.item(output_rate_.denominator);
    if (io.loading() && (output_rate_.numerator == 0 || output_rate_.denominator == 0))
        state_io::fail("an output rate is zero");
    if (io.loading()) output_.set_rate(output_rate_);
    io.item(in_count_);
    io.item(out_count_);
    io.item(dacirq_count_);
    output_.visit_state(io);
}
