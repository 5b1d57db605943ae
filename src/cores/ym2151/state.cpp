// The YM2151's whole state for saving, loading and hashing: register fields, the running phase
// and envelope of every operator, the LFO, noise and envelope clock. Fields that index the
// engine's tables are range-checked on load, so a damaged state cannot reach outside them.
#include "cores/ym2151/ym2151.h"
#include "emu/state_io.h"

namespace {
// Reads or writes one operator in a fixed order. The order is the state format, so reordering or
// adding items changes it. Fields that index tables go through ranged.
void visit_operator(state_io& io, ym2151_operator& op) {
    io.item(op.phase);
    io.item(op.phase_inc);
    io.ranged<uint32_t>(op.env, 0, 1023);
    io.ranged<uint32_t>(op.level, 0, 1023 << 2);
    io.item(op.am_mask);
    io.ranged<uint32_t>(op.attenuation, 0, ym2151_inaudible);
    io.ranged(op.stage, ym2151_eg_stage::attack, ym2151_eg_stage::release);
    io.item(op.keyed);
    io.item(op.csm_keyed);
    // DT1's low two bits select a row of detune1[4] and bit 2 the sign, so 0..7 covers every
    // value.
    io.ranged<uint8_t>(op.dt1, 0, 7);
    io.ranged<uint8_t>(op.mul, 0, 15);
    io.ranged<uint8_t>(op.tl, 0, 127);
    io.ranged<uint8_t>(op.ks, 0, 3);
    io.ranged<uint8_t>(op.ar, 0, 31);
    io.ranged<uint8_t>(op.d1r, 0, 31);
    io.ranged<uint8_t>(op.dt2, 0, 3);
    io.ranged<uint8_t>(op.d2r, 0, 31);
    io.ranged<uint8_t>(op.d1l, 0, 15);
    io.ranged<uint8_t>(op.rr, 0, 15);
    // Each effective rate indexes eg_step[64], hence 0..63.
    for (uint8_t& rate : op.rate) io.ranged<uint8_t>(rate, 0, 63);
    io.item(op.sustain);
    io.ranged<uint8_t>(op.eg_rate, 0, 63);
    io.item(op.eg_shift);
    // eg_shift indexes eg_waiting[12], so 0..11 is valid; 0xFF is the marker for a stage that
    // never steps.
    if (io.loading() && op.eg_shift > 11 && op.eg_shift != 0xFF) state_io::fail("an envelope shift is out of range");
    // 8 channels × 4 operators gives slots 0..31, one bit each in an eg_waiting word.
    io.ranged<uint8_t>(op.slot, 0, 31);
}

void visit_channel(state_io& io, ym2151_channel& ch) {
    // kc >> 2 indexes detune1's 32 columns, so 7 bits are the limit.
    io.ranged<uint8_t>(ch.kc, 0, 127);
    io.item(ch.kf);
    io.ranged<uint8_t>(ch.feedback, 0, 7);
    io.ranged<uint8_t>(ch.connect, 0, 7);
    // pms indexes pm_scale[8].
    io.ranged<uint8_t>(ch.pms, 0, 7);
    io.ranged<uint8_t>(ch.ams, 0, 3);
    io.item(ch.left_mask);
    io.item(ch.right_mask);
    io.item(ch.feedback_history[0]);
    io.item(ch.feedback_history[1]);
    io.item(ch.pm_applied);
    for (ym2151_operator& op : ch.op) visit_operator(io, op);
}
}  // namespace

void ym2151_engine::visit_state(state_io& io) {
    io.section("ym2151");
    // Skipped silent channels get their phases advanced first, so the saved phases equal those of
    // rendering every channel.
    catch_up_all();
    ym2151_registers& r = m_regs;
    io.item(r.address);
    io.items(r.raw, std::size(r.raw));
    io.item(r.test);
    io.item(r.noise_enable);
    io.ranged<uint8_t>(r.noise_freq, 0, 31);
    io.ranged<uint16_t>(r.timer_a, 0, 1023);
    io.item(r.timer_b);
    io.item(r.timer_control);
    io.item(r.lfrq);
    io.item(r.amd);
    io.item(r.pmd);
    io.ranged<uint8_t>(r.waveform, 0, 3);
    io.item(r.control_outputs);
    io.item(r.status);
    io.item(r.irq);
    io.item(r.lfo_phase);
    io.item(r.lfo_inc);
    io.item(r.lfo_position);
    io.item(r.lfo_am);
    io.ranged<int32_t>(r.lfo_pm, -127, 127);
    io.item(r.lfo_random);
    io.item(r.lfo_changed);
    io.item(r.lfo_pm_changed);
    io.item(r.lfo_am_changed);
    io.item(r.noise_lfsr);
    io.item(r.noise_counter);
    // The envelope generator steps once every three samples, so the divider counts 0..2.
    io.ranged<uint32_t>(r.eg_divider, 0, 2);
    io.item(r.eg_counter);
    io.items(r.eg_waiting, std::size(r.eg_waiting));
    for (ym2151_channel& ch : r.channel) visit_channel(io, ch);
    io.item(m_csm_pending);
    if (io.loading()) {
        // Renderers are chosen again from the restored connect and noise fields. Silence tracking
        // is not part of the state, so every channel is rendered until found silent again.
        for (int ch = 0; ch < 8; ++ch) select_renderer(ch);
        forget_silence();
    }
}
