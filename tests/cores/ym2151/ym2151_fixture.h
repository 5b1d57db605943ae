// Test fixture for the YM2151 engine: a fake owner that records timer requests and IRQ
// changes, register helpers in the manual's terms and simple signal measurements.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "cores/ym2151/ym2151.h"
#include "emu/state_io.h"

// Output rate at the board's clock: one sample per 64 input clocks.
constexpr double ym_sample_rate = 3579545.0 / 64.0;

// Operators by the manual's names and their register offsets within a block (M1, M2, C1, C2
// order in the register map) and key-on bits of register 0x08.
enum ym_op { M1, C1, M2, C2 };
constexpr int ym_reg_offset[4] = {0x00, 0x10, 0x08, 0x18};  // indexed by ym_op
constexpr uint8_t ym_key_bit[4] = {0x08, 0x10, 0x20, 0x40};  // indexed by ym_op
constexpr uint8_t ym_key_all = 0x78;

// The engine's saved state, to compare two engines that should have come to the same one.
inline std::vector<uint8_t> saved_state(ym2151_engine& chip) {
    std::vector<uint8_t> bytes;
    state_io io = state_io::saver(bytes);
    chip.visit_state(io);
    io.finish();
    return bytes;
}

class fake_ym2151_owner : public ym2151_interface {
public:
    std::vector<std::pair<int, int32_t>> timer_requests;
    std::vector<bool> irq_changes;

    void ym2151_timer_request(int timer, int32_t duration) override { timer_requests.emplace_back(timer, duration); }
    void ym2151_interrupt_changed(bool asserted) override { irq_changes.push_back(asserted); }
};

class ym2151_test : public ::testing::Test {
protected:
    fake_ym2151_owner owner;
    ym2151_engine chip{owner};

    void reg(uint8_t address, uint8_t data) {
        chip.write(0, address);
        chip.write(1, data);
    }
    void op_reg(uint8_t block, int channel, ym_op op, uint8_t data) {
        reg(static_cast<uint8_t>(block + ym_reg_offset[op] + channel), data);
    }

    // A channel with every operator at full attack, no decay, the given algorithm and both
    // outputs on; `loud` operators have total level 0, the others 127 (silent).
    void voice(int channel, int algorithm, std::initializer_list<ym_op> loud, uint8_t kc = 0x4A) {
        reg(static_cast<uint8_t>(0x20 + channel), static_cast<uint8_t>(0xC0 | algorithm));
        reg(static_cast<uint8_t>(0x28 + channel), kc);
        reg(static_cast<uint8_t>(0x30 + channel), 0);
        for (ym_op op : {M1, C1, M2, C2}) {
            op_reg(0x40, channel, op, 0x01);
            op_reg(0x60, channel, op, 127);
            op_reg(0x80, channel, op, 0x1F);
            op_reg(0xA0, channel, op, 0x00);
            op_reg(0xC0, channel, op, 0x00);
            op_reg(0xE0, channel, op, 0x0F);
        }
        for (ym_op op : loud) op_reg(0x60, channel, op, 0);
    }
    void key(int channel, uint8_t operators = ym_key_all) { reg(0x08, static_cast<uint8_t>(operators | channel)); }

    // Renders n samples of both outputs.
    std::pair<std::vector<int32_t>, std::vector<int32_t>> render_stereo(int n) {
        std::vector<int32_t> left(n), right(n);
        for (int i = 0; i < n; ++i) chip.generate(left[i], right[i]);
        return {left, right};
    }
    // Renders n samples and returns the left output.
    std::vector<int32_t> render(int n) { return render_stereo(n).first; }
    const ym2151_operator& op_state(int channel, ym_op op) { return chip.state().channel[channel].op[op]; }
};

// Frequency in Hz from the first and last rising zero crossings, interpolated between samples.
inline double measure_frequency(const std::vector<int32_t>& s) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * ym_sample_rate / (last - first);
}

inline int32_t peak(const std::vector<int32_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int32_t p = 0;
    for (size_t i = from; i < s.size() && i < to; ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

inline double rms(const std::vector<int32_t>& s) {
    double sum = 0;
    for (int32_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }
