// A processor for testing the scheduler: it "executes" fixed-length steps and runs scripted
// actions when its own cycle count reaches given values, so a test can arm timers or raise
// another processor's lines at an exact point inside a slice.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "emu/device.h"

class toy_cpu final : public cpu_device {
public:
    toy_cpu(std::string name, uint32_t clock, uint32_t clocks_per_cycle = 1, int32_t cycles_per_step = 1)
        : cpu_device(std::move(name), clock), clocks_per_cycle_(clocks_per_cycle), step_(cycles_per_step) {
        set_icount(&icount_);
    }

    // Like the TMS34010: one cycle per `clocks_per_cycle` clocks, rounded up.
    uint64_t clocks_to_cycles(uint64_t clocks) const override {
        return (clocks + clocks_per_cycle_ - 1) / clocks_per_cycle_;
    }
    uint64_t cycles_to_clocks(uint64_t cycles) const override { return cycles * clocks_per_cycle_; }

    // Runs `action` before the step that starts at absolute cycle `cycle` (in order of adding;
    // cycles must not decrease).
    void at_cycle(uint64_t cycle, std::function<void()> action) { actions_.emplace_back(cycle, std::move(action)); }

    void execute_run() override {
        ++slices;
        slice_starts.push_back(current_cycle());
        if (slice_cycles() > longest_slice) longest_slice = slice_cycles();
        while (icount_ > 0) {
            while (next_action_ < actions_.size() && actions_[next_action_].first <= current_cycle())
                actions_[next_action_++].second();
            if (icount_ <= 0) break;  // an action cut the slice
            icount_ -= step_;
            executed += uint64_t(step_);
        }
    }
    void execute_set_input(int line, int state) override { inputs.emplace_back(line, state); }
    void device_reset() override { ++resets; }

    uint64_t current_cycle() const { return cycles_done() + uint64_t(slice_cycles() - icount_); }

    uint64_t executed = 0;  // cycles actually run
    int slices = 0;
    std::vector<uint64_t> slice_starts;  // absolute cycle at which each slice began
    int32_t longest_slice = 0;           // most cycles granted to one slice
    int resets = 0;
    std::vector<std::pair<int, int>> inputs;  // (line, state) as the core saw them

private:
    int32_t icount_ = 0;
    uint64_t clocks_per_cycle_;
    int32_t step_;
    std::vector<std::pair<uint64_t, std::function<void()>>> actions_;
    size_t next_action_ = 0;
};
