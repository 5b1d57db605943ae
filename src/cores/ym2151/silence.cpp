// Silent channels. An operator whose release has reached full attenuation stays there until
// its next key-on, and its output is then exactly 0 whatever its phase, level or the LFO do
// (the attenuation is capped at ym2151_inaudible). A channel whose four operators are in that
// state, and whose feedback history has run out to 0, adds nothing to the output, so it is not
// rendered. Rendering would only have advanced the four phases by their steps; that is done
// here in one multiplication (exact in the wrapping 32-bit arithmetic) before anything reads
// or changes a phase or a step, so samples and state stay those of rendering every channel.
#include "cores/ym2151/ym2151.h"

void ym2151_engine::catch_up(int channel) {
    if (!(m_silent & (1u << channel))) return;
    const uint32_t samples = m_sample_count - m_silent_since[channel];
    for (auto& op : m_regs.channel[channel].op) op.phase += op.phase_inc * samples;
    m_silent_since[channel] = m_sample_count;
}

void ym2151_engine::catch_up_all() {
    for (int ch = 0; ch < 8; ++ch) catch_up(ch);
}

void ym2151_engine::wake(int channel) {
    catch_up(channel);
    m_silent &= static_cast<uint8_t>(~(1u << channel));
}

// After a sample: channels that may have fallen silent are checked; one whose operators are
// silent but whose feedback history is not yet 0 is checked again after the next sample.
void ym2151_engine::settle() {
    if (!m_silence_skip) {
        m_settling = 0;
        return;
    }
    uint8_t still_settling = 0;
    for (int ch = 0; ch < 8; ++ch) {
        if (!(m_settling & (1u << ch))) continue;
        const ym2151_channel& channel = m_regs.channel[ch];
        bool silent = true;
        for (const auto& op : channel.op)
            silent = silent && op.stage == ym2151_eg_stage::release && op.env >= 1023;
        if (!silent) continue;  // watched again when its last operator finishes
        if (channel.feedback_history[0] != 0 || channel.feedback_history[1] != 0) {
            still_settling |= static_cast<uint8_t>(1u << ch);
            continue;
        }
        m_silent |= static_cast<uint8_t>(1u << ch);
        m_silent_since[ch] = m_sample_count;
    }
    m_settling = still_settling;
}

// The state was replaced (reset, load): every channel is rendered until found silent again.
void ym2151_engine::forget_silence() {
    m_silent = 0;
    m_settling = 0xFF;
}

void ym2151_engine::set_silence_skip(bool enabled) {
    catch_up_all();
    m_silence_skip = enabled;
    forget_silence();
}

const ym2151_registers& ym2151_engine::state() {
    catch_up_all();
    return m_regs;
}
