// The device model: every emulated part with a clock is a device_t, every processor a
// cpu_device whose execution the running_machine interleaves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "emu/emu_time.h"
#include "emu/running_machine.h"
#include "emu/state_io.h"

class device_t {
public:
    device_t(std::string name, uint32_t clock) : name_(std::move(name)), clock_(clock) {}
    virtual ~device_t() = default;
    device_t(const device_t&) = delete;
    device_t& operator=(const device_t&) = delete;

    // Hooks, in this slot order; all do nothing by default.
    virtual void device_start() {}
    virtual void device_reset() {}
    virtual void device_post_load() {}
    virtual void device_pre_save() {}
    virtual void device_clock_changed() {}

    void start() { device_start(); }
    void reset() { device_reset(); }

    // A timer in this device's machine, named "<device>.<purpose>", whose callback calls
    // `method` with the parameter.
    template <typename Device>
    emu_timer* timer_alloc(const char* purpose, void (Device::*method)(int32_t), Device* object) {
        return machine_->timer_alloc(name_ + "." + purpose,
                                     [object, method](int32_t param) { (object->*method)(param); });
    }

    void set_machine(running_machine& machine) { machine_ = &machine; }
    running_machine* machine() const { return machine_; }
    const std::string& name() const { return name_; }
    uint32_t clock() const { return clock_; }

protected:
    running_machine* machine_ = nullptr;
    std::string name_;
    uint32_t clock_;
};

// Input line numbers owned by the framework.
constexpr int line_reset = 33;
constexpr int line_halt = 34;
constexpr int max_input_lines = 40;

// Line states given to set_line.
constexpr int line_clear = 0;
constexpr int line_assert = 1;
constexpr int line_hold = 2;  // asserted until the core takes the interrupt

class cpu_device : public device_t {
public:
    cpu_device(std::string name, uint32_t clock) : device_t(std::move(name), clock) {}

    // Slots after those of device_t, in this order.
    virtual uint64_t clocks_to_cycles(uint64_t clocks) const { return clocks; }
    virtual uint64_t cycles_to_clocks(uint64_t cycles) const { return cycles; }
    virtual uint32_t min_cycles() const { return 1; }
    virtual uint32_t max_cycles() const { return 1; }
    virtual uint32_t capability() const { return 1; }
    virtual bool is_edge_triggered(int line) const { return false; }
    // Execute until the down-counter is used up (zero or below).
    virtual void execute_run() {}
    // A line changed (state 0 or 1; a hold arrives here as 1).
    virtual void execute_set_input(int line, int state) {}

    // The only way boards, sound boards and timers change a processor's inputs.
    void set_line(int line, int state);
    // Called by the core when it accepts an interrupt on `line`: releases a held line and
    // returns the acknowledge callable's vector (0 when none is set).
    uint32_t take_interrupt(int line);

    // Runs the processor until its own time reaches `target` (time passes while halted,
    // held in reset or unable to execute).
    void run_to(const emu_time& target);

    // Exact current time of this processor (inside its slice: the cycles used so far).
    emu_time local_time() const;

    // The time accounting and input lines every processor has; each core's own visit_state
    // calls this first. Only between slices.
    void visit_state(state_io& io);

    int line_state(int line) const { return line >= 0 && line < max_input_lines ? line_states_[line] : 0; }
    bool halted() const { return halted_; }
    bool held_in_reset() const { return held_in_reset_; }
    bool in_slice() const { return in_slice_; }
    const emu_time& cpu_time() const { return cpu_time_; }
    uint64_t cycles_done() const { return cycles_done_; }
    // Instructions executed so far, where the core counts them (for measuring the host's cost
    // per emulated instruction; not state).
    uint64_t instructions_done() const { return instructions_done_; }
    int32_t slice_cycles() const { return slice_cycles_; }

    // Cycles of the current slice still to run (0 outside a slice).
    int32_t cycles_remaining() const { return in_slice_ && icount_ ? *icount_ : 0; }

    std::function<uint32_t()> pc_query;
    std::function<uint32_t(int)> interrupt_acknowledge;

protected:
    // The core points this at its own signed remaining-cycles counter at construction.
    void set_icount(int32_t* icount) { icount_ = icount; }

    uint64_t instructions_done_ = 0;

private:
    friend class running_machine;

    // Ends the current slice at the next instruction boundary: the cycles not yet run are
    // taken back from the slice so the time accounting stays exact.
    void cut_own_slice();

    emu_time cpu_time_ = time_zero;
    bool in_slice_ = false;
    int32_t slice_cycles_ = 0;
    uint64_t cycles_done_ = 0;
    int32_t* icount_ = nullptr;
    std::array<int32_t, max_input_lines> line_states_{};
    bool halted_ = false;
    bool held_in_reset_ = false;
};
