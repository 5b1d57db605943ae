// Serial port 1 in autobuffer mode: the processor sets up a circular buffer of samples and
// the port fetches one word per sample period from data memory without the program's help,
// raising IRQ1 each time it wraps. The board moves the words in blocks (half a buffer at a
// time, at the rate the port would take them) into the queue DAC.
#include "boards/vocade_audio.h"

#include <algorithm>

#include "emu/running_machine.h"

namespace {
__extension__ typedef unsigned __int128 wide;
constexpr uint64_t attoseconds_per_cycle = attoseconds_per_second / vocade_audio::cpu_clock;
// Without the internal serial clock the port runs from the board's clock: 32 us a sample.
constexpr uint64_t external_sample_attoseconds = 32'000'000'000'000;
constexpr int channels = 1;
constexpr size_t max_transfer_words = 2048;
constexpr emu_time irq1_pulse{0, 100'000'000'000};  // 100 ns

emu_time from_wide_attoseconds(wide as) {
    const wide seconds = as / wide(attoseconds_per_second);
    if (seconds >= wide(never_seconds)) return time_never;
    return emu_time{int32_t(seconds), int64_t(as % wide(attoseconds_per_second))};
}
}  // namespace

void vocade_audio::serial_transmit(int port, uint16_t, uint16_t) {
    if (port != 1) return;
    if ((registers_[system_control] & 0x0800) && (registers_[sport1_autobuffer] & 0x0002)) {
        const uint16_t control = registers_[sport1_autobuffer];
        const int n = (control >> 9) & 7;
        const int m = ((control >> 7) & 3) | (n & 4);
        // The buffer starts on a 16-word boundary.
        cpu_.set_index_register(n, uint16_t(cpu_.index_register(n) & 0x3FF0));
        autobuffer_.index = uint8_t(n);
        autobuffer_.length = cpu_.length_register(n);
        autobuffer_.step = cpu_.modify_register(m);
        start_autobuffer();
    } else {
        stop_output();
    }
}

void vocade_audio::start_autobuffer() {
    // Internal serial clock: 2 x (divider + 1) processor cycles a bit, 16 bits a word.
    uint64_t period_cycles_numerator;  // sample period in processor cycles
    sample_rate rate;
    if (registers_[sport1_control] & 0x4000) {
        period_cycles_numerator = 2 * (uint64_t(registers_[sport1_clock_divide]) + 1) * 16 * channels;
        rate = sample_rate(cpu_clock, period_cycles_numerator);
    } else {
        period_cycles_numerator = external_sample_attoseconds / attoseconds_per_cycle;
        rate = sample_rate(default_rate);
    }
    const uint64_t period_as = period_cycles_numerator * attoseconds_per_cycle;

    output_.update();
    output_rate_ = rate;
    output_.set_rate(rate);
    output_.set_enabled(true);

    if (autobuffer_.step == 0) return;
    const wide transfer_as =
        wide(period_as) * autobuffer_.length / (wide(2) * channels * autobuffer_.step);
    const emu_time every = from_wide_attoseconds(transfer_as);
    transfer_timer_->arm(every, 0, every);
}

void vocade_audio::stop_output() {
    output_.update();
    output_.set_enabled(false);
    output_.queue().clear();
    transfer_timer_->disarm();
}

// Half a buffer's words (at the step the program chose) from data memory into the queue.
void vocade_audio::transfer(int32_t) {
    const int n = autobuffer_.index;
    const uint32_t step = autobuffer_.step, length = autobuffer_.length;
    const size_t count = std::min<size_t>(step ? length / (2 * step) : length / 2, max_transfer_words);
    std::array<int16_t, max_transfer_words> words;
    uint32_t address = cpu_.index_register(n);
    for (size_t i = 0; i < count; ++i) {
        words[i] = int16_t(data_read(address & 0x3FFF));
        address += step;
    }

    output_.update();
    std::vector<int16_t>& queue = output_.queue();
    queue.insert(queue.end(), words.begin(), words.begin() + ptrdiff_t(count));
    if (queue.size() > queue_limit) queue.erase(queue.begin(), queue.end() - ptrdiff_t(queue_keep));
    ++dacirq_count_;

    const uint32_t base = cpu_.circular_base(n);
    if (address >= base + length) {
        address = base;
        cpu_.set_line(adsp2105_device::irq1_line, line_assert);
        irq1_clear_timer_->arm(irq1_pulse, 0, time_never);
    }
    cpu_.set_index_register(n, uint16_t(address & 0x3FFF));
}
