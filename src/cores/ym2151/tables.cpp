// The YM2151's tables. The chip holds a quarter-wave log-sine ROM and an exponential ROM and
// works entirely in the log domain: an operator adds its attenuation to the log-sine value and
// converts back through the exponential table. We compute both from their definitions.
#include "cores/ym2151/tables.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// The manual's note table: key code 4A (A4) with KF = 0 sounds 440 Hz at fM = 3,579,545 Hz.
// One sample is 64 input clocks, so the step of a 20-bit phase accumulator for frequency f is
// f × 64 / fM × 2^20, independent of the clock actually used.
constexpr double reference_clock = 3579545.0;
constexpr int a4_position = 8 * 64;   // A is the 9th note of the octave counted from C#

// DT1 table in phase steps (1 step = fM / 64 / 2^20 Hz, about 0.053 Hz).
constexpr uint8_t detune1_table[3][32] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// Which steps of an 8-step cycle add an extra increment, for rate & 3. Each rate step adds a
// quarter of the speed; four rate steps double it.
constexpr uint8_t eg_pattern_low[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};
constexpr uint8_t eg_pattern_high[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 1},
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
};

ym2151_tables build_tables() {
    ym2151_tables t{};
    for (int i = 0; i < 1024; ++i) {
        int quarter = i & 255;
        if (i & 256) quarter = 255 - quarter;
        double s = std::sin((quarter + 0.5) * pi / 512.0);
        int value = static_cast<int>(std::lround(-std::log2(s) * 256.0));
        t.log_sine[i] = static_cast<uint16_t>(value | ((i & 512) ? 0x8000 : 0));
    }
    for (int i = 0; i < 256; ++i)
        t.exp[i] = static_cast<uint16_t>(std::lround(8191.0 * std::exp2(-i / 256.0)));
    for (int i = 0; i < 1024; ++i)
        t.sine_total[i] = static_cast<uint16_t>((t.log_sine[i] & 0x7FFF) + (t.log_sine[i] & 0x8000 ? t.level_negative : 0));
    for (uint32_t s = 0; s < t.level_negative; ++s) {
        const int level = t.exp[s & 255] >> (s >> 8);
        t.level[s] = static_cast<int16_t>(level);
        t.level[s + t.level_negative] = static_cast<int16_t>(-level);
    }
    const double a4_step = 440.0 * 64.0 / reference_clock * 1048576.0;
    for (int i = 0; i < 768; ++i)
        t.note_step[i] = static_cast<uint32_t>(std::lround(a4_step * 8.0 * std::exp2((i - a4_position) / 768.0)));
    for (int d = 0; d < 3; ++d)
        for (int k = 0; k < 32; ++k) t.detune1[d + 1][k] = detune1_table[d][k];
    for (int rate = 0; rate < 64; ++rate)
        for (int step = 0; step < 8; ++step) {
            uint8_t inc;
            if (rate == 0) inc = 0;
            else if (rate < 48) inc = eg_pattern_low[rate & 3][step];
            else if (rate < 60) {
                int base = 1 << ((rate - 48) >> 2);
                inc = static_cast<uint8_t>(base + base * eg_pattern_high[rate & 3][step]);
            } else inc = 8;
            t.eg_step[rate][step] = inc;
        }
    return t;
}

}  // namespace

const ym2151_tables& ym2151_get_tables() {
    static const ym2151_tables tables = build_tables();
    return tables;
}
