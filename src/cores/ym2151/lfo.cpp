// Low-frequency oscillator (amplitude and pitch modulation) and the noise generator.
#include "cores/ym2151/ym2151.h"

namespace {

// One step of a 17-bit maximal-length shift register (x^17 + x^14 + 1).
inline uint32_t shift_lfsr(uint32_t lfsr) {
    const uint32_t bit = (lfsr ^ (lfsr >> 3)) & 1;
    return (lfsr >> 1) | (bit << 16);
}

}  // namespace

void ym2151_engine::update_lfo_rate() {
    // LFRQ is a 4-bit octave and a 4-bit mantissa: the frequency is proportional to
    // (16 + low nibble) × 2^(high nibble), from about 0.0008 Hz at 0x00 to about 52.9 Hz at 0xFF
    // (fM = 3,579,545 Hz). On a 32-bit phase that is this many steps per sample.
    m_regs.lfo_inc = (16u + (m_regs.lfrq & 15)) << ((m_regs.lfrq >> 4) + 2);
}

void ym2151_engine::update_lfo_outputs(uint8_t position) {
    ym2151_registers& r = m_regs;
    if (position != r.lfo_position) {
        r.lfo_position = position;
        // The noise waveform takes a fresh random byte on every step of the LFO.
        for (int i = 0; i < 8; ++i) r.lfo_random = shift_lfsr(r.lfo_random);
    }
    r.lfo_changed = false;

    // Raw waveform: amplitude 0..255 (attenuation), pitch -127..127.
    int am;
    int pm;
    switch (r.waveform) {
    case 0:  // sawtooth: attenuation falls, pitch rises
        am = 255 - position;
        pm = static_cast<int8_t>(position);
        break;
    case 1:  // square
        am = position < 128 ? 255 : 0;
        pm = position < 128 ? 127 : -127;
        break;
    case 2:  // triangle
        am = position < 128 ? 255 - 2 * position : 2 * position - 256;
        pm = position < 64 ? 2 * position : position < 192 ? 254 - 2 * position : 2 * position - 512;
        break;
    default:  // noise
        am = r.lfo_random & 255;
        pm = static_cast<int8_t>(r.lfo_random & 255);
        break;
    }
    if (pm < -127) pm = -127;
    // AMD and PMD scale so that 127 gives the full depth: 255 attenuation steps (23.9 dB)
    // before the AMS shift, which is exactly the manual's 23.90625 / 47.8125 / 95.625 dB.
    const uint8_t lfo_am = static_cast<uint8_t>(am * r.amd / 127);
    if (lfo_am != r.lfo_am) {
        r.lfo_am = lfo_am;
        r.lfo_am_changed = true;
    }
    const int32_t lfo_pm = pm * r.pmd / 127;
    if (lfo_pm != r.lfo_pm) {
        r.lfo_pm = lfo_pm;
        r.lfo_pm_changed = true;
    }
}

void ym2151_engine::step_noise() {
    m_regs.noise_counter = 0;
    m_regs.noise_lfsr = shift_lfsr(m_regs.noise_lfsr);
}

void ym2151_engine::apply_lfo_changes() {
    if (m_regs.lfo_am_changed) {
        m_regs.lfo_am_changed = false;
        for (auto& ch : m_regs.channel)
            if (ch.ams)
                for (auto& op : ch.op) update_level(ch, op);
    }
    if (m_regs.lfo_pm_changed) {
        m_regs.lfo_pm_changed = false;
        for (auto& ch : m_regs.channel)
            if (ch.pms && lfo_pitch_offset(ch) != ch.pm_applied) update_phase_steps(ch);
    }
}
