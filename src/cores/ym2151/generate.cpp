// The sample path: operators, the eight connection algorithms, output enables and the DAC.
#include "cores/ym2151/ym2151.h"

#include <algorithm>
#include <bit>

namespace {

// One operator: sine at the phase (plus modulation, in 1/1024 of a cycle) attenuated by the
// envelope, total level and LFO amplitude modulation, all added in the log domain. The result
// is a 14-bit signed value (±8191).
inline int32_t operator_output(const ym2151_tables& t, uint32_t& phase, uint32_t phase_inc, uint32_t attenuation,
                               uint32_t modulation) {
    const uint32_t index = ((phase >> 22) + modulation) & 1023;
    phase += phase_inc;
    return t.level[t.sine_total[index] + attenuation];
}

// The noise generator replacing C2 of channel 7: full-scale square of random sign under the
// operator's envelope.
inline int32_t noise_output(const ym2151_tables& t, uint32_t attenuation, uint32_t lfsr) {
    return t.level[attenuation + ((lfsr & 1) ? 0 : t.level_negative)];
}

// A modulator's output moves its target's phase by output / 2 in 1/1024 cycles: a full-scale
// modulator deviates the carrier by ±4 cycles.
inline uint32_t modulation(int32_t output) {
    return static_cast<uint32_t>(output >> 1);
}

static_assert(ym2151_tables::level_negative >= (9 << 8) + ym2151_inaudible,
              "log-sine values (under 9 octaves) plus any attenuation stay within one half of the level table");

}  // namespace

// Operators in order M1, C1, M2, C2; the manual's eight connections:
//   0: M1-C1-M2-C2          4: M1-C1 + M2-C2
//   1: (M1+C1)-M2-C2        5: M1 into each of C1, M2, C2; all three out
//   2: (M1 + C1-M2)-C2      6: M1-C1 + M2 + C2
//   3: (M1-C1 + M2)-C2      7: M1 + C1 + M2 + C2
// M1 always has its self-feedback. The channel's operators keep their steps and attenuations
// over the block (generate() ends blocks where they could change), so the running values
// live in locals and are stored once at the end.
template <int algorithm, bool noise>
void ym2151_engine::render_channel(const ym2151_tables& t, const uint32_t* noise_lfsr, ym2151_channel& ch,
                                   int32_t* out, int count) {
    ym2151_operator* op = ch.op;
    uint32_t p0 = op[0].phase, p1 = op[1].phase, p2 = op[2].phase, p3 = op[3].phase;
    const uint32_t i0 = op[0].phase_inc, i1 = op[1].phase_inc, i2 = op[2].phase_inc, i3 = op[3].phase_inc;
    const uint32_t a0 = op[0].attenuation, a1 = op[1].attenuation, a2 = op[2].attenuation, a3 = op[3].attenuation;
    int32_t history0 = ch.feedback_history[0], history1 = ch.feedback_history[1];
    // Feedback: the sum of M1's last two outputs (averaging two keeps the loop from ringing at
    // half the sample rate), scaled to the manual's modulation index: FL = 1 swings the phase
    // by ±π/16 (±1/32 cycle) and each step doubles it, up to ±4π at FL = 7. From about FL = 5
    // the loop no longer settles and the tone turns to noise, as feedback FM does.
    const int feedback_shift = 10 - ch.feedback;
    const uint32_t feedback_mask = ch.feedback ? ~0u : 0u;

    for (int i = 0; i < count; ++i) {
        const uint32_t feedback = static_cast<uint32_t>((history0 + history1) >> feedback_shift) & feedback_mask;
        const int32_t m1 = operator_output(t, p0, i0, a0, feedback);
        history1 = history0;
        history0 = m1;

        int32_t c1, m2, sum;
        auto last = [&](uint32_t mod) {
            if constexpr (noise) {
                p3 += i3;
                return noise_output(t, a3, noise_lfsr[i]);
            } else {
                return operator_output(t, p3, i3, a3, mod);
            }
        };
        switch (algorithm) {
        case 0:
            c1 = operator_output(t, p1, i1, a1, modulation(m1));
            m2 = operator_output(t, p2, i2, a2, modulation(c1));
            sum = last(modulation(m2));
            break;
        case 1:
            c1 = operator_output(t, p1, i1, a1, 0);
            m2 = operator_output(t, p2, i2, a2, modulation(m1 + c1));
            sum = last(modulation(m2));
            break;
        case 2:
            c1 = operator_output(t, p1, i1, a1, 0);
            m2 = operator_output(t, p2, i2, a2, modulation(c1));
            sum = last(modulation(m1 + m2));
            break;
        case 3:
            c1 = operator_output(t, p1, i1, a1, modulation(m1));
            m2 = operator_output(t, p2, i2, a2, 0);
            sum = last(modulation(c1 + m2));
            break;
        case 4:
            c1 = operator_output(t, p1, i1, a1, modulation(m1));
            m2 = operator_output(t, p2, i2, a2, 0);
            sum = c1 + last(modulation(m2));
            break;
        case 5:
            c1 = operator_output(t, p1, i1, a1, modulation(m1));
            m2 = operator_output(t, p2, i2, a2, modulation(m1));
            sum = c1 + m2 + last(modulation(m1));
            break;
        case 6:
            c1 = operator_output(t, p1, i1, a1, modulation(m1));
            m2 = operator_output(t, p2, i2, a2, 0);
            sum = c1 + m2 + last(0);
            break;
        default:
            c1 = operator_output(t, p1, i1, a1, 0);
            m2 = operator_output(t, p2, i2, a2, 0);
            sum = m1 + c1 + m2 + last(0);
            break;
        }
        out[i] += sum;
    }

    op[0].phase = p0;
    op[1].phase = p1;
    op[2].phase = p2;
    op[3].phase = p3;
    ch.feedback_history[0] = history0;
    ch.feedback_history[1] = history1;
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

// How many samples from the next one on can be rendered as one block: the LFO's outputs and
// every operator's step and attenuation must stay as they are for all of them. Only the first
// sample of a block may step the LFO; an envelope clock that steps an operator (or a CSM
// key-on, released after one sample) may only follow its last sample.
int ym2151_engine::steady_samples(int limit) const {
    const ym2151_registers& r = m_regs;
    if (m_csm_pending) return 1;
    int samples = limit;
    // The LFO position after the first sample, and how many more leave it there.
    if (!(r.test & 0x02) && r.lfo_inc != 0) {
        const uint32_t phase = r.lfo_phase + r.lfo_inc;
        const uint64_t room = ((static_cast<uint64_t>(phase >> 24) + 1) << 24) - phase;
        const uint64_t steady = 1 + (room - 1) / r.lfo_inc;
        if (steady < static_cast<uint64_t>(samples)) samples = static_cast<int>(steady);
    }
    // The first envelope clock that steps anything: one whose count has at least as many
    // trailing zero bits as the shortest interval waiting (counts wrap, 0 steps every interval).
    int shortest = 0;
    while (shortest < 12 && r.eg_waiting[shortest] == 0) ++shortest;
    if (shortest < 12) {
        const uint32_t clocks_before = (0u - (r.eg_counter + 1)) & ((1u << shortest) - 1);
        const uint64_t last = 2 - r.eg_divider + 3 * static_cast<uint64_t>(clocks_before);
        if (last + 1 < static_cast<uint64_t>(samples)) samples = static_cast<int>(last + 1);
    }
    return samples;
}

void ym2151_engine::generate(int32_t& left, int32_t& right) { generate(&left, &right, 1); }

void ym2151_engine::generate(int32_t* left, int32_t* right, size_t count) {
    ym2151_registers& r = m_regs;
    const ym2151_tables& tables = m_tables;
    while (count > 0) {
        const int block = steady_samples(static_cast<int>(count < max_block ? count : max_block));
        uint32_t noise_lfsr[max_block];
        for (int i = 0; i < block; ++i) {
            // LFO: its outputs change only when its 8-bit position steps or a register changes
            // them, which steady_samples() allows on the block's first sample only.
            if (r.test & 0x02) r.lfo_phase = 0;  // TEST bit 1 holds the LFO at its start
            else r.lfo_phase += r.lfo_inc;
            const uint8_t position = static_cast<uint8_t>(r.lfo_phase >> 24);
            if (position != r.lfo_position || r.lfo_changed) {
                update_lfo_outputs(position);
                if (r.lfo_am_changed || r.lfo_pm_changed) apply_lfo_changes();
            }
            // Noise: NFRQ sets how many samples each noise bit lasts, 32 - NFRQ, so 31 gives a
            // new bit every sample. The manual gives the noise frequency only roughly; this
            // divider is ours.
            if (++r.noise_counter >= 32u - r.noise_freq) step_noise();
            noise_lfsr[i] = r.noise_lfsr;
        }

        // Channels are summed by where they are heard: [left + 2 × right] (index 0, heard
        // nowhere, is rendered all the same, for its phases and feedback). Silent channels give
        // exactly 0 and are not rendered (silence.cpp).
        int32_t sums[4][max_block];
        for (auto& sum : sums) std::fill_n(sum, block, 0);
        for (uint32_t sounding = ~m_silent & 0xFFu; sounding; sounding &= sounding - 1) {
            const int channel = std::countr_zero(sounding);
            const ym2151_channel& ch = r.channel[channel];
            const int outputs = (ch.left_mask & 1) | (ch.right_mask & 2);
            m_render[channel](tables, noise_lfsr, r.channel[channel], sums[outputs], block);
        }
        m_sample_count += static_cast<uint32_t>(block);

        // Envelope clocks within the block step nothing; the last sample's may.
        for (int i = 0; i < block; ++i)
            if (++r.eg_divider == 3) clock_envelopes();
        if (m_csm_pending) csm_key_release();
        // A channel that fell silent during the block rendered zeros since; it joins the
        // silent ones with its phases as they stand now.
        if (m_settling) settle();
        for (int i = 0; i < block; ++i) {
            left[i] = dac(sums[1][i] + sums[3][i]);
            right[i] = dac(sums[2][i] + sums[3][i]);
        }
        left += block;
        right += block;
        count -= static_cast<size_t>(block);
    }
}
