// Timers and the scheduler that interleaves a board's processors.
#include "emu/running_machine.h"

#include "emu/device.h"
#include "emu/screen.h"
#include "emu/state_io.h"

// ---- emu_timer -------------------------------------------------------------------------

void emu_timer::arm(const emu_time& delay, int32_t param, const emu_time& period) {
    param_ = param;
    period_ = period;
    start_ = owner_->time_now();
    if (delay.is_never()) {
        armed_ = false;
        due_ = time_never;
    } else {
        armed_ = true;
        due_ = start_ + delay;
    }
    owner_->timer_changed(*this);
}

emu_time emu_timer::time_left() const {
    if (!armed_ || due_.is_never()) return time_never;
    const emu_time now = owner_->time_now();
    return now < due_ ? due_ - now : time_zero;
}

emu_time emu_timer::time_since_start() const { return owner_->time_now() - start_; }

void emu_timer::fire() {
    const bool one_shot = period_.is_never() || (period_.seconds == 0 && period_.attoseconds == 0);
    if (one_shot) {
        armed_ = false;
        due_ = time_never;
    } else {
        // The order is not renewed: among timers due together, a periodic one keeps the
        // place its last arming gave it.
        start_ = due_;
        due_ = due_ + period_;
    }
    owner_->timer_fired(*this);
    if (callback_) {
        firing_ = true;
        callback_(param_);
        firing_ = false;
    }
}

// ---- running_machine -------------------------------------------------------------------

running_machine::running_machine() : screen_(std::make_unique<screen_device>(*this)) {
    screen_device* screen = screen_.get();
    screen->vblank_timer_ = timer_alloc("screen.vblank", [screen](int32_t param) { screen->vblank_fired(param); });
}

running_machine::~running_machine() = default;

emu_time running_machine::time_now() const {
    if (running_cpu_ && running_cpu_->in_slice()) return running_cpu_->local_time();
    return base_time_;
}

emu_timer* running_machine::timer_alloc(std::string name, timer_expired_delegate callback) {
    timers_.push_back(std::make_unique<emu_timer>(*this, std::move(callback), std::move(name)));
    return timers_.back().get();
}

void running_machine::fire_once(const emu_time& delay, timer_expired_delegate callback, int32_t param) {
    emu_timer* timer = nullptr;
    for (auto& candidate : one_shots_) {
        if (!candidate->armed_ && !candidate->firing_) {
            timer = candidate.get();
            break;
        }
    }
    if (!timer) {
        one_shots_.push_back(std::make_unique<emu_timer>(*this));
        timer = one_shots_.back().get();
    }
    timer->callback_ = std::move(callback);
    timer->arm(delay, param, time_never);
}

void running_machine::sync_point(timer_expired_delegate callback, int32_t param) {
    if (callback)
        fire_once(time_zero, std::move(callback), param);
    else
        cut_slice();
}

void running_machine::cut_slice() {
    if (running_cpu_) running_cpu_->cut_own_slice();
}

void running_machine::add_cpu(cpu_device& cpu) { cpus_.push_back(&cpu); }

emu_timer* running_machine::next_due() const {
    if (next_known_) return next_cached_;
    // Earliest due time, then smallest order. Orders are unique, so the result does not
    // depend on which list a timer is in.
    emu_timer* best = nullptr;
    auto consider = [&best](const std::vector<std::unique_ptr<emu_timer>>& list) {
        for (const auto& timer : list) {
            if (!timer->armed_) continue;
            if (!best || timer->due_ < best->due_ || (timer->due_ == best->due_ && timer->order_ < best->order_))
                best = timer.get();
        }
    };
    consider(timers_);
    consider(one_shots_);
    next_cached_ = best;
    next_known_ = true;
    return best;
}

void running_machine::timer_changed(emu_timer& timer) {
    timer.order_ = ++order_counter_;
    // The fresh order is the largest, so the timer becomes the next one only if it is due
    // strictly earlier; if it was the next one, it may no longer be.
    if (next_known_) {
        if (&timer == next_cached_)
            next_known_ = false;
        else if (timer.armed_ && (!next_cached_ || timer.due_ < next_cached_->due_))
            next_cached_ = &timer;
    }
    // A timer due before the running slice could end must not fire late: stop the slice
    // at the next instruction boundary.
    if (running_cpu_ && running_cpu_->in_slice()) {
        const emu_time limit = running_cpu_->cpu_time() + slice_limit_;
        if (timer.due_ < limit) cut_slice();
    }
}

void running_machine::timer_fired(const emu_timer& timer) {
    if (&timer == next_cached_) next_known_ = false;
}

emu_timer* running_machine::fire_due_timers() {
    emu_timer* timer = next_due();
    for (; timer && timer->due_ <= base_time_; timer = next_due()) timer->fire();
    return timer;
}

void running_machine::run_until(const emu_time& target) {
    while (base_time_ < target) {
        // The first timer left armed after firing is the next one due.
        const emu_timer* next = fire_due_timers();

        emu_time slice_end = target;
        if (next && next->due_ < slice_end) slice_end = next->due_;
        const emu_time longest = base_time_ + slice_limit_;
        if (longest < slice_end) slice_end = longest;
        if (slice_end <= base_time_) slice_end = base_time_ + emu_time{0, 1000};

        for (cpu_device* cpu : cpus_) {
            running_cpu_ = cpu;
            cpu->run_to(slice_end);
            running_cpu_ = nullptr;
            // A processor that stopped early had its slice cut: the ones after it run only
            // to its time, so whatever cut it (a timer, a line) takes effect for everyone.
            const emu_time& reached = cpu->cpu_time();
            if (reached < slice_end && reached > base_time_ && !cpu->halted() && !cpu->held_in_reset())
                slice_end = reached;
        }
        base_time_ = slice_end;
    }
    fire_due_timers();
}

void running_machine::visit_state(state_io& io) {
    if (running_cpu_) state_io::fail("the machine is inside a processor's slice");
    io.section("machine");
    io.item(base_time_);
    io.item(order_counter_);
    uint32_t count = uint32_t(timers_.size());
    io.item(count);
    if (io.loading() && count != timers_.size()) state_io::fail("the machine has another set of timers");
    for (auto& timer : timers_) {
        io.section(timer->name_);
        io.item(timer->start_);
        io.item(timer->due_);
        io.item(timer->period_);
        io.item(timer->param_);
        io.item(timer->armed_);
        io.item(timer->order_);
        if (io.loading() && timer->armed_ && timer->due_.is_never()) state_io::fail("an armed timer is never due");
    }
    // A pending one-shot's callback is an arbitrary callable: it cannot be written down.
    for (auto& timer : one_shots_) {
        if (timer->armed_ && !io.loading()) state_io::fail("a one-shot timer is pending");
        if (io.loading()) timer->armed_ = false, timer->due_ = time_never;
    }
    screen_->visit_state(io);
    if (io.loading()) next_known_ = false;
}
