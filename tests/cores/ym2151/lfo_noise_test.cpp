// LFO (rate, waveforms, AMD/AMS, PMD/PMS) and the noise generator on channel 7.
#include "ym2151_fixture.h"

namespace {

// Largest normalised autocorrelation over lags 16..2048: near 1 for a periodic signal.
double best_autocorrelation(const std::vector<int32_t>& s) {
    double best = 0;
    const size_t n = s.size() - 2048;
    for (size_t lag = 16; lag <= 2048; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < n; ++i) {
            xy += static_cast<double>(s[i]) * s[i + lag];
            xx += static_cast<double>(s[i]) * s[i];
            yy += static_cast<double>(s[i + lag]) * s[i + lag];
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

int sign_changes(const std::vector<int32_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

}  // namespace

TEST_F(ym2151_test, noise_replaces_c2_of_channel_7_with_a_non_periodic_signal) {
    for (int channel : {6, 7}) {
        chip.reset();
        reg(0x0F, 0x80 | 20);
        voice(channel, 7, {C2});
        key(channel);
        const auto out = render(8192);
        EXPECT_GT(rms(out), 4000) << "channel " << channel;
        if (channel == 7) EXPECT_LT(best_autocorrelation(out), 0.3);
        else EXPECT_GT(best_autocorrelation(out), 0.95);  // other channels keep their sine
    }
    // Without NE channel 7 is an ordinary channel.
    chip.reset();
    reg(0x0F, 20);
    voice(7, 7, {C2});
    key(7);
    EXPECT_GT(best_autocorrelation(render(8192)), 0.95);
}

TEST_F(ym2151_test, noise_frequency_rises_with_nfrq_and_follows_the_envelope) {
    auto noise = [&](uint8_t nfrq, uint8_t tl) {
        chip.reset();
        reg(0x0F, static_cast<uint8_t>(0x80 | nfrq));
        voice(7, 7, {C2});
        op_reg(0x60, 7, C2, tl);
        key(7);
        return render(32768);
    };
    const int slow = sign_changes(noise(0, 0));
    const int middle = sign_changes(noise(16, 0));
    const int fast = sign_changes(noise(31, 0));
    EXPECT_LT(slow * 1.5, middle);
    EXPECT_LT(middle * 4, fast);
    EXPECT_NEAR(db(rms(noise(31, 16)) / rms(noise(31, 0))), -12.0, 0.3);
}

TEST_F(ym2151_test, lfo_square_am_switches_at_the_lfrq_rate_with_the_ams_depth) {
    // LFRQ 0xFF is about 52.9 Hz and each step of the high nibble halves it. Square AM with
    // AMD 127 attenuates by 0 and about 23.9, 47.8 or 95.6 dB for AMS 1..3.
    struct am_case { uint8_t lfrq, ams; double hz, depth_db; };
    const am_case cases[] = {
        {0xFF, 1, 52.9, -23.9}, {0xEF, 2, 26.5, -47.8}, {0xF0, 1, 52.9 * 16 / 31, -23.9}, {0xFF, 3, 52.9, -95.6}};
    for (const auto& c : cases) {
        chip.reset();
        reg(0x18, c.lfrq);
        reg(0x19, 0x7F);
        reg(0x1B, 1);
        voice(0, 7, {C2});
        reg(0x38, c.ams);
        op_reg(0xA0, 0, C2, 0x80);  // AMS-EN
        key(0);
        const auto out = render(static_cast<int>(ym_sample_rate));
        // Peak level in 64-sample windows (a few cycles of the 440 Hz tone).
        std::vector<int32_t> level;
        for (size_t i = 0; i + 64 <= out.size(); i += 64) level.push_back(peak(out, i, i + 64));
        const int32_t loud = *std::max_element(level.begin(), level.end());
        int edges = 0;
        for (size_t i = 1; i < level.size(); ++i) edges += (level[i] > loud / 2) != (level[i - 1] > loud / 2);
        EXPECT_NEAR(edges / 2.0, c.hz, c.hz * 0.05 + 1) << "LFRQ " << std::hex << int(c.lfrq);
        double lowest = loud;
        for (int32_t v : level) lowest = std::min<double>(lowest, v);
        // A 48 dB dip leaves a peak of about 32, so the dB reading is coarse there.
        if (c.depth_db > -90) EXPECT_NEAR(db(lowest / loud), c.depth_db, 0.6) << "AMS " << int(c.ams);
        else EXPECT_EQ(lowest, 0);
    }
}

TEST_F(ym2151_test, amplitude_modulation_needs_ams_en_and_amd) {
    for (const auto& [am_enable, amd] : {std::pair<uint8_t, uint8_t>{0x00, 0x7F}, {0x80, 0x00}}) {
        chip.reset();
        reg(0x18, 0xFF);
        reg(0x19, amd);
        reg(0x1B, 1);
        voice(0, 7, {C2});
        reg(0x38, 3);
        op_reg(0xA0, 0, C2, am_enable);
        key(0);
        const auto out = render(4000);
        EXPECT_GT(peak(out, 3000, 3200), 8000);
        EXPECT_GT(peak(out, 2000, 2200), 8000);
    }
}

TEST_F(ym2151_test, lfo_square_pm_swings_the_pitch_by_the_pms_depth) {
    // PMS 1..7 at PMD 127: ±5, 10, 20, 50, 100, 400, 700 cents. LFRQ 0xA0 is slow (about
    // 0.85 Hz), so each half of the square wave holds one pitch for over half a second.
    const double cents[8] = {0, 5, 10, 20, 50, 100, 400, 700};
    for (int pms : {0, 4, 6, 7}) {
        chip.reset();
        reg(0x18, 0xA0);
        reg(0x19, 0xFF);
        reg(0x1B, 1);
        voice(0, 7, {C2});
        reg(0x38, static_cast<uint8_t>(pms << 4));
        key(0);
        const auto out = render(static_cast<int>(ym_sample_rate) * 2);
        // The LFO starts high: the first half period is raised, the second lowered.
        const std::vector<int32_t> up(out.begin() + 2000, out.begin() + 30000);
        const std::vector<int32_t> down(out.begin() + 36000, out.begin() + 62000);
        EXPECT_NEAR(1200 * std::log2(measure_frequency(up) / 440.0), cents[pms], 3) << "PMS " << pms;
        EXPECT_NEAR(1200 * std::log2(measure_frequency(down) / 440.0), -cents[pms], 3) << "PMS " << pms;
    }
}

TEST_F(ym2151_test, test_register_bit_1_holds_the_lfo) {
    reg(0x01, 0x02);
    reg(0x18, 0xFF);
    reg(0x19, 0x7F);
    reg(0x1B, 1);
    voice(0, 7, {C2});
    reg(0x38, 3);
    op_reg(0xA0, 0, C2, 0x80);
    key(0);
    // Held at the start of the square: constant full attenuation.
    const auto out = render(4000);
    EXPECT_EQ(peak(out), 0);
}
