// Silent channels are not rendered, yet every sample and the whole state must stay those of
// rendering all eight: two engines get the same writes, one skipping silent channels and one
// not, through key-ons, releases to silence, and writes that move phases while a channel is
// silent (key code, detune and multiplier, LFO pitch modulation, noise, CSM key-ons).
#include <functional>
#include <vector>

#include "ym2151_fixture.h"

namespace {

class twin_ym2151 {
public:
    twin_ym2151() { stepped.set_silence_skip(false); }

    void reg(uint8_t address, uint8_t data) {
        for (ym2151_engine* chip : {&skipping, &stepped}) {
            chip->write(0, address);
            chip->write(1, data);
        }
    }
    // Renders and compares `n` samples; returns the channels found silent on the way. (The
    // state is compared only at the end: saving brings silent phases up to date, which would
    // hide a missed update before a write.)
    uint8_t render(int n) {
        uint8_t seen = 0;
        for (int i = 0; i < n; ++i) {
            int32_t l1, r1, l2, r2;
            skipping.generate(l1, r1);
            stepped.generate(l2, r2);
            seen |= skipping.silent_channels();
            if (l1 != l2 || r1 != r2) {
                ADD_FAILURE() << "sample " << i << ": " << l1 << "," << r1 << " against " << l2 << "," << r2;
                return seen;
            }
        }
        return seen;
    }

    fake_ym2151_owner owner;
    ym2151_engine skipping{owner};
    ym2151_engine stepped{owner};
};

}  // namespace

TEST(ym2151_silence, silent_channels_are_skipped_with_identical_samples_and_state) {
    twin_ym2151 ym;
    EXPECT_EQ(ym.render(10), 0xFF) << "a reset chip is silent";

    // Every channel a different algorithm with feedback and a fast release; PM on the odd ones.
    ym.reg(0x18, 0xC0);  // LFO rate
    ym.reg(0x19, 0xFF);  // PMD 127
    ym.reg(0x1B, 0x02);  // triangle
    for (int ch = 0; ch < 8; ++ch) {
        ym.reg(uint8_t(0x20 + ch), uint8_t(0xC0 | (ch & 7) << 3 | ch));
        ym.reg(uint8_t(0x28 + ch), uint8_t(0x30 + 5 * ch));
        ym.reg(uint8_t(0x38 + ch), (ch & 1) ? 0x70 : 0x00);
        for (int slot = 0; slot < 4; ++slot) {
            const uint8_t s = uint8_t(8 * slot + ch);
            ym.reg(uint8_t(0x40 + s), uint8_t(0x10 * (slot + 1) | (slot + 1)));
            ym.reg(uint8_t(0x60 + s), 0x08);
            ym.reg(uint8_t(0x80 + s), 0x1F);
            ym.reg(uint8_t(0xE0 + s), 0x0F);  // fastest release
        }
    }
    ym.reg(0x0F, 0x8A);  // noise on channel 7
    for (int ch = 0; ch < 8; ++ch) ym.reg(0x08, uint8_t(0x78 | ch));
    EXPECT_EQ(ym.render(2000), 0) << "everything sounds";

    // Release all; while silent, pitch, detune, multiplier and the LFO keep moving the phases.
    for (int ch = 0; ch < 8; ++ch) ym.reg(0x08, uint8_t(ch));
    EXPECT_EQ(ym.render(4000), 0xFF) << "every channel fell silent";
    ym.render(333);
    ym.reg(0x2B, 0x52);
    ym.render(41);
    ym.reg(0x33, 0x80);
    ym.render(29);
    ym.reg(0x41, 0x37);
    ym.render(17);
    ym.reg(0xC1, 0x8F);
    ym.render(3001);
    EXPECT_EQ(saved_state(ym.skipping), saved_state(ym.stepped));

    // Key on some operators of some channels at odd times, then others.
    ym.reg(0x08, 0x08 | 1);  // M1 of channel 1 only
    ym.render(777);
    ym.reg(0x08, 0x78 | 3);
    ym.reg(0x08, 0x50 | 7);
    ym.render(1234);
    ym.reg(0x08, 0x00 | 3);
    ym.render(5000);

    // CSM: a timer A overflow keys every operator on for one sample.
    ym.reg(0x10, 0xFF);
    ym.reg(0x14, 0x85);
    for (ym2151_engine* chip : {&ym.skipping, &ym.stepped}) chip->timer_expired(0);
    ym.render(3000);
    EXPECT_EQ(saved_state(ym.skipping), saved_state(ym.stepped));
}
