// Envelope generator: stage timing for several rates with key scaling, attack shape, sustain
// level, total level, and key off entering release.
#include "ym2151_fixture.h"

namespace {

// The manual's rate rule: the effective rate is 2 × R + (5-bit key code >> (3 - KS)); each
// rate step adds a quarter to the speed and four steps double it. The envelope clock runs
// once every three samples; at rate 48 the attenuation moves one 0.09375 dB step per clock.
double samples_for_steps(int effective_rate, int steps) {
    const double speed = (4 + (effective_rate & 3)) / 4.0 * std::exp2(effective_rate / 4 - 12);
    return 3.0 * steps / speed;
}

}  // namespace

class ym2151_envelope_test : public ym2151_test {
protected:
    // Channel 0, C2 alone, with the given envelope registers.
    void envelope(uint8_t kc, uint8_t ks, uint8_t ar, uint8_t d1r, uint8_t d2r, uint8_t d1l, uint8_t rr) {
        chip.reset();
        voice(0, 7, {C2}, kc);
        op_reg(0x80, 0, C2, static_cast<uint8_t>(ks << 6 | ar));
        op_reg(0xA0, 0, C2, d1r);
        op_reg(0xC0, 0, C2, d2r);
        op_reg(0xE0, 0, C2, static_cast<uint8_t>(d1l << 4 | rr));
    }
    // Samples rendered until the predicate on C2's state holds (or the limit passes).
    template <typename predicate>
    int samples_until(predicate done, int limit = 2'000'000) {
        int n = 0;
        int32_t l, r;
        while (!done(op_state(0, C2)) && n < limit) {
            chip.generate(l, r);
            ++n;
        }
        return n;
    }
};

TEST_F(ym2151_envelope_test, decay_and_release_take_the_time_their_rate_gives) {
    enum stage_kind { decay1, decay2, release };
    struct rate_case { stage_kind stage; uint8_t kc, ks, rate; int effective; };
    const rate_case cases[] = {
        {decay1, 0x0A, 0, 20, 40},   // key code 2 >> 3 adds nothing
        {decay1, 0x0A, 0, 22, 44},
        {decay1, 0x0A, 0, 24, 48},
        {decay1, 0x0A, 0, 28, 56},
        {decay1, 0x60, 0, 22, 47},   // key code 24 >> 3 = 3
        {decay1, 0x20, 3, 20, 48},   // KS 3: the whole key code 8
        {decay1, 0x40, 2, 20, 48},   // KS 2: key code 16 >> 1
        {decay1, 0x60, 1, 19, 44},   // KS 1: key code 24 >> 2
        {decay2, 0x0A, 0, 24, 48},
        {decay2, 0x0A, 0, 17, 34},
        {release, 0x0A, 0, 10, 42},  // release rates are 4-bit: 4 × RR + 2
        {release, 0x0A, 0, 12, 50},
        {release, 0x4A, 3, 8, 52},   // plus key code 18
    };
    for (const auto& c : cases) {
        int measured = 0;
        if (c.stage == decay1) {
            envelope(c.kc, c.ks, 31, c.rate, 0, 15, 0);
            key(0);
            measured = samples_until([](const ym2151_operator& op) { return op.env >= 512; });
        } else if (c.stage == decay2) {
            envelope(c.kc, c.ks, 31, 31, c.rate, 4, 0);  // decay 1 rushes to 12 dB
            key(0);
            samples_until([](const ym2151_operator& op) { return op.stage == ym2151_eg_stage::decay2; });
            const uint32_t start = op_state(0, C2).env;
            measured = samples_until([start](const ym2151_operator& op) { return op.env >= start + 512; });
        } else {
            envelope(c.kc, c.ks, 31, 0, 0, 0, c.rate);
            key(0);
            render(10);
            key(0, 0);
            measured = samples_until([](const ym2151_operator& op) { return op.env >= 512; });
        }
        EXPECT_NEAR(measured / samples_for_steps(c.effective, 512), 1.0, 0.03)
            << "stage " << c.stage << " rate " << int(c.rate) << " KS " << int(c.ks) << " KC " << std::hex
            << int(c.kc) << ": " << std::dec << measured << " samples";
    }
}

TEST_F(ym2151_envelope_test, zero_rates_hold_the_level_whatever_the_key_scaling) {
    envelope(0x7E, 3, 31, 0, 0, 15, 0);
    key(0);
    render(200'000);
    EXPECT_EQ(op_state(0, C2).env, 0u);
    envelope(0x7E, 3, 0, 0, 0, 15, 0);  // attack rate 0: the key-on never rises
    key(0);
    render(200'000);
    EXPECT_EQ(op_state(0, C2).env, 1023u);
    EXPECT_EQ(peak(render(1000)), 0);
}

TEST_F(ym2151_envelope_test, attack_is_exponential_and_doubles_in_speed_every_two_steps) {
    auto attack = [&](uint8_t ar, int* first_half) {
        envelope(0x0A, 0, ar, 0, 0, 15, 0);
        key(0);
        *first_half = samples_until([](const ym2151_operator& op) { return op.env <= 511; });
        return *first_half + samples_until([](const ym2151_operator& op) { return op.env == 0; });
    };
    int half10, half12, half14;
    const int t10 = attack(10, &half10);
    const int t12 = attack(12, &half12);
    const int t14 = attack(14, &half14);
    EXPECT_NEAR(static_cast<double>(t10) / t12, 2.0, 0.3);
    EXPECT_NEAR(static_cast<double>(t12) / t14, 2.0, 0.3);
    // The first 48 dB go quickly, the approach to full level slowly.
    EXPECT_LT(half12 * 2, t12 - half12);

    // AR 31 reaches full level at the key-on itself.
    envelope(0x0A, 0, 31, 0, 0, 15, 0);
    key(0);
    EXPECT_EQ(op_state(0, C2).env, 0u);
    EXPECT_EQ(op_state(0, C2).stage, ym2151_eg_stage::decay1);
}

TEST_F(ym2151_envelope_test, sustain_and_total_level_attenuate_in_their_db_steps) {
    // D1L counts 3 dB (15 means 93 dB), TL 0.75 dB; both add up.
    struct level_case { uint8_t d1l, tl; double db; };
    const level_case cases[] = {
        {0, 0, 0},     {0, 1, -0.75}, {0, 8, -6}, {0, 16, -12}, {0, 32, -24}, {0, 48, -36},
        {1, 0, -3},    {4, 0, -12},   {10, 0, -30}, {4, 8, -18},
    };
    double full = 0;
    for (const auto& c : cases) {
        envelope(0x4A, 0, 31, 31, 0, c.d1l, 0);
        op_reg(0x60, 0, C2, c.tl);
        key(0);
        const auto out = render(8000);
        const double level = peak(out, 4000);  // after decay 1 has settled
        if (c.db == 0) full = level;
        ASSERT_GT(full, 8000);
        EXPECT_NEAR(db(level / full), c.db, 0.25) << "D1L " << int(c.d1l) << " TL " << int(c.tl);
    }
    envelope(0x4A, 0, 31, 31, 0, 15, 0);
    key(0);
    render(8000);
    EXPECT_EQ(op_state(0, C2).env, 31u << 5);  // 93 dB
}

TEST_F(ym2151_envelope_test, key_off_enters_release_and_key_on_restarts_the_attack) {
    envelope(0x4A, 0, 31, 0, 0, 0, 9);
    key(0);
    const auto held = render(20'000);
    EXPECT_GT(peak(held, 19'000), 8000);  // no decay: the level holds while keyed
    key(0, 0);
    EXPECT_EQ(op_state(0, C2).stage, ym2151_eg_stage::release);
    const auto released = render(40'000);
    EXPECT_GT(peak(released, 0, 200), 7000);        // release starts from the held level
    EXPECT_LT(peak(released, 2000, 2200), peak(released, 0, 200));
    EXPECT_EQ(peak(released, 35'000), 0);           // and ends in silence
    EXPECT_EQ(op_state(0, C2).env, 1023u);

    // Keying only M1 of the channel leaves C2 released; keying C2 restarts it.
    key(0, ym_key_bit[M1]);
    EXPECT_EQ(op_state(0, C2).stage, ym2151_eg_stage::release);
    key(0, ym_key_bit[C2]);
    EXPECT_EQ(op_state(0, C2).env, 0u);
    EXPECT_GT(peak(render(500)), 8000);
}
