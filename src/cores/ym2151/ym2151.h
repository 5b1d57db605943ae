// YM2151 (OPM) FM synthesiser: 8 channels of 4 operators, LFO, noise, two timers.
//
// The engine produces one stereo sample per 64 input clocks (55,930 Hz at 3,579,545 Hz). It
// knows nothing about emulated time: its owner keeps the two timers (asked for through
// `ym2151_interface` with durations in input clocks) and calls `timer_expired` when one runs
// out. Everything in the sample path is integer arithmetic, so the same register writes always
// give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cores/ym2151/registers.h"
#include "cores/ym2151/tables.h"

class state_io;

// What the engine needs from its owner.
class ym2151_interface {
public:
    virtual ~ym2151_interface() = default;

    // Start timer 0 (A) or 1 (B) to expire once after `duration` input clocks, replacing any
    // running count; a negative duration stops the timer.
    virtual void ym2151_timer_request(int timer, int32_t duration) = 0;

    // The IRQ output changed; called only on changes.
    virtual void ym2151_interrupt_changed(bool asserted) = 0;
};

class ym2151_engine final {
public:
    explicit ym2151_engine(ym2151_interface& owner);

    // --- ym2151.cpp: bus interface and timers ---
    // Clears every register, stops both timers and drops the IRQ (telling the owner).
    void reset();
    // offset bit 0: 0 selects a register, 1 writes the selected register.
    void write(uint32_t offset, uint8_t data);
    // offset bit 0: 1 returns the status (bit 0 timer A flag, bit 1 timer B flag; the busy bit 7
    // is never set), 0 returns 0xFF.
    uint8_t read(uint32_t offset) const;
    // The owner's timer `timer` (0 = A, 1 = B) has run out.
    void timer_expired(int timer);

    bool irq() const { return m_regs.irq; }
    bool ct1() const { return m_regs.control_outputs & 0x40; }
    bool ct2() const { return m_regs.control_outputs & 0x80; }

    // Input clocks per timer period, from the current register values.
    int32_t timer_a_period() const { return 64 * (1024 - m_regs.timer_a); }
    int32_t timer_b_period() const { return 1024 * (256 - m_regs.timer_b); }

    // --- generate.cpp: the sample path ---
    // One sample per output, each in the signed 16-bit range as the DAC receives it.
    void generate(int32_t& left, int32_t& right);
    // `count` samples of each output: the same as as many calls of the one above, rendered a
    // channel at a time over stretches where no operator's step or attenuation changes.
    void generate(int32_t* left, int32_t* right, size_t count);

    // The registers and running values, silent channels' phases brought up to date.
    const ym2151_registers& state();
    // Silent channels (silence.cpp) are skipped unless this is switched off, which gives the
    // same samples and state (for tests that compare the two).
    void set_silence_skip(bool enabled);
    uint8_t silent_channels() const { return m_silent; }  // one bit per channel not rendered
    // state.cpp: every register and running value; the renderers are chosen again on load.
    void visit_state(state_io& io);

private:
    // ym2151.cpp
    void clear_state();
    void write_register(uint8_t address, uint8_t data);
    void write_operator(uint8_t address, uint8_t data);
    void write_timer_control(uint8_t data);
    void update_irq();

    // phase.cpp
    void update_phase_steps(ym2151_channel& ch);
    int32_t lfo_pitch_offset(const ym2151_channel& ch) const;
    uint32_t phase_step(const ym2151_channel& ch, const ym2151_operator& op) const;

    // envelope.cpp
    void update_rates(const ym2151_channel& ch, ym2151_operator& op);
    void schedule(ym2151_operator& op);
    void enter(ym2151_operator& op, ym2151_eg_stage stage);
    void update_level(const ym2151_channel& ch, ym2151_operator& op) const;
    void key_on(const ym2151_channel& ch, ym2151_operator& op);
    void key_off(ym2151_operator& op);
    void write_key(uint8_t data);
    void csm_key_on();
    void csm_key_release();
    void clock_envelopes();  // every third sample

    // silence.cpp
    int channel_index(const ym2151_channel& ch) const { return static_cast<int>(&ch - m_regs.channel); }
    void catch_up(int channel);
    void catch_up_all();
    void wake(int channel);
    void watch_for_silence(int channel) { m_settling |= static_cast<uint8_t>(1u << channel); }
    void settle();
    void forget_silence();

    // lfo.cpp
    void update_lfo_rate();
    void update_lfo_outputs(uint8_t position);
    void apply_lfo_changes();
    void step_noise();

    // generate.cpp
    // A channel's output for `count` samples added to `out` (noise_lfsr: the noise generator
    // at each).
    using channel_renderer = void (*)(const ym2151_tables&, const uint32_t* noise_lfsr, ym2151_channel&,
                                      int32_t* out, int count);
    template <int algorithm, bool noise>
    static void render_channel(const ym2151_tables& t, const uint32_t* noise_lfsr, ym2151_channel& ch,
                               int32_t* out, int count);
    static constexpr size_t max_block = 64;
    int steady_samples(int limit) const;
    void select_renderer(int channel);
    static int32_t dac(int32_t value);

    ym2151_interface& m_owner;
    const ym2151_tables& m_tables;
    ym2151_registers m_regs;
    channel_renderer m_render[8] = {};
    bool m_csm_pending = false;

    // Channels whose four operators have finished their release give exactly 0 until a key-on
    // and are not rendered. Their only running values, the phases, are brought up to date
    // from the sample count whenever something reads or changes them. Derived from the
    // state, never part of it.
    uint32_t m_sample_count = 0;      // samples generated (wraps; only differences matter)
    uint32_t m_silent_since[8] = {};  // sample count at which a silent channel's phases stand
    uint8_t m_silent = 0;             // one bit per channel
    uint8_t m_settling = 0;           // channels that may have fallen silent
    bool m_silence_skip = true;
};
