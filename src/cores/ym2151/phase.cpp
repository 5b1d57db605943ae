// Phase generator: the per-sample phase step of each operator from the channel's key code and
// key fraction, the LFO's pitch modulation, detune 2, detune 1 and the multiplier.
#include "cores/ym2151/ym2151.h"

namespace {

// Key code bits 3-0 name the note from C# up to C; codes 3, 7, 11 and 15 are unused by the
// manual and sound as the note below them.
constexpr int note_index[16] = {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11};

// Detune 2 raises the pitch by 0, 600, 781 or 950 cents; in 1/64 semitones (1.5625 cents).
constexpr int detune2_offset[4] = {0, 384, 500, 608};

// Pitch modulation depth at PMD = 127 by PMS: 0, 5, 10, 20, 50, 100, 400 and 700 cents, as
// factors on the LFO output (±127) giving 1/64 semitones after / 1024.
constexpr int pm_scale[8] = {0, 26, 52, 103, 258, 516, 2064, 3612};

constexpr int octave_positions = 768;             // 12 notes × 64 key fractions
constexpr int last_position = 8 * octave_positions - 1;

}  // namespace

int32_t ym2151_engine::lfo_pitch_offset(const ym2151_channel& ch) const {
    const int32_t scaled = m_regs.lfo_pm * pm_scale[ch.pms];
    return (scaled + (scaled >= 0 ? 512 : -512)) / 1024;  // rounded alike both ways
}

uint32_t ym2151_engine::phase_step(const ym2151_channel& ch, const ym2151_operator& op) const {
    int position = (ch.kc >> 4) * octave_positions + note_index[ch.kc & 15] * 64 + ch.kf +
                   detune2_offset[op.dt2] + ch.pm_applied;
    if (position < 0) position = 0;
    if (position > last_position) position = last_position;
    int32_t step = static_cast<int32_t>(m_tables.note_step[position % octave_positions] >> (7 - position / octave_positions));

    // Detune 1 is a fixed offset per key code (octave and the top two note bits), so it
    // shifts higher notes by more hertz; bit 2 makes it negative.
    const int detune = m_tables.detune1[op.dt1 & 3][ch.kc >> 2];
    step += (op.dt1 & 4) ? -detune : detune;
    if (step < 0) step = 0;

    // MUL = 0 halves the frequency; 1..15 multiply it. Shifted into the top 20 bits, the
    // product wraps exactly as the chip's 20-bit accumulator does.
    const uint32_t multiplied = op.mul ? static_cast<uint32_t>(step) * op.mul : static_cast<uint32_t>(step) >> 1;
    return multiplied << 12;
}

void ym2151_engine::update_phase_steps(ym2151_channel& ch) {
    catch_up(channel_index(ch));
    ch.pm_applied = lfo_pitch_offset(ch);
    for (auto& op : ch.op) op.phase_inc = phase_step(ch, op);
}
