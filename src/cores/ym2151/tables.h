// Constant tables of the YM2151, computed once at start-up.
#pragma once

#include <cstdint>

struct ym2151_tables {
    // -log2|sin| of each of the 1024 phase positions, in 1/256 octave units (about 0.0235 dB),
    // with bit 15 set for the negative half wave. The chip stores a quarter wave; the full
    // table saves the mirroring in the sample path.
    uint16_t log_sine[1024];

    // 2^(-i/256) scaled to the 13-bit output: an attenuation a in log units gives the level
    // exp[a & 255] >> (a >> 8).
    uint16_t exp[256];

    // Both of the above in one look-up for the sample path: an operator at log-sine position i
    // under attenuation a (at most ym2151_inaudible) gives level[sine_total[i] + a], the signed
    // output exp[s & 255] >> (s >> 8) of s = (log_sine[i] & 0x7FFF) + a. sine_total holds the
    // log-sine value, plus level_negative for the negative half wave.
    static constexpr uint32_t level_negative = 22 << 8;  // above every log-sine value + attenuation
    uint16_t sine_total[1024];
    int16_t level[2 * level_negative];

    // Phase step of octave 7 for each 1/64-semitone position within the octave (12 notes × 64
    // key fractions, C# first). Lower octaves shift it right.
    uint32_t note_step[768];

    // Detune 1 in phase steps for DT1 = 1..3 by 5-bit key code (the manual's detune table;
    // DT1 = 5..7 subtract the same amounts).
    uint8_t detune1[4][32];

    // Envelope step size by effective rate and by the position in an 8-step cycle.
    uint8_t eg_step[64][8];
};

// The tables, built on first use and shared by every engine.
const ym2151_tables& ym2151_get_tables();
