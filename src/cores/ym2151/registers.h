// YM2151 (OPM) state: the register fields as the chip decodes them, plus the running state of
// the phase and envelope generators, the LFO, the noise generator and the timers.
#pragma once

#include <cstdint>

// Attenuation, in the sine table's log units (1/256 octave), from which every output is 0:
// 13 octaves down, the 13-bit level has shifted out.
constexpr uint32_t ym2151_inaudible = 13 << 8;

// Envelope generator stages. A released operator whose attenuation has reached the bottom is
// silent; it stays in `release` until the next key-on.
enum class ym2151_eg_stage : uint8_t { attack, decay1, decay2, release };

// One operator (the manual's "slot"). Operators are stored per channel in the order the
// algorithms use them: M1, C1, M2, C2. The register map orders them M1, M2, C1, C2.
struct ym2151_operator {
    // Running state, touched every sample.
    uint32_t phase = 0;          // the chip's 20-bit phase in bits 31-12 (wraps by itself);
                                 // its top 10 bits index the sine
    uint32_t phase_inc = 0;      // per-sample step << 12, from key code, DT1, DT2, MUL, LFO
    uint32_t env = 1023;         // attenuation in 0.09375 dB steps: 0 loudest, 1023 silent
    uint32_t level = 1023 << 2;  // env + total level, in the log units of the sine table
    uint32_t am_mask = 0;        // all ones when the LFO's amplitude modulation applies
    uint32_t attenuation = ym2151_inaudible;  // level + LFO AM, capped where it is silent
    ym2151_eg_stage stage = ym2151_eg_stage::release;
    bool keyed = false;          // key-on register bit
    bool csm_keyed = false;      // keyed on by a CSM timer-A overflow only

    // Register fields.
    uint8_t dt1 = 0, mul = 0;    // 0x40: detune 1 (3 bits, bit 2 = sign), multiplier
    uint8_t tl = 0;              // 0x60: total level, 0.75 dB steps
    uint8_t ks = 0, ar = 0;      // 0x80: key scaling, attack rate
    uint8_t d1r = 0;             // 0xA0: decay 1 rate (bit 7 = AMS-EN, kept in am_mask)
    uint8_t dt2 = 0, d2r = 0;    // 0xC0: detune 2, decay 2 rate
    uint8_t d1l = 0, rr = 0;     // 0xE0: decay 1 (sustain) level, release rate

    // Derived from the fields and the channel's key code.
    uint8_t rate[4] = {};        // effective rate 0..63 for each stage
    uint32_t sustain = 0;        // decay 1 level in attenuation steps
    uint8_t eg_rate = 0;         // rate of the current stage
    uint8_t eg_shift = 0xFF;     // the stage steps on one envelope clock in 2^eg_shift; 0xFF never
    uint8_t slot = 0;            // channel × 4 + operator: its bit in the envelope schedule
};

struct ym2151_channel {
    uint8_t kc = 0, kf = 0;      // 0x28 key code (octave, note), 0x30 key fraction (bits 7-2)
    uint8_t feedback = 0;        // 0x20 bits 5-3
    uint8_t connect = 0;         // 0x20 bits 2-0: algorithm
    uint8_t pms = 0, ams = 0;    // 0x38: phase and amplitude modulation sensitivity
    int32_t left_mask = 0;       // 0x20 bit 6: all ones when the channel reaches the left output
    int32_t right_mask = 0;      // 0x20 bit 7: the same for the right output
    int32_t feedback_history[2] = {}; // M1's last two outputs
    int32_t pm_applied = 0;      // LFO pitch offset the phase steps were computed with
    ym2151_operator op[4];
};

// Timer control register 0x14.
enum : uint8_t {
    ym2151_load_a = 0x01,
    ym2151_load_b = 0x02,
    ym2151_irq_enable_a = 0x04,
    ym2151_irq_enable_b = 0x08,
    ym2151_reset_a = 0x10,
    ym2151_reset_b = 0x20,
    ym2151_csm = 0x80,
};

struct ym2151_registers {
    uint8_t address = 0;         // last register selected through offset 0
    uint8_t raw[256] = {};       // every byte written, by address

    // Global registers.
    uint8_t test = 0;            // 0x01: bit 1 holds the LFO in reset
    bool noise_enable = false;   // 0x0F bit 7
    uint8_t noise_freq = 0;      // 0x0F bits 4-0
    uint16_t timer_a = 0;        // 0x10 bits 7-0 = NA bits 9-2, 0x11 bits 1-0 = NA bits 1-0
    uint8_t timer_b = 0;         // 0x12
    uint8_t timer_control = 0;   // 0x14 without the one-shot flag-reset bits
    uint8_t lfrq = 0;            // 0x18
    uint8_t amd = 0, pmd = 0;    // 0x19, selected by bit 7
    uint8_t waveform = 0;        // 0x1B bits 1-0
    uint8_t control_outputs = 0; // 0x1B bits 7-6: CT2, CT1

    uint8_t status = 0;          // bit 0 timer A flag, bit 1 timer B flag
    bool irq = false;

    // LFO.
    uint32_t lfo_phase = 0;      // 32-bit accumulator; the top byte is the waveform position
    uint32_t lfo_inc = 0;
    uint8_t lfo_position = 0;    // top byte last seen, to notice steps
    uint8_t lfo_am = 0;          // amplitude modulation after AMD, 0..255
    int32_t lfo_pm = 0;          // phase modulation after PMD, -127..127
    uint32_t lfo_random = 1;     // shift register behind the noise waveform
    bool lfo_changed = true;     // AMD, PMD or the waveform written since the last sample
    bool lfo_pm_changed = false; // lfo_pm moved: channels with PMS need new phase steps
    bool lfo_am_changed = false; // lfo_am moved: operators with AMS-EN need new attenuations

    // Noise generator (replaces operator C2 of channel 7, the last).
    uint32_t noise_lfsr = 1;
    uint32_t noise_counter = 0;

    // Envelope clock: the envelope generator steps once every three samples.
    uint32_t eg_divider = 0;
    uint32_t eg_counter = 0;
    uint32_t eg_waiting[12] = {};  // [shift]: one bit per operator (slot) stepping every 2^shift clocks

    ym2151_channel channel[8];
};
