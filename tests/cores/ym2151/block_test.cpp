// Rendering in blocks (a channel at a time over the samples until the next LFO step or
// envelope step) must give exactly the samples and state of rendering one sample at a time:
// two engines get the same writes, one asked for blocks of assorted lengths and one for single
// samples, through envelopes in every stage, the LFO on every waveform with AM and PM, noise,
// key-ons and releases and writes between any two samples, CSM key-ons and the LFO held by TEST.
#include <vector>

#include "ym2151_fixture.h"

namespace {

class twin_ym2151 {
public:
    void reg(uint8_t address, uint8_t data) {
        for (ym2151_engine* chip : {&blocked, &stepped}) {
            chip->write(0, address);
            chip->write(1, data);
        }
    }
    void timer_a_overflow() {
        for (ym2151_engine* chip : {&blocked, &stepped}) chip->timer_expired(0);
    }
    // Renders `n` samples, the blocked engine asked for `block` at a time.
    void render(int n, int block) {
        std::vector<int32_t> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
        for (int done = 0; done < n; done += block)
            blocked.generate(&left[size_t(done)], &right[size_t(done)], size_t(std::min(block, n - done)));
        for (int i = 0; i < n; ++i) {
            int32_t l, r;
            stepped.generate(l, r);
            if (l != left[size_t(i)] || r != right[size_t(i)]) {
                ADD_FAILURE() << "sample " << sample + i << ": " << left[size_t(i)] << "," << right[size_t(i)]
                              << " against " << l << "," << r;
                break;
            }
        }
        sample += n;
    }

    fake_ym2151_owner owner;
    ym2151_engine blocked{owner};
    ym2151_engine stepped{owner};
    int sample = 0;
};

}  // namespace

TEST(ym2151_blocks, rendering_in_blocks_gives_the_samples_and_state_of_single_samples) {
    twin_ym2151 ym;
    // Every algorithm, feedback, both outputs or one; moderate attack, decay to a sustain
    // level, slow decay 2 and release, so that envelope clocks keep stepping operators.
    ym.reg(0x18, 0xD7);  // a fast LFO: a step every few samples
    ym.reg(0x19, 0x60);  // AMD
    ym.reg(0x19, 0xFF);  // PMD 127
    ym.reg(0x1B, 0x00);  // sawtooth
    for (int ch = 0; ch < 8; ++ch) {
        ym.reg(uint8_t(0x20 + ch), uint8_t((ch == 5 ? 0x40 : ch == 6 ? 0x80 : 0xC0) | (ch & 7) << 3 | ch));
        ym.reg(uint8_t(0x28 + ch), uint8_t(0x20 + 9 * ch));
        ym.reg(uint8_t(0x30 + ch), uint8_t(ch * 28));
        ym.reg(uint8_t(0x38 + ch), uint8_t((ch & 7) << 4 | (ch & 3)));  // PMS and AMS
        for (int slot = 0; slot < 4; ++slot) {
            const uint8_t s = uint8_t(8 * slot + ch);
            ym.reg(uint8_t(0x40 + s), uint8_t(0x10 * slot | (ch + slot) % 16));
            ym.reg(uint8_t(0x60 + s), uint8_t(4 * slot + ch));
            ym.reg(uint8_t(0x80 + s), uint8_t((slot << 6) | (12 + 2 * ch + slot)));
            ym.reg(uint8_t(0xA0 + s), uint8_t((slot & 1 ? 0x80 : 0) | (8 + ch)));
            ym.reg(uint8_t(0xC0 + s), uint8_t((slot << 6) | 3));
            ym.reg(uint8_t(0xE0 + s), uint8_t(0x47));
        }
    }
    ym.reg(0x0F, 0x9C);  // noise on channel 7
    for (int ch = 0; ch < 8; ++ch) ym.reg(0x08, uint8_t(0x78 | ch));
    for (int block : {1, 2, 3, 5, 64, 100, 257}) ym.render(1500, block);

    // Writes and key changes at odd samples while the LFO runs through every waveform.
    for (int waveform = 1; waveform < 4; ++waveform) {
        ym.reg(0x1B, uint8_t(waveform));
        ym.render(333, 77);
        ym.reg(0x08, uint8_t(0x28 | waveform));  // some operators released
        ym.render(41, 13);
        ym.reg(uint8_t(0x28 + waveform), 0x5A);
        ym.reg(uint8_t(0x62 + waveform), 0x30);
        ym.render(1001, 250);
        ym.reg(0x08, uint8_t(0x78 | waveform));
        ym.render(29, 29);
    }

    // The LFO held at its start by TEST, then a slow one; noise at its fastest.
    ym.reg(0x01, 0x02);
    ym.render(700, 64);
    ym.reg(0x01, 0x00);
    ym.reg(0x18, 0x10);
    ym.reg(0x0F, 0x9F);
    ym.render(3000, 200);

    // CSM: a timer A overflow keys every operator on for one sample.
    ym.reg(0x10, 0xFF);
    ym.reg(0x14, 0x85);
    ym.timer_a_overflow();
    ym.render(500, 64);

    // Everything released quickly to silence, then keyed on again.
    for (int ch = 0; ch < 8; ++ch) {
        ym.reg(uint8_t(0x28 + ch), 0x7E);
        for (int slot = 0; slot < 4; ++slot) {
            ym.reg(uint8_t(0x80 + 8 * slot + ch), 0xDF);  // key scaling 3
            ym.reg(uint8_t(0xE0 + 8 * slot + ch), 0x4F);
        }
        ym.reg(0x08, uint8_t(ch));
    }
    ym.render(3000, 256);
    EXPECT_EQ(ym.blocked.silent_channels(), 0xFF);
    ym.reg(0x08, 0x7B);
    ym.render(2000, 111);
    EXPECT_EQ(saved_state(ym.blocked), saved_state(ym.stepped));
}
