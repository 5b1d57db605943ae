// Phase generator: the pitch of a single sine operator from key code, key fraction,
// multiplier and the two detunes, measured from the output's zero crossings.
#include "ym2151_fixture.h"

namespace {

// Semitones of each key-code note above C#, as the manual's note table lists them.
int note_semitone(uint8_t kc) {
    constexpr int semitone[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    return semitone[kc & 15];
}

// The manual's pitch: KC 4A, KF 0 is A4 = 440 Hz at fM = 3,579,545 Hz; one octave per step of
// bits 6-4, one semitone per note, 1/64 semitone per KF step; MUL 0 halves, 1..15 multiply.
double expected_pitch(uint8_t kc, uint8_t kf, uint8_t mul, int dt2_cents) {
    const double semitones = ((kc >> 4) - 4) * 12 + note_semitone(kc) - note_semitone(0x4A) + kf / 64.0;
    const double factor = mul ? mul : 0.5;
    return 440.0 * std::exp2(semitones / 12.0 + dt2_cents / 1200.0) * factor;
}

}  // namespace

TEST_F(ym2151_test, single_operator_pitch_matches_the_manual_formula) {
    struct pitch_case { uint8_t kc, kf, mul, dt2; int dt2_cents; };
    const pitch_case cases[] = {
        {0x4A, 0, 1, 0, 0},      // A4
        {0x4E, 0, 1, 0, 0},      // C5
        {0x40, 0, 1, 0, 0},      // C#4
        {0x3A, 32, 1, 0, 0},     // A3 plus half a semitone
        {0x1A, 0, 1, 0, 0},      // A1, low octave
        {0x6A, 63, 1, 0, 0},     // A6 and almost a semitone
        {0x4A, 0, 0, 0, 0},      // MUL 0: half
        {0x4A, 0, 3, 0, 0},      // MUL 3
        {0x2D, 0, 15, 0, 0},     // MUL 15
        {0x4A, 0, 1, 1, 600},    // DT2 steps: 600, 781, 950 cents
        {0x4A, 0, 1, 2, 781},
        {0x4A, 0, 1, 3, 950},
    };
    for (const auto& c : cases) {
        chip.reset();
        voice(0, 7, {C2}, c.kc);
        reg(0x30, static_cast<uint8_t>(c.kf << 2));
        op_reg(0x40, 0, C2, c.mul);
        op_reg(0xC0, 0, C2, static_cast<uint8_t>(c.dt2 << 6));
        key(0);
        const double expected = expected_pitch(c.kc, c.kf, c.mul, c.dt2_cents);
        const double measured = measure_frequency(render(static_cast<int>(ym_sample_rate)));
        // 3 cents: the chip's own frequency steps are about that coarse in low octaves.
        EXPECT_NEAR(measured / expected, 1.0, 0.0018)
            << "KC " << std::hex << int(c.kc) << std::dec << " KF " << int(c.kf) << " MUL " << int(c.mul)
            << " DT2 " << int(c.dt2) << ": " << measured << " Hz, expected " << expected;
    }
}

TEST_F(ym2151_test, detune1_shifts_by_a_fixed_amount_per_key_code) {
    // DT1 adds a key-code dependent number of phase steps (each fM / 64 / 2^20 Hz); DT1 4..7
    // subtract the amounts of 0..3. Key code 4A is 5-bit key code 18, where DT1 = 3 is 9 steps.
    const double step_hz = ym_sample_rate / 1048576.0;
    auto pitch_with = [&](uint8_t dt1) {
        chip.reset();
        voice(0, 7, {C2}, 0x4A);
        op_reg(0x40, 0, C2, static_cast<uint8_t>(dt1 << 4 | 1));
        key(0);
        return measure_frequency(render(2 * static_cast<int>(ym_sample_rate)));
    };
    const double plain = pitch_with(0);
    EXPECT_NEAR(pitch_with(3) - plain, 9 * step_hz, 0.05);
    EXPECT_NEAR(pitch_with(7) - plain, -9 * step_hz, 0.05);
    EXPECT_NEAR(pitch_with(4), plain, 0.01);  // negative zero
}
