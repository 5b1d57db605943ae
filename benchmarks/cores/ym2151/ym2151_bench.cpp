// YM2151 sample rate with all eight channels sounding. The board needs 55,930 samples per
// second; the engine should manage at least 100 times that.
#include <benchmark/benchmark.h>

#include <iterator>

#include "cores/ym2151/ym2151.h"

namespace {

class null_owner : public ym2151_interface {
public:
    // Timer requests and interrupt changes are dropped, so only sample generation is timed and no
    // timer ever fires.
    void ym2151_timer_request(int, int32_t) override {}
    void ym2151_interrupt_changed(bool) override {}
};

// Writes the register number to port 0, then the data to port 1; the data goes to the register
// most recently selected.
void write(ym2151_engine& chip, uint8_t address, uint8_t data) {
    chip.write(0, address);
    chip.write(1, data);
}

void eight_channels(benchmark::State& state) {
    null_owner owner;
    ym2151_engine chip(owner);
    const bool lfo = state.range(0) != 0;
    if (lfo) {
        // Register 0x19 is written twice: a value with bit 7 clear sets amplitude depth, then one
        // with bit 7 set sets phase depth, 0x40 each time.
        write(chip, 0x18, 0xC8);
        write(chip, 0x19, 0x40);
        write(chip, 0x19, 0xC0);
        write(chip, 0x1B, 0x02);
    }
    for (int ch = 0; ch < 8; ++ch) {
        // Both outputs on, feedback 3, algorithm taken from the channel number; channel 5 gives
        // 0xC0 | 0x18 | 5 = 0xDD.
        write(chip, static_cast<uint8_t>(0x20 + ch), static_cast<uint8_t>(0xC0 | 3 << 3 | ch));  // every algorithm
        write(chip, static_cast<uint8_t>(0x28 + ch), static_cast<uint8_t>(0x30 + ch * 5));
        write(chip, static_cast<uint8_t>(0x38 + ch), lfo ? 0x31 : 0x00);
        for (int slot = 0; slot < 4; ++slot) {
            // Operator registers step by 8 per slot, so slot 2 of channel 3 is offset 19 (0x40 +
            // 19 = 0x53).
            const uint8_t s = static_cast<uint8_t>(8 * slot + ch);
            write(chip, 0x40 + s, static_cast<uint8_t>(slot + 1));
            write(chip, 0x60 + s, 0x10);
            write(chip, 0x80 + s, 0x1C);
            write(chip, 0xA0 + s, 0x82);
            write(chip, 0xC0 + s, 0x01);
            write(chip, 0xE0 + s, 0x24);
        }
        // Keys on all four operators of this channel.
        write(chip, 0x08, static_cast<uint8_t>(0x78 | ch));
    }
    // In blocks of 256 samples, as the board's sound stream asks for them.
    int32_t left[256], right[256];
    for (auto _ : state) {
        chip.generate(left, right, std::size(left));
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    const double samples = static_cast<double>(state.iterations()) * std::size(left);
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    // Counted as a rate of host time, so a value of 100 means 100 times the board's real-time
    // need.
    state.counters["x_realtime"] = benchmark::Counter(samples / 55930.0, benchmark::Counter::kIsRate);
}

}  // namespace

// Runs once with the LFO off and once with it on.
BENCHMARK(eight_channels)->Arg(0)->Arg(1)->ArgName("lfo");
