// The whole sound board running a small sound program: commands arrive through the latch,
// the program plays a YM2151 note, starts an OKI phrase and ramps the DAC, and the board's
// 48 kHz output carries each at the time it was asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "harrow_adpcm_sound_rig.h"

namespace {

// Command 1: A4 (KC 4A) on channel 0 as four parallel carriers of which only M1 is audible.
// Command 2: key off, then phrase 1 on voice 0 at full volume.
// Command 3: DAC ramp from 0x00 to 0xFF, 262 cycles (131 us) per step.
constexpr const char* sound_program = R"(
        org $C000
start   lds #$2000
        andcc #$EF          ; take IRQs (the latch); FIRQ stays masked
idle    bra idle

irq     lda $3000           ; read the command, which drops IRQ
        cmpa #1
        beq note
        cmpa #2
        beq sample
        cmpa #3
        beq ramp
        rti

note    ldx #ymtab
nloop   lda ,x+
        sta $2400
        lda ,x+
        sta $2401
        cmpx #ymend
        bne nloop
        rti

sample  lda #$08
        sta $2400
        clr $2401           ; key off channel 0
        lda #$81            ; phrase 1 ...
        sta $2C00
        lda #$10            ; ... on voice 0, no attenuation
        sta $2C00
        rti

ramp    clra
rloop   sta $2800
        ldb #50
rwait   decb
        bne rwait
        inca
        bne rloop
        rti

ymtab   fcb $20,$C7         ; both outputs, no feedback, algorithm 7
        fcb $28,$4A,$30,$00 ; A4
        fcb $40,$01,$48,$01,$50,$01,$58,$01 ; MUL 1
        fcb $60,$00,$68,$7F,$70,$7F,$78,$7F ; only M1 at full level
        fcb $80,$1F,$88,$1F,$90,$1F,$98,$1F ; fastest attack
        fcb $A0,$00,$A8,$00,$B0,$00,$B8,$00
        fcb $C0,$00,$C8,$00,$D0,$00,$D8,$00
        fcb $E0,$0F,$E8,$0F,$F0,$0F,$F8,$0F ; sustain at the top, fastest release
        fcb $08,$78         ; key on all four slots of channel 0
ymend

        org $FFF8
        fdb irq
        org $FFFE
        fdb start
)";

constexpr int rate = sound_mixer::output_rate;
constexpr size_t at_ms(double ms) { return size_t(ms * rate / 1000.0); }

// Strength of one frequency in out[from, to) (Goertzel), as an amplitude.
double tone_level(const std::vector<float>& out, size_t from, size_t to, double frequency) {
    const double w = 2 * std::numbers::pi * frequency / rate;
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = out[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(to - from);
}

// Frequency from the count of rising zero crossings in out[from, to).
double crossing_frequency(const std::vector<float>& out, size_t from, size_t to) {
    size_t first = 0, last = 0, count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (out[i - 1] < 0 && out[i] >= 0) {
            if (count == 0) first = i;
            last = i;
            ++count;
        }
    }
    return count < 2 ? 0.0 : (count - 1) * double(rate) / double(last - first);
}

float peak(const std::vector<float>& out, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(out[i]));
    return p;
}

TEST(harrow_adpcm_sound_program, plays_note_phrase_and_ramp_at_the_commanded_times) {
    harrow_rig rig;
    rig.assemble(sound_program);
    // Phrase 1 in bank 0's window (sample offset 0x40000): 758 bytes of a clamped square wave
    // with an 8-nibble period (7575.76 / 8 = 947 Hz), 1516 nibbles = 200.1 ms.
    rig.set_phrase(0x40000, 1, 0x1000, 0x1000 + 757);
    for (uint32_t i = 0; i < 758; ++i) rig.sample_byte(0x41000 + i) = (i & 2) ? 0xFF : 0x77;
    rig.boot();

    std::vector<float> out;
    for (int ms = 1; ms <= 400; ++ms) {
        rig.run_until_us(ms * 1000);
        if (ms == 10) rig.board.write_command(1);
        if (ms == 60) rig.board.write_command(2);
        if (ms == 300) rig.board.write_command(3);
        if (ms % 17 == 0 || ms == 400) rig.mixer.fetch_audio(out);  // roughly once per video frame
    }
    ASSERT_EQ(out.size(), at_ms(400));
    EXPECT_EQ(rig.board.command_count(), 3u);
    EXPECT_EQ(rig.board.oki_write_count(), 2u);
    EXPECT_EQ(rig.board.dac_write_count(), 256u);

    // Before the first command: silence.
    EXPECT_EQ(peak(out, 0, at_ms(10)), 0.0f);

    // The note: 440 Hz from the command on.
    EXPECT_GT(peak(out, at_ms(10.1), at_ms(10.5)), 0.0f);
    EXPECT_NEAR(crossing_frequency(out, at_ms(15), at_ms(60)), 440.0, 4.0);
    const double note = tone_level(out, at_ms(15), at_ms(60), 440.0);
    EXPECT_GT(note, 0.01);
    EXPECT_LT(tone_level(out, at_ms(15), at_ms(60), 947.0), note / 10);

    // The phrase: 947 Hz at the OKI's gain of 0.15, for 200.1 ms from the second command.
    const double phrase = tone_level(out, at_ms(70), at_ms(250), 7575.7575 / 8);
    EXPECT_GT(phrase, 0.1);
    EXPECT_LT(tone_level(out, at_ms(70), at_ms(250), 440.0), phrase / 10);
    EXPECT_NEAR(peak(out, at_ms(70), at_ms(250)), 0.15f, 0.005f);
    EXPECT_GT(peak(out, at_ms(259.5), at_ms(260)), 0.1f);
    // (Interpolation lets the first DAC step lean into the output sample just before it.)
    EXPECT_EQ(peak(out, at_ms(261), at_ms(299.9)), 0.0f);

    // The ramp: from -0.1 (DAC 0x00 at gain 0.1) up to 0.0992 over 256 x 131 us = 33.5 ms.
    EXPECT_NEAR(out[at_ms(300.2)], -0.1f, 0.001f);
    for (size_t i = at_ms(300.2); i < at_ms(340); ++i) ASSERT_GE(out[i], out[i - 1]) << "sample " << i;
    EXPECT_LT(out[at_ms(333.0)], 0.098f);
    EXPECT_NEAR(out[at_ms(334.0)], 0.1f * 127 / 128, 1e-6);
    EXPECT_NEAR(out[at_ms(399.9)], 0.1f * 127 / 128, 1e-6);
}

}  // namespace
