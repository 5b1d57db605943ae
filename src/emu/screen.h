// Screen timing: raw video timing turned into scanline and VBLANK timing, and lazy rendering
// of the visible lines into a 16-bit-per-pixel bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "emu/emu_time.h"

class running_machine;
class emu_timer;
class state_io;

// Inclusive bounds.
struct rectangle {
    int32_t min_x = 0;
    int32_t max_x = 0;
    int32_t min_y = 0;
    int32_t max_y = 0;

    int32_t width() const { return max_x - min_x + 1; }
    int32_t height() const { return max_y - min_y + 1; }
    bool operator==(const rectangle&) const = default;
};

template <typename Pixel>
struct bitmap_t {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Pixel> pixels;

    void allocate(int32_t w, int32_t h) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), Pixel{});
    }
    Pixel* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const Pixel* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
    Pixel& pix(int32_t y, int32_t x) { return row(y)[x]; }
};

class screen_device {
public:
    using update_callback = std::function<void(screen_device&, bitmap_t<uint16_t>&, const rectangle&)>;
    using vblank_callback = std::function<void()>;
    using redraw_callback = std::function<void()>;

    // Largest bitmap width and height, beyond anything a raster monitor shows: the timing a
    // program sets may describe far larger frames, which are then drawn cut to this size.
    static constexpr int32_t max_bitmap_extent = 4096;

    // The VBLANK timer is created by the running_machine that owns the screen.
    explicit screen_device(running_machine& machine);

    void set_video_timing(uint32_t pixel_clock, uint32_t htotal, uint32_t hbend, uint32_t hbstart,
                          uint32_t vtotal, uint32_t vbend, uint32_t vbstart);
    void set_frame(int32_t width, int32_t height, const rectangle& visible, const emu_time& period);

    int32_t line_now() const;
    int32_t pixel_now() const;
    emu_time time_until(int32_t line, int32_t pixel) const;
    // Renders every not-yet-rendered visible line up to and including `line`.
    void render_to_line(int32_t line);

    void set_update_callback(update_callback cb) { update_ = std::move(cb); }
    void set_vblank_callback(vblank_callback cb) { vblank_ = std::move(cb); }
    // Called before lines are drawn into the bitmap or the bitmap is allocated anew, for an
    // owner that reads the last picture from it later.
    void set_redraw_callback(redraw_callback cb) { redraw_ = std::move(cb); }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const rectangle& visible_area() const { return visible_; }
    const emu_time& frame_period() const { return frame_period_; }
    int64_t scan_time() const { return scan_time_; }
    int64_t pixel_time() const { return pixel_time_; }
    const emu_time& vblank_start() const { return vblank_start_; }
    int64_t frame_number() const { return frame_number_; }
    int32_t next_line() const { return next_line_; }
    // Timing and the visible part of the bitmap (the picture of the last frame and the lines
    // drawn since). The bitmap is derived from video memory, so it is saved but not hashed.
    void visit_state(state_io& io);

    bitmap_t<uint16_t>& bitmap() { return bitmap_; }
    const bitmap_t<uint16_t>& bitmap() const { return bitmap_; }

private:
    friend class running_machine;
    void vblank_fired(int32_t);
    int64_t attoseconds_since_vblank() const;

    update_callback update_;
    bitmap_t<uint16_t> bitmap_;
    int32_t next_line_ = -1;
    vblank_callback vblank_;
    redraw_callback redraw_;
    running_machine* machine_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    rectangle visible_;
    emu_time frame_period_{0, 16'666'666'666'666'666};
    int64_t scan_time_ = 0;
    int64_t pixel_time_ = 0;
    emu_time vblank_start_ = time_zero;
    int64_t frame_number_ = 0;
    emu_timer* vblank_timer_ = nullptr;
};

// Mix-in of a processor that generates video: the screen it drives, set by the board.
class device_video_interface {
public:
    void set_screen(screen_device& screen) { screen_ = &screen; }
    screen_device* screen() const { return screen_; }

protected:
    screen_device* screen_ = nullptr;
};
