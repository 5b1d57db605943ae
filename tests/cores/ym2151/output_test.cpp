// Output stage: left/right enables, clipping into the DAC's range, CSM key-on, and a golden
// hash of a short song that pins the whole sample path.
#include "ym2151_fixture.h"

TEST_F(ym2151_test, left_and_right_enables_route_each_channel) {
    // Register 0x20: bit 6 left, bit 7 right.
    const struct { uint8_t rl; bool left, right; } cases[] = {
        {0x00, false, false}, {0x40, true, false}, {0x80, false, true}, {0xC0, true, true}};
    for (const auto& c : cases) {
        chip.reset();
        voice(3, 7, {C2});
        reg(0x23, static_cast<uint8_t>(c.rl | 7));
        key(3);
        const auto [left, right] = render_stereo(2000);
        EXPECT_EQ(peak(left) > 8000, c.left) << int(c.rl);
        EXPECT_EQ(peak(right) > 8000, c.right) << int(c.rl);
        EXPECT_EQ(peak(left) == 0, !c.left) << int(c.rl);
        EXPECT_EQ(peak(right) == 0, !c.right) << int(c.rl);
    }
}

TEST_F(ym2151_test, channels_add_up_and_clip_at_the_dac_limits) {
    // One full-scale sine reaches about ±8191; 8 channels of 4 carriers would reach 262,000
    // and must clip, not wrap. The DAC keeps 10 mantissa bits, so the top values are
    // multiples of 64: 32704 and -32768.
    voice(0, 7, {C2});
    key(0);
    const auto one = render(2000);
    EXPECT_NEAR(peak(one), 8191, 16);

    chip.reset();
    for (int ch = 0; ch < 8; ++ch) {
        voice(ch, 7, {M1, C1, M2, C2});
        key(ch);
    }
    const auto all = render(2000);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 32704);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), -32768);
    for (size_t i = 1; i < all.size(); ++i)  // a wrap would jump across the whole range
        ASSERT_LT(std::abs(all[i] - all[i - 1]), 40000) << i;
}

TEST_F(ym2151_test, csm_overflow_keys_every_operator_on_for_one_sample) {
    voice(2, 7, {C2});
    op_reg(0xE0, 2, C2, 0x05);  // slow enough release to hear it
    reg(0x14, 0x81);            // CSM, load A
    EXPECT_EQ(peak(render(100)), 0);
    chip.timer_expired(0);
    EXPECT_NE(op_state(2, C2).stage, ym2151_eg_stage::release);
    const auto after = render(1000);
    EXPECT_EQ(op_state(2, C2).stage, ym2151_eg_stage::release);
    EXPECT_GT(peak(after, 0, 200), 7000);

    // A channel keyed by register stays keyed through a CSM pulse.
    voice(4, 7, {C2});
    key(4);
    chip.timer_expired(0);
    render(10);
    EXPECT_NE(op_state(4, C2).stage, ym2151_eg_stage::release);
}

namespace {

uint64_t fnv1a(uint64_t hash, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        hash ^= static_cast<uint8_t>(value >> (8 * i));
        hash *= 0x100000001B3ull;
    }
    return hash;
}

struct song_write { int at; uint8_t address, data; };

// A short song using every part of the chip: four instruments with different algorithms and
// feedback, LFO vibrato and tremolo, the noise channel, key-ons and key-offs.
std::vector<song_write> test_song() {
    std::vector<song_write> w;
    auto at = [&](int sample, uint8_t address, uint8_t data) { w.push_back({sample, address, data}); };
    auto instrument = [&](int ch, uint8_t connect, uint8_t kc, const uint8_t (&ops)[4][6]) {
        at(0, static_cast<uint8_t>(0x20 + ch), connect);
        at(0, static_cast<uint8_t>(0x28 + ch), kc);
        at(0, static_cast<uint8_t>(0x30 + ch), static_cast<uint8_t>(ch * 24));
        for (int slot = 0; slot < 4; ++slot)
            for (int r = 0; r < 6; ++r)
                at(0, static_cast<uint8_t>(0x40 + 0x20 * r + 8 * slot + ch), ops[slot][r]);
    };
    at(0, 0x18, 0xC4);  // LFO about 6 Hz
    at(0, 0x19, 0x20);  // AMD
    at(0, 0x19, 0xC0);  // PMD
    at(0, 0x1B, 0x02);  // triangle
    at(0, 0x0F, 0x9C);  // noise on
    // DT1/MUL, TL, KS/AR, AMS-EN/D1R, DT2/D2R, D1L/RR per slot (M1, M2, C1, C2)
    const uint8_t piano[4][6] = {{0x31, 0x20, 0x5F, 0x0C, 0x04, 0x36}, {0x01, 0x28, 0x5F, 0x0A, 0x04, 0x36},
                                 {0x02, 0x00, 0x9F, 0x08, 0x02, 0x26}, {0x71, 0x00, 0x9F, 0x88, 0x02, 0x26}};
    const uint8_t bass[4][6] = {{0x00, 0x18, 0x1F, 0x05, 0x00, 0x1F}, {0x01, 0x24, 0x1F, 0x06, 0x00, 0x1F},
                                {0x00, 0x20, 0x1F, 0x07, 0x00, 0x1F}, {0x01, 0x00, 0x1A, 0x04, 0x03, 0x2A}};
    const uint8_t organ[4][6] = {{0x01, 0x10, 0x1F, 0x00, 0x00, 0x0F}, {0x02, 0x10, 0x1F, 0x00, 0x40, 0x0F},
                                 {0x04, 0x14, 0x1F, 0x00, 0x80, 0x0F}, {0x08, 0x18, 0x14, 0x00, 0xC0, 0x0F}};
    const uint8_t hat[4][6] = {{0x00, 0x7F, 0x1F, 0x00, 0x00, 0x0F}, {0x00, 0x7F, 0x1F, 0x00, 0x00, 0x0F},
                               {0x00, 0x7F, 0x1F, 0x00, 0x00, 0x0F}, {0x00, 0x08, 0x1F, 0x14, 0x10, 0x0C}};
    instrument(0, 0xC0 | 5 << 3 | 4, 0x4A, piano);
    instrument(1, 0x80 | 6 << 3 | 0, 0x2A, bass);
    instrument(2, 0x40 | 7, 0x5E, organ);
    at(0, 0x3A, 0x52);  // organ: PMS 5, AMS 2
    instrument(7, 0xC0 | 7, 0x60, hat);
    const uint8_t melody[] = {0x4A, 0x4E, 0x51, 0x54, 0x51, 0x4E};
    for (int i = 0; i < 6; ++i) {
        const int t = i * 2800;
        at(t, 0x28, melody[i]);
        at(t, 0x08, 0x78);
        at(t + 2000, 0x08, 0x00);
        at(t, 0x08, 0x7F);
        at(t + 400, 0x08, 0x07);
        if (i % 2 == 0) {
            at(t, 0x29, static_cast<uint8_t>(0x2A + i));
            at(t, 0x08, 0x79);
            at(t + 2600, 0x08, 0x01);
        }
    }
    at(1000, 0x08, 0x7A);
    at(14000, 0x08, 0x02);
    return w;
}

uint64_t play_song(ym2151_engine& chip, int samples) {
    const auto song = test_song();
    size_t next = 0;
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < samples; ++i) {
        for (; next < song.size() && song[next].at <= i; ++next) {
            chip.write(0, song[next].address);
            chip.write(1, song[next].data);
        }
        int32_t l, r;
        chip.generate(l, r);
        hash = fnv1a(fnv1a(hash, l), r);
    }
    return hash;
}

}  // namespace

TEST_F(ym2151_test, the_test_song_always_gives_the_same_samples) {
    const uint64_t first = play_song(chip, 20000);
    chip.reset();
    EXPECT_EQ(play_song(chip, 20000), first);
    fake_ym2151_owner other_owner;
    ym2151_engine other(other_owner);
    EXPECT_EQ(play_song(other, 20000), first);
    // Golden value: changes only on purpose, with the reason in the commit.
    EXPECT_EQ(first, 0x93728b7d79113d2eull) << std::hex << first;
}
