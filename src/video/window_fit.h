// The window's size and place: the configured scale when it fits the usable area of the
// display (the screen without panels and docks), otherwise the largest scale that does, with
// the title bar kept on the screen.
#pragma once

#include <cstdint>

struct screen_area {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const screen_area&) const = default;
};

struct window_fit {
    int32_t scale = 1;  // the scale the window got (the setting itself is left alone)
    screen_area area;   // the window's inside (without the window manager's frame)
    bool operator==(const window_fit&) const = default;
};

// The window manager's frame around the window's inside; the title bar is the top.
struct frame_borders {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
};

// Before a window exists its frame is unknown: this much is kept free above it for a title bar.
inline constexpr frame_borders assumed_borders{40, 0, 0, 0};

// The picture's own size at scale 1: the window is never made smaller, so that nothing of the
// picture is cut off (unless the display itself is smaller).
inline constexpr int32_t window_unit_width = 400;
inline constexpr int32_t window_unit_height = 300;

// The largest scale from 1 up to `scale` whose window and frame fit `usable`, centred there
// with the frame inside it. On a display smaller than one unit the window is cut to it.
window_fit fit_window(const screen_area& usable, int32_t scale, const frame_borders& borders);
