// The time keeper of one board: its processors run in turn in short slices, never past the
// next timer due and never longer than 50 microseconds, and timers fire in time order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emu/emu_time.h"

class running_machine;
class cpu_device;
class screen_device;
class state_io;

using timer_expired_delegate = std::function<void(int32_t)>;

class emu_timer {
public:
    explicit emu_timer(running_machine& owner, timer_expired_delegate callback = {}, std::string name = {})
        : owner_(&owner), callback_(std::move(callback)), name_(std::move(name)) {}

    // Arms the timer to fire after `delay` (never disarms it), then every `period`
    // (never or zero: once).
    void arm(const emu_time& delay, int32_t param = 0, const emu_time& period = time_never);
    void disarm() { arm(time_never, param_, time_never); }

    emu_time time_left() const;
    emu_time time_since_start() const;

    // Called by the machine when the timer is due: re-arms a periodic timer, disarms a
    // one-shot, then calls the callback.
    void fire();

    void set_callback(timer_expired_delegate callback) { callback_ = std::move(callback); }

    bool armed() const { return armed_; }
    const emu_time& start() const { return start_; }
    const emu_time& due() const { return due_; }
    const emu_time& period() const { return period_; }
    int32_t param() const { return param_; }
    uint64_t order() const { return order_; }
    // True while the callback runs: the one-shot pool must not hand this timer out then,
    // since replacing its callback would destroy the callable that is executing.
    bool firing() const { return firing_; }
    // Who owns the timer and what it is for ("maincpu.scanline"): a saved state finds its
    // timers by these names, never by where they happen to live.
    const std::string& name() const { return name_; }

private:
    friend class running_machine;

    running_machine* owner_;
    timer_expired_delegate callback_;
    std::string name_;
    emu_time start_ = time_never;
    emu_time due_ = time_never;
    emu_time period_ = time_never;
    int32_t param_ = 0;
    bool armed_ = false;
    bool firing_ = false;
    uint64_t order_ = 0;
};

class running_machine {
public:
    running_machine();
    ~running_machine();
    running_machine(const running_machine&) = delete;
    running_machine& operator=(const running_machine&) = delete;

    // The running processor's exact time inside its slice; otherwise base_time.
    emu_time time_now() const;

    // A timer for one purpose of one owner, named "owner.purpose"; the names of a machine's
    // timers must differ, since a saved state is matched to them by name.
    emu_timer* timer_alloc(std::string name, timer_expired_delegate callback);
    // One-shot from a reusable pool: no allocation once the pool has warmed up. Its callback is
    // any callable, so a state cannot be saved while one is pending: the boards use named timers.
    void fire_once(const emu_time& delay, timer_expired_delegate callback, int32_t param = 0);
    // With a callback: run it at the current time once the running slice has been cut.
    // Without: only cut the slice.
    void sync_point(timer_expired_delegate callback = {}, int32_t param = 0);
    void cut_slice();

    void run_until(const emu_time& target);
    emu_timer* next_due() const;

    // Processors run in the order they are added (main processor first). Not owned.
    void add_cpu(cpu_device& cpu);

    // Time, timers (by name) and the screen, between run_until calls only.
    void visit_state(state_io& io);

    screen_device& screen() { return *screen_; }
    const screen_device& screen() const { return *screen_; }

    const emu_time& base_time() const { return base_time_; }
    cpu_device* running_cpu() const { return running_cpu_; }
    const emu_time& slice_limit() const { return slice_limit_; }
    const std::vector<cpu_device*>& cpus() const { return cpus_; }
    // Size of the fire_once pool: stays put once the pool has warmed up.
    size_t one_shot_count() const { return one_shots_.size(); }

private:
    friend class emu_timer;
    void timer_changed(emu_timer& timer);
    void timer_fired(const emu_timer& timer);
    // Fires every timer due by base_time; returns the next one still armed (or null).
    emu_timer* fire_due_timers();

    emu_time base_time_ = time_zero;
    cpu_device* running_cpu_ = nullptr;
    emu_time slice_limit_{0, 50'000'000'000'000};
    std::vector<cpu_device*> cpus_;
    std::vector<std::unique_ptr<emu_timer>> timers_;
    std::vector<std::unique_ptr<emu_timer>> one_shots_;
    std::unique_ptr<screen_device> screen_;
    uint64_t order_counter_ = 0;

    // next_due() remembered between changes: the answer only changes when a timer is armed
    // or fires, so most slices need no search at all.
    mutable emu_timer* next_cached_ = nullptr;
    mutable bool next_known_ = false;
};
