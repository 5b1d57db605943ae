// Envelope generator: key on and off, the effective rates with key scaling, and the four
// stages (attack, decay 1 down to the sustain level, decay 2, release).
//
// Attenuation runs from 0 (full level) to 1023 (silent) in 0.09375 dB steps, so the whole
// range is 96 dB. The generator steps once every three samples; an effective rate r below 48
// changes the attenuation on one step in 2^(11 - r/4), rates 48 and up on every step by up to
// 8, so four rate steps double the speed. Decay and release add to the attenuation (straight
// lines in dB); attack moves it towards 0 by a fraction of what is left (the chip's
// exponential attack).
#include "cores/ym2151/ym2151.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t silent = 1023;
constexpr uint8_t never = 0xFF;  // step interval of an operator whose envelope cannot move

uint8_t effective_rate(int rate, int key_scaling) {
    if (rate == 0) return 0;  // a zero rate never moves, whatever the key scaling
    const int r = 2 * rate + key_scaling;
    return static_cast<uint8_t>(r > 63 ? 63 : r);
}

}  // namespace

// Caches the current stage's rate and how often it steps: on envelope clocks whose count has
// at least `eg_shift` trailing zero bits (one clock in 2^shift). The operator is listed under
// its interval so that a clock visits only the operators due on it.
void ym2151_engine::schedule(ym2151_operator& op) {
    const uint32_t bit = 1u << op.slot;
    if (op.eg_shift != never) m_regs.eg_waiting[op.eg_shift] &= ~bit;
    const int rate = op.rate[static_cast<int>(op.stage)];
    op.eg_rate = static_cast<uint8_t>(rate);
    if (rate == 0 || (op.stage == ym2151_eg_stage::release && op.env >= silent)) op.eg_shift = never;
    else op.eg_shift = static_cast<uint8_t>(rate < 48 ? 11 - (rate >> 2) : 0);
    if (op.eg_shift != never) m_regs.eg_waiting[op.eg_shift] |= bit;
}

void ym2151_engine::enter(ym2151_operator& op, ym2151_eg_stage stage) {
    op.stage = stage;
    schedule(op);
}

void ym2151_engine::update_rates(const ym2151_channel& ch, ym2151_operator& op) {
    // Key scaling adds the 5-bit key code (octave and top note bits) shifted down by 3 - KS.
    const int key_scaling = (ch.kc >> 2) >> (3 - op.ks);
    op.rate[static_cast<int>(ym2151_eg_stage::attack)] = effective_rate(op.ar, key_scaling);
    op.rate[static_cast<int>(ym2151_eg_stage::decay1)] = effective_rate(op.d1r, key_scaling);
    op.rate[static_cast<int>(ym2151_eg_stage::decay2)] = effective_rate(op.d2r, key_scaling);
    // The 4-bit release rate lines up with the 5-bit rates as RR × 2 + 1.
    op.rate[static_cast<int>(ym2151_eg_stage::release)] = effective_rate(op.rr * 2 + 1, key_scaling);
    // D1L counts 3 dB steps; 15 means 93 dB, the same as a 16th step would.
    op.sustain = static_cast<uint32_t>(op.d1l == 15 ? 31 : op.d1l) << 5;
    schedule(op);
}

void ym2151_engine::update_level(const ym2151_channel& ch, ym2151_operator& op) const {
    // Total level counts 0.75 dB steps, 8 envelope steps each.
    const uint32_t attenuation = op.env + (static_cast<uint32_t>(op.tl) << 3);
    op.level = (attenuation > silent ? silent : attenuation) << 2;
    // The LFO's amplitude modulation: 0..255 envelope steps shifted by AMS - 1, i.e. up to
    // 23.9, 47.8 or 95.6 dB. Capping the sum keeps the sample path free of range checks.
    const uint32_t am = ch.ams ? static_cast<uint32_t>(m_regs.lfo_am) << (ch.ams + 1) : 0;
    const uint32_t total = op.level + (am & op.am_mask);
    op.attenuation = total > ym2151_inaudible ? ym2151_inaudible : total;
}

void ym2151_engine::key_on(const ym2151_channel& ch, ym2151_operator& op) {
    wake(channel_index(ch));
    op.phase = 0;
    // The two fastest attack rates jump straight to full level.
    if (op.rate[static_cast<int>(ym2151_eg_stage::attack)] >= 62) op.env = 0;
    if (op.env == 0) enter(op, op.sustain ? ym2151_eg_stage::decay1 : ym2151_eg_stage::decay2);
    else enter(op, ym2151_eg_stage::attack);
    update_level(ch, op);
}

void ym2151_engine::key_off(ym2151_operator& op) {
    enter(op, ym2151_eg_stage::release);
    if (op.env >= silent) watch_for_silence(op.slot >> 2);  // released from full attenuation
}

void ym2151_engine::write_key(uint8_t data) {
    // Bits 3-6 key M1, C1, M2, C2 of the channel in bits 2-0: our operator order.
    ym2151_channel& ch = m_regs.channel[data & 7];
    for (int i = 0; i < 4; ++i) {
        ym2151_operator& op = ch.op[i];
        const bool on = data & (0x08 << i);
        if (on && !op.keyed) {
            op.keyed = true;
            if (op.csm_keyed) op.csm_keyed = false;  // already sounding from a CSM key-on
            else key_on(ch, op);
        } else if (!on && op.keyed) {
            op.keyed = false;
            key_off(op);
        }
    }
}

void ym2151_engine::csm_key_on() {
    // CSM: a timer A overflow keys on every operator of every channel for one sample.
    for (auto& ch : m_regs.channel)
        for (auto& op : ch.op) {
            if (op.keyed || op.csm_keyed) continue;
            op.csm_keyed = true;
            key_on(ch, op);
        }
    m_csm_pending = true;
}

void ym2151_engine::csm_key_release() {
    for (auto& ch : m_regs.channel)
        for (auto& op : ch.op) {
            if (!op.csm_keyed) continue;
            op.csm_keyed = false;
            key_off(op);
        }
    m_csm_pending = false;
}

void ym2151_engine::clock_envelopes() {
    m_regs.eg_divider = 0;
    const uint32_t counter = ++m_regs.eg_counter;
    const int due = std::min(std::countr_zero(counter), 11);  // intervals 2^0 .. 2^due step now
    uint32_t pending = 0;
    for (int shift = 0; shift <= due; ++shift) pending |= m_regs.eg_waiting[shift];
    while (pending) {
        const int slot = std::countr_zero(pending);
        pending &= pending - 1;
        ym2151_channel& ch = m_regs.channel[slot >> 2];
        ym2151_operator& op = ch.op[slot & 3];
        const int inc = m_tables.eg_step[op.eg_rate][(counter >> op.eg_shift) & 7];
        if (inc == 0) continue;
        int32_t env = static_cast<int32_t>(op.env);
        switch (op.stage) {
        case ym2151_eg_stage::attack:
            env += (~env * inc) >> 4;
            if (env <= 0) {
                env = 0;
                enter(op, op.sustain ? ym2151_eg_stage::decay1 : ym2151_eg_stage::decay2);
            }
            break;
        case ym2151_eg_stage::decay1:
            env += inc;
            if (static_cast<uint32_t>(env) >= op.sustain) enter(op, ym2151_eg_stage::decay2);
            break;
        case ym2151_eg_stage::decay2:
        case ym2151_eg_stage::release:
            env += inc;
            break;
        }
        op.env = env > static_cast<int32_t>(silent) ? silent : static_cast<uint32_t>(env);
        if (op.stage == ym2151_eg_stage::release && op.env >= silent) {  // finished
            schedule(op);
            watch_for_silence(slot >> 2);
        }
        update_level(ch, op);
    }
}
