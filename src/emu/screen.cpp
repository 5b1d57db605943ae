// Screen timing. Lines are counted from the start of VBLANK, which begins right after the
// last visible line; all beam positions derive from the time elapsed since then.
#include "emu/screen.h"

#include <algorithm>

#include "emu/running_machine.h"
#include "emu/state_io.h"

namespace {
// Beam arithmetic is done in 128 bits: timing registers programmed by a game can make a frame
// last up to the 9 s clamp, and sums of such spans overflow 64 bits.
__extension__ typedef __int128 wide_t;

// Quotient and remainder of a division by a positive divisor. Values within 64 bits, which is
// every timing a real monitor has, divide in 64 bits rather than through the 128-bit library
// routine; the results are the same.
bool fits_64(wide_t value) { return value == wide_t(int64_t(value)); }

wide_t wide_div(wide_t value, wide_t divisor) {
    if (fits_64(value) && fits_64(divisor)) return int64_t(value) / int64_t(divisor);
    return value / divisor;
}

wide_t wide_mod(wide_t value, wide_t divisor) {
    if (fits_64(value) && fits_64(divisor)) return int64_t(value) % int64_t(divisor);
    return value % divisor;
}

int32_t positive_mod(wide_t value, int32_t divisor) {
    const wide_t r = wide_mod(value, divisor);
    return int32_t(r < 0 ? r + divisor : r);
}
}  // namespace

screen_device::screen_device(running_machine& machine) : machine_(&machine) {}

void screen_device::set_video_timing(uint32_t pixel_clock, uint32_t htotal, uint32_t hbend, uint32_t hbstart,
                                     uint32_t vtotal, uint32_t vbend, uint32_t vbstart) {
    const rectangle visible{int32_t(hbend), int32_t(hbstart) - 1, int32_t(vbend), int32_t(vbstart) - 1};
    // One frame is htotal * vtotal pixel clocks.
    const emu_time period = emu_time::from_cycles(uint64_t(htotal) * vtotal, pixel_clock);
    set_frame(int32_t(htotal), int32_t(vtotal), visible, period);
}

void screen_device::set_frame(int32_t width, int32_t height, const rectangle& visible, const emu_time& period) {
    width_ = width;
    height_ = height;
    visible_ = visible;
    frame_period_ = period;

    // Degenerate sizes are never programmed by a working game; keep the beam at rest rather
    // than divide by zero.
    const int64_t frame_as = period.as_attoseconds();
    scan_time_ = height > 0 ? frame_as / height : 0;
    pixel_time_ = height > 0 && width > 0 ? frame_as / height / width : 0;

    // The totals come from timing registers the game programs: sixteen-bit counts could ask
    // for a bitmap of many gigabytes. No monitor these boards drive comes near the limit, so
    // the bitmap stops there and rows or columns past it are simply not drawn.
    const int32_t bitmap_width = std::clamp(width, 1, screen_device::max_bitmap_extent);
    const int32_t bitmap_height = std::clamp(height, 1, screen_device::max_bitmap_extent);
    if (bitmap_.width < bitmap_width || bitmap_.height < bitmap_height) {
        if (redraw_) redraw_();
        bitmap_.allocate(bitmap_width, bitmap_height);
    }

    if (vblank_timer_) vblank_timer_->arm(time_until(visible_.max_y + 1, 0), 0, time_never);
}

int64_t screen_device::attoseconds_since_vblank() const {
    // Processors earlier in the scheduling order may trail the machine's time by under a
    // cycle; a beam position before the VBLANK that just began is read as that VBLANK.
    return std::max<int64_t>((machine_->time_now() - vblank_start_).as_attoseconds(), 0);
}

int32_t screen_device::line_now() const {
    if (scan_time_ <= 0 || height_ <= 0) return 0;
    const wide_t delta = attoseconds_since_vblank();
    return positive_mod(visible_.max_y + 1 + wide_div(delta + pixel_time_ / 2, scan_time_), height_);
}

int32_t screen_device::pixel_now() const {
    if (scan_time_ <= 0 || pixel_time_ <= 0) return 0;
    wide_t d = wide_t(attoseconds_since_vblank()) + pixel_time_ / 2;
    d -= scan_time_ * wide_div(d, scan_time_);
    return int32_t(wide_div(d, pixel_time_));
}

emu_time screen_device::time_until(int32_t line, int32_t pixel) const {
    const wide_t frame = frame_period_.as_attoseconds();
    // Without a frame time the beam never moves, so no position is ever ahead of it (and a
    // VBLANK armed for "now" would fire again and again at the same instant).
    if (height_ <= 0 || frame <= 0) return time_never;
    const wide_t delta = attoseconds_since_vblank();
    const int32_t v = positive_mod(wide_t(line) + height_ - (visible_.max_y + 1), height_);
    wide_t target = v * wide_t(scan_time_) + pixel * wide_t(pixel_time_);
    if (target <= delta + pixel_time_ / 2) target += frame;
    // Whole frames until the position lies ahead.
    if (target <= delta) target += (wide_div(delta - target, frame) + 1) * frame;
    const wide_t wait = target - delta;
    constexpr wide_t longest = wide_t(never_seconds) * attoseconds_per_second;
    if (wait >= longest) return time_never;
    return emu_time{int32_t(wide_div(wait, attoseconds_per_second)), int64_t(wide_mod(wait, attoseconds_per_second))};
}

void screen_device::render_to_line(int32_t line) {
    if (line < next_line_) return;
    line = std::min(line, height_ - 1);
    if (update_) {
        // The visible columns, clipped to the bitmap: timing registers programmed by the
        // game can describe a visible area wider than the total line.
        const int32_t min_x = std::max(visible_.min_x, 0);
        const int32_t max_x = std::min(visible_.max_x, bitmap_.width - 1);
        const int32_t first = std::max({next_line_, visible_.min_y, 0});
        const int32_t last = std::min({line, visible_.max_y, bitmap_.height - 1});
        if (first <= last && min_x <= max_x) {
            if (redraw_) redraw_();
            for (int32_t i = first; i <= last; ++i) update_(*this, bitmap_, rectangle{min_x, max_x, i, i});
        }
    }
    next_line_ = line + 1;
}

void screen_device::vblank_fired(int32_t) {
    render_to_line(visible_.max_y);
    if (vblank_) vblank_();
    frame_number_ += 1;
    vblank_start_ = machine_->time_now();
    next_line_ = 0;
    vblank_timer_->arm(time_until(visible_.max_y + 1, 0), 0, time_never);
}

void screen_device::visit_state(state_io& io) {
    io.section("screen");
    io.item(width_);
    io.item(height_);
    io.item(visible_.min_x);
    io.item(visible_.max_x);
    io.item(visible_.min_y);
    io.item(visible_.max_y);
    io.item(frame_period_);
    io.item(scan_time_);
    io.item(pixel_time_);
    io.item(vblank_start_);
    io.item(frame_number_);
    io.item(next_line_);
    int32_t bitmap_width = bitmap_.width, bitmap_height = bitmap_.height;
    io.ranged(bitmap_width, 0, max_bitmap_extent);
    io.ranged(bitmap_height, 0, max_bitmap_extent);
    if (io.loading()) {
        if (width_ < 0 || height_ < 0 || scan_time_ < 0 || pixel_time_ < 0) state_io::fail("the screen timing is malformed");
        if (bitmap_width != bitmap_.width || bitmap_height != bitmap_.height)
            bitmap_.allocate(bitmap_width, bitmap_height);
    }
    if (io.hashing()) return;
    // The visible rows: the last frame's picture and whatever was drawn since its VBLANK.
    const int32_t first = std::clamp(visible_.min_y, 0, bitmap_.height);
    const int32_t last = std::clamp(visible_.max_y + 1, first, bitmap_.height);
    if (last > first) io.memory(bitmap_.row(first), size_t(last - first) * size_t(bitmap_.width) * sizeof(uint16_t), nullptr);
}
