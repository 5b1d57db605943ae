// The TMS34010's I/O registers and its video timing: the host's screen is re-programmed from
// the timing registers, the core counts scanlines with its own timer, raises the display
// interrupt at DPYINT and advances the display address (DPYADR) line by line.
#include <algorithm>

#include "cores/tms34010/memory.h"
#include "emu/diagnostics.h"
#include "emu/running_machine.h"

using namespace tms34010;

uint16_t tms34010_device::io_read(int index) {
    index &= 31;
    switch (index) {
    case HCOUNT:
        return screen_ ? uint16_t(screen_->pixel_now() / pixels_per_clock_) : 0;
    case VCOUNT:
        return screen_ ? uint16_t(screen_->line_now()) : 0;
    default:
        return regs_.io[index];
    }
}

void tms34010_device::io_write(int index, uint16_t data, uint16_t mask) {
    index &= 31;
    uint16_t old = regs_.io[index];
    uint16_t value = uint16_t((old & ~mask) | (data & mask));
    switch (index) {
    case HEBLNK: case HSBLNK: case HTOTAL: case VEBLNK: case VSBLNK: case VTOTAL:
        regs_.io[index] = value;
        update_frame_timing();
        update_line_params();
        break;
    case DPYCTL:
        regs_.io[index] = value;
        update_line_params();
        set_shiftreg_mode(value & dpyctl_srt);
        // Interlace is not emulated: the picture is shown as progressive lines.
        if (!(value & dpyctl_nil)) {
            if (!interlace_reported_) diag_write("Interlaced video configured on the TMS34010 (unsupported)");
            interlace_reported_ = true;
        } else {
            interlace_reported_ = false;
        }
        break;
    case INTPEND:
        // X1, X2 and HI follow their sources; DI and WV are cleared by writing 0 to them.
        regs_.io[index] = uint16_t(old & (value | ~(int_di | int_wv)));
        irq_check_ = true;
        break;
    case INTENB:
        regs_.io[index] = value;
        irq_check_ = true;
        break;
    case HSTCTLL:
        // Only the host sets INTIN; the processor acknowledges by writing 0 to it.
        regs_.io[index] = uint16_t((value & ~hstctll_intin) | (old & value & hstctll_intin));
        if (!(value & hstctll_intin)) regs_.io[INTPEND] &= uint16_t(~int_hi);
        irq_check_ = true;
        break;
    case HSTCTLH:
        regs_.io[index] = value;
        irq_check_ = true;
        // A write of HLT from within the program stops it at once.
        if ((value & hstctlh_hlt) && in_slice() && machine_) machine_->cut_slice();
        break;
    default:
        regs_.io[index] = value;
        break;
    }
}

// The screen follows the timing registers once they describe a sensible frame: width =
// pixels per clock x (HTOTAL + 1), height = VTOTAL + 1, visible from HEBLNK to HSBLNK (in
// pixels) and from VEBLNK to VSBLNK, period = (HTOTAL + 1) x (VTOTAL + 1) video clocks.
void tms34010_device::update_frame_timing() {
    if (!screen_ || pixel_clock_ == 0) return;
    const auto& io = regs_.io;
    if (io[HTOTAL] == 0 || io[VTOTAL] == 0) return;
    int32_t width = pixels_per_clock_ * (int32_t(io[HTOTAL]) + 1);
    int32_t height = int32_t(io[VTOTAL]) + 1;
    rectangle visible{pixels_per_clock_ * int32_t(io[HEBLNK]), pixels_per_clock_ * int32_t(io[HSBLNK]) - 1,
                      int32_t(io[VEBLNK]), int32_t(io[VSBLNK]) - 1};
    // Registers programmed one at a time pass through settings that are not a frame yet.
    if (visible.min_x > visible.max_x || visible.min_y > visible.max_y || visible.max_x >= width ||
        visible.max_y >= height)
        return;
    emu_time period = emu_time::from_cycles(uint64_t(io[HTOTAL] + 1) * uint64_t(io[VTOTAL] + 1), pixel_clock_);
    bool same = width == screen_->width() && height == screen_->height() && visible == screen_->visible_area() &&
                period == screen_->frame_period();
    if (!same) screen_->set_frame(width, height, visible, period);
    // Line numbers move with new timing; and a screen the board configured after our reset
    // has no line count running yet.
    if (scanline_timer_ && (!same || !scanline_timer_->armed()))
        arm_scanline_timer((screen_->line_now() + 1) % height);
}

// The line count's timer. Its callback names the handler, rather than holding a member pointer
// to call through, and is made beside it so that the compiler can take the handler into it.
void tms34010_device::device_start() {
    if (machine_)
        scanline_timer_ = machine_->timer_alloc(name_ + ".scanline", [this](int32_t line) { scanline_timer(line); });
}

void tms34010_device::arm_scanline_timer(int32_t line) {
    scanline_timer_->arm(screen_->time_until(line, 0), line);
}

void tms34010_device::set_display_interrupt() {
    regs_.io[INTPEND] |= int_di;
    irq_check_ = true;
    ++effects_;
}

void tms34010_device::set_window_violation() {
    regs_.io[INTPEND] |= int_wv;
    irq_check_ = true;
    ++effects_;
}

// At the start of each line. The display address is reloaded from DPYSTRT at the first
// displayed line and, after each displayed line, decremented by DUDATE (DPYCTL bits 2-9);
// the address the memory sees is its one's complement, so the rows go upwards in memory.
void tms34010_device::scanline_timer(int32_t line) {
    if (!screen_ || screen_->height() <= 0) return;
    const rectangle& visible = screen_->visible_area();
    auto& io = regs_.io;
    if (line == visible.min_y) io[DPYADR] = io[DPYSTRT];
    if (line == int32_t(io[DPYINT])) set_display_interrupt();
    if (line >= visible.min_y && line <= visible.max_y) {
        screen_->render_to_line(line);
        // DUDATE's own low two bits are clear: the address's stay as they are.
        io[DPYADR] = uint16_t(io[DPYADR] - (io[DPYCTL] & dpyctl_dudate));
    }
    // (Past the last line, as it may be after the frame shrank, only the remainder tells.)
    const int32_t next = line + 1;
    arm_scanline_timer(next < screen_->height() ? next : next % screen_->height());
}

void tms34010_device::update_line_params() {
    const auto& io = regs_.io;
    line_params_.veblnk = io[VEBLNK];
    line_params_.vsblnk = io[VSBLNK];
    line_params_.heblnk = uint16_t(io[HEBLNK] * pixels_per_clock_);
    line_params_.hsblnk = uint16_t(io[HSBLNK] * pixels_per_clock_);
    line_params_.enabled = io[DPYCTL] & dpyctl_env;
}

// The fields that change from line to line, on top of those update_line_params keeps.
void tms34010_device::set_line_fields(tms34010_display_params& params, int32_t line) const {
    params.vcount = uint16_t(line);
    const uint16_t address = uint16_t(~regs_.io[DPYADR]);
    params.rowaddr = uint16_t((address & 0xFFFC) >> 4);
    params.coladdr = uint16_t((address & 0x000C) << 4);
    params.yoffset = uint16_t(line >= params.veblnk ? line - params.veblnk : 0);
}

namespace {
// Columns `from` to `to` of a line, cut to the bitmap, in black.
void blank_columns(bitmap_t<uint16_t>& bitmap, int32_t line, int32_t from, int32_t to) {
    uint16_t* row = bitmap.row(line);
    for (int32_t x = from, last = std::min(to, bitmap.width - 1); x <= last; ++x) row[x] = 0;
}

// A line whose clip reaches into the horizontal blanking, outside [first, end): rendered,
// then those columns blanked.
[[gnu::noinline]] void render_then_blank(const tms34010_scanline_callback& render, screen_device& screen,
                                         bitmap_t<uint16_t>& bitmap, const rectangle& clip,
                                         const tms34010_display_params& params) {
    render(screen, bitmap, clip.min_y, params);
    const int32_t first = params.heblnk, end = params.hsblnk;
    if (clip.min_x < first) blank_columns(bitmap, clip.min_y, clip.min_x, first - 1);
    if (clip.max_x >= end) blank_columns(bitmap, clip.min_y, std::max(end, clip.min_x), clip.max_x);
}
}  // namespace

// The line's parameters are filled in where they are kept, rather than copied for each line.
// The clip usually lies within the horizontal blanking bounds: then the line is the renderer's
// alone, and nothing is left to do once it returns.
void tms34010_device::scanline_update(screen_device& screen, bitmap_t<uint16_t>& bitmap, const rectangle& clip) {
    const int32_t line = clip.min_y;
    if (uint32_t(line) >= uint32_t(bitmap.height)) return;
    if (!line_params_.enabled || !scanline_cb_) [[unlikely]]
        return blank_columns(bitmap, line, clip.min_x, clip.max_x);
    set_line_fields(line_params_, line);
    if (clip.min_x < line_params_.heblnk || clip.max_x >= line_params_.hsblnk) [[unlikely]]
        return render_then_blank(scanline_cb_, screen, bitmap, clip, line_params_);
    scanline_cb_(screen, bitmap, line, line_params_);
}
