// The sample path: operators, the eight connection algorithms, output enables and the DAC.
#include "cores/ym2151/ym2151.h"

#include <bit>

namespace {

// One operator: sine at the phase (plus modulation, in 1/1024 of a cycle) attenuated by the
// envelope, total level and LFO amplitude modulation, all added in the log domain. The result
// is a 14-bit signed value (±8191).
inline int32_t operator_output(const ym2151_tables& t, ym2151_operator& op, uint32_t modulation) {
    const uint32_t index = ((op.phase >> 22) + modulation) & 1023;
    op.phase += op.phase_inc;
    const uint32_t log_sine = t.log_sine[index];
    // At most ym2151_inaudible + the sine's deepest value (about 8.4 octaves): shifts < 32.
    const uint32_t attenuation = (log_sine & 0x7FFF) + op.attenuation;
    const int32_t level = t.exp[attenuation & 255] >> (attenuation >> 8);
    return (log_sine & 0x8000) ? -level : level;
}

// The noise generator replacing C2 of channel 7: full-scale square of random sign under the
// operator's envelope.
inline int32_t noise_output(const ym2151_tables& t, const ym2151_operator& op, uint32_t lfsr) {
    const int32_t level = t.exp[op.attenuation & 255] >> (op.attenuation >> 8);
    return (lfsr & 1) ? level : -level;
}

// A modulator's output moves its target's phase by output / 2 in 1/1024 cycles: a full-scale
// modulator deviates the carrier by ±4 cycles.
inline uint32_t modulation(int32_t output) {
    return static_cast<uint32_t>(output >> 1);
}

}  // namespace

// Operators in order M1, C1, M2, C2; the manual's eight connections:
//   0: M1-C1-M2-C2          4: M1-C1 + M2-C2
//   1: (M1+C1)-M2-C2        5: M1 into each of C1, M2, C2; all three out
//   2: (M1 + C1-M2)-C2      6: M1-C1 + M2 + C2
//   3: (M1-C1 + M2)-C2      7: M1 + C1 + M2 + C2
// M1 always has its self-feedback.
template <int algorithm, bool noise>
int32_t ym2151_engine::render_channel(const ym2151_tables& t, uint32_t noise_lfsr, ym2151_channel& ch) {
    ym2151_operator* op = ch.op;

    // Feedback: the sum of M1's last two outputs (averaging two keeps the loop from ringing at
    // half the sample rate), scaled to the manual's modulation index: FL = 1 swings the phase
    // by ±π/16 (±1/32 cycle) and each step doubles it, up to ±4π at FL = 7. From about FL = 5
    // the loop no longer settles and the tone turns to noise, as feedback FM does.
    const uint32_t feedback = ch.feedback
        ? static_cast<uint32_t>((ch.feedback_history[0] + ch.feedback_history[1]) >> (10 - ch.feedback))
        : 0;
    const int32_t m1 = operator_output(t, op[0], feedback);
    ch.feedback_history[1] = ch.feedback_history[0];
    ch.feedback_history[0] = m1;

    int32_t c1, m2, c2;
    auto last = [&](uint32_t mod) {
        if constexpr (noise) {
            op[3].phase += op[3].phase_inc;
            return noise_output(t, op[3], noise_lfsr);
        } else {
            return operator_output(t, op[3], mod);
        }
    };
    switch (algorithm) {
    case 0:
        c1 = operator_output(t, op[1], modulation(m1));
        m2 = operator_output(t, op[2], modulation(c1));
        return last(modulation(m2));
    case 1:
        c1 = operator_output(t, op[1], 0);
        m2 = operator_output(t, op[2], modulation(m1 + c1));
        return last(modulation(m2));
    case 2:
        c1 = operator_output(t, op[1], 0);
        m2 = operator_output(t, op[2], modulation(c1));
        return last(modulation(m1 + m2));
    case 3:
        c1 = operator_output(t, op[1], modulation(m1));
        m2 = operator_output(t, op[2], 0);
        return last(modulation(c1 + m2));
    case 4:
        c1 = operator_output(t, op[1], modulation(m1));
        m2 = operator_output(t, op[2], 0);
        c2 = last(modulation(m2));
        return c1 + c2;
    case 5:
        c1 = operator_output(t, op[1], modulation(m1));
        m2 = operator_output(t, op[2], modulation(m1));
        c2 = last(modulation(m1));
        return c1 + m2 + c2;
    case 6:
        c1 = operator_output(t, op[1], modulation(m1));
        m2 = operator_output(t, op[2], 0);
        c2 = last(0);
        return c1 + m2 + c2;
    default:
        c1 = operator_output(t, op[1], 0);
        m2 = operator_output(t, op[2], 0);
        c2 = last(0);
        return m1 + c1 + m2 + c2;
    }
}

void ym2151_engine::select_renderer(int channel) {
    static constexpr channel_renderer table[2][8] = {
        {render_channel<0, false>, render_channel<1, false>,
         render_channel<2, false>, render_channel<3, false>,
         render_channel<4, false>, render_channel<5, false>,
         render_channel<6, false>, render_channel<7, false>},
        {render_channel<0, true>, render_channel<1, true>,
         render_channel<2, true>, render_channel<3, true>,
         render_channel<4, true>, render_channel<5, true>,
         render_channel<6, true>, render_channel<7, true>},
    };
    const bool noise = channel == 7 && m_regs.noise_enable;
    m_render[channel] = table[noise][m_regs.channel[channel].connect];
}

int32_t ym2151_engine::dac(int32_t value) {
    // The sum of all channels is clipped to 16 bits and sent to the YM3012 DAC as a 10-bit
    // mantissa with a 3-bit exponent: larger values lose their low bits.
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    // Bits needed beyond the sign: value ^ (value >> 31) folds negatives onto -value - 1.
    const int width = std::bit_width(static_cast<uint32_t>(value ^ (value >> 31)));
    const int shift = width > 9 ? width - 9 : 0;
    return (value >> shift) * (1 << shift);
}

void ym2151_engine::generate(int32_t& left, int32_t& right) {
    ym2151_registers& r = m_regs;
    // LFO: its outputs change only when its 8-bit position steps or a register changes them.
    if (r.test & 0x02) r.lfo_phase = 0;  // TEST bit 1 holds the LFO at its start
    else r.lfo_phase += r.lfo_inc;
    const uint8_t position = static_cast<uint8_t>(r.lfo_phase >> 24);
    if (position != r.lfo_position || r.lfo_changed) {
        update_lfo_outputs(position);
        if (r.lfo_am_changed || r.lfo_pm_changed) apply_lfo_changes();
    }
    // Noise: NFRQ sets how many samples each noise bit lasts, 32 - NFRQ, so 31 gives a new bit
    // every sample. The manual gives the noise frequency only roughly; this divider is ours.
    if (++r.noise_counter >= 32u - r.noise_freq) step_noise();

    int32_t sum_left = 0;
    int32_t sum_right = 0;
    const ym2151_tables& tables = m_tables;
    const uint32_t noise_lfsr = m_regs.noise_lfsr;
    auto render = [&](int i) {
        ym2151_channel& ch = m_regs.channel[i];
        const int32_t out = m_render[i](tables, noise_lfsr, ch);
        sum_left += out & ch.left_mask;
        sum_right += out & ch.right_mask;
    };
    // Silent channels give exactly 0 and are not rendered (silence.cpp).
    if (!m_silent) {
        for (int i = 0; i < 8; ++i) render(i);
    } else {
        for (uint32_t sounding = ~m_silent & 0xFFu; sounding; sounding &= sounding - 1)
            render(std::countr_zero(sounding));
    }
    ++m_sample_count;

    if (++r.eg_divider == 3) clock_envelopes();
    if (m_csm_pending) csm_key_release();
    if (m_settling) settle();
    left = dac(sum_left);
    right = dac(sum_right);
}
