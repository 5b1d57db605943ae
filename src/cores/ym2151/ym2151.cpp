// YM2151 bus interface: register select and write, status read, the two timers and the IRQ.
#include "cores/ym2151/ym2151.h"

namespace {

// Register blocks 0x40-0xFF address operators as (reg & 0x1F) = channel + 8 × slot, with the
// slots in the order M1, M2, C1, C2. We keep operators in algorithm order M1, C1, M2, C2.
constexpr int slot_to_operator[4] = {0, 2, 1, 3};

}  // namespace

// The constructor does not call the owner: the owner is usually still being built, and at
// power-on no timer runs and the IRQ is clear anyway.
ym2151_engine::ym2151_engine(ym2151_interface& owner) : m_owner(owner), m_tables(ym2151_get_tables()) {
    clear_state();
}

void ym2151_engine::clear_state() {
    m_regs = ym2151_registers{};
    m_csm_pending = false;
    forget_silence();
    for (int ch = 0; ch < 8; ++ch) {
        for (int i = 0; i < 4; ++i) m_regs.channel[ch].op[i].slot = static_cast<uint8_t>(ch * 4 + i);
        for (auto& op : m_regs.channel[ch].op) update_rates(m_regs.channel[ch], op);
        update_phase_steps(m_regs.channel[ch]);
        select_renderer(ch);
    }
    update_lfo_rate();
}

void ym2151_engine::reset() {
    const bool was_asserted = m_regs.irq;
    clear_state();
    m_owner.ym2151_timer_request(0, -1);
    m_owner.ym2151_timer_request(1, -1);
    if (was_asserted) m_owner.ym2151_interrupt_changed(false);
}

void ym2151_engine::write(uint32_t offset, uint8_t data) {
    if ((offset & 1) == 0) m_regs.address = data;
    else write_register(m_regs.address, data);
}

uint8_t ym2151_engine::read(uint32_t offset) const {
    // The chip finishes every write before the next can arrive here, so busy is never set.
    return (offset & 1) ? m_regs.status : 0xFF;
}

void ym2151_engine::write_register(uint8_t address, uint8_t data) {
    m_regs.raw[address] = data;
    if (address >= 0x40) {
        write_operator(address, data);
        return;
    }
    if (address >= 0x20) {
        const int index = address & 7;
        ym2151_channel& ch = m_regs.channel[index];
        switch (address & 0x38) {
        case 0x20:
            ch.right_mask = (data & 0x80) ? -1 : 0;
            ch.left_mask = (data & 0x40) ? -1 : 0;
            ch.feedback = (data >> 3) & 7;
            ch.connect = data & 7;
            select_renderer(index);
            break;
        case 0x28:
            ch.kc = data & 0x7F;
            for (auto& op : ch.op) update_rates(ch, op);  // key scaling follows the key code
            update_phase_steps(ch);
            break;
        case 0x30:
            ch.kf = data >> 2;
            update_phase_steps(ch);
            break;
        case 0x38:
            ch.pms = (data >> 4) & 7;
            ch.ams = data & 3;
            update_phase_steps(ch);
            for (auto& op : ch.op) update_level(ch, op);
            break;
        }
        return;
    }
    switch (address) {
    case 0x01:
        m_regs.test = data;
        if (data & 0x02) m_regs.lfo_phase = 0;
        m_regs.lfo_changed = true;
        break;
    case 0x08:
        write_key(data);
        break;
    case 0x0F:
        m_regs.noise_enable = data & 0x80;
        m_regs.noise_freq = data & 0x1F;
        select_renderer(7);
        break;
    case 0x10:
        m_regs.timer_a = static_cast<uint16_t>((data << 2) | (m_regs.timer_a & 3));
        break;
    case 0x11:
        m_regs.timer_a = static_cast<uint16_t>((m_regs.timer_a & 0x3FC) | (data & 3));
        break;
    case 0x12:
        m_regs.timer_b = data;
        break;
    case 0x14:
        write_timer_control(data);
        break;
    case 0x18:
        m_regs.lfrq = data;
        update_lfo_rate();
        break;
    case 0x19:
        if (data & 0x80) m_regs.pmd = data & 0x7F;
        else m_regs.amd = data & 0x7F;
        m_regs.lfo_changed = true;
        break;
    case 0x1B:
        m_regs.control_outputs = data & 0xC0;
        m_regs.waveform = data & 3;
        m_regs.lfo_changed = true;
        break;
    default:
        break;  // unused addresses only keep the byte
    }
}

void ym2151_engine::write_operator(uint8_t address, uint8_t data) {
    const int slot = address & 0x1F;
    ym2151_channel& ch = m_regs.channel[slot & 7];
    ym2151_operator& op = ch.op[slot_to_operator[slot >> 3]];
    catch_up(slot & 7);  // DT1, MUL, DT2 change the phase step
    switch (address & 0xE0) {
    case 0x40:
        op.dt1 = (data >> 4) & 7;
        op.mul = data & 15;
        op.phase_inc = phase_step(ch, op);
        return;
    case 0x60:
        op.tl = data & 0x7F;
        update_level(ch, op);
        return;
    case 0x80:
        op.ks = data >> 6;
        op.ar = data & 0x1F;
        break;
    case 0xA0:
        op.am_mask = (data & 0x80) ? ~0u : 0u;
        op.d1r = data & 0x1F;
        update_level(ch, op);
        break;
    case 0xC0:
        op.dt2 = data >> 6;
        op.d2r = data & 0x1F;
        op.phase_inc = phase_step(ch, op);
        break;
    case 0xE0:
        op.d1l = data >> 4;
        op.rr = data & 15;
        break;
    }
    update_rates(ch, op);
}

void ym2151_engine::write_timer_control(uint8_t data) {
    const uint8_t before = m_regs.timer_control;
    m_regs.timer_control = data & ~(ym2151_reset_a | ym2151_reset_b);
    if (data & ym2151_reset_a) m_regs.status &= ~1;
    if (data & ym2151_reset_b) m_regs.status &= ~2;
    // LOAD starts a timer from its register value; while LOAD stays set the timer reloads on
    // every overflow, so writing 1 again does not restart it. Clearing LOAD stops it.
    const uint8_t started = data & ~before;
    const uint8_t stopped = before & ~data;
    if (started & ym2151_load_a) m_owner.ym2151_timer_request(0, timer_a_period());
    if (stopped & ym2151_load_a) m_owner.ym2151_timer_request(0, -1);
    if (started & ym2151_load_b) m_owner.ym2151_timer_request(1, timer_b_period());
    if (stopped & ym2151_load_b) m_owner.ym2151_timer_request(1, -1);
    update_irq();
}

void ym2151_engine::timer_expired(int timer) {
    const uint8_t control = m_regs.timer_control;
    if (timer == 0) {
        if (!(control & ym2151_load_a)) return;  // stopped while the owner's timer was pending
        if (control & ym2151_irq_enable_a) m_regs.status |= 1;
        if (control & ym2151_csm) csm_key_on();
        m_owner.ym2151_timer_request(0, timer_a_period());
    } else if (timer == 1) {
        if (!(control & ym2151_load_b)) return;
        if (control & ym2151_irq_enable_b) m_regs.status |= 2;
        m_owner.ym2151_timer_request(1, timer_b_period());
    } else {
        return;
    }
    update_irq();
}

void ym2151_engine::update_irq() {
    // A flag is only ever set while its IRQ enable is on; clearing the enable afterwards masks
    // the request but leaves the flag readable until it is reset.
    const uint8_t control = m_regs.timer_control;
    const bool asserted = ((m_regs.status & 1) && (control & ym2151_irq_enable_a)) ||
                          ((m_regs.status & 2) && (control & ym2151_irq_enable_b));
    if (asserted == m_regs.irq) return;
    m_regs.irq = asserted;
    m_owner.ym2151_interrupt_changed(asserted);
}
