/*
 * Counts the scale down from the requested one until the unit size times the scale fits the room
 * left after the frame. It then centres the window's inside in that room.
 */
#include "video/window_fit.h"

#include <algorithm>

window_fit fit_window(const screen_area& usable, int32_t scale, const frame_borders& borders) {
    const int32_t room_w = std::max(usable.w - borders.left - borders.right, 1);
    const int32_t room_h = std::max(usable.h - borders.top - borders.bottom, 1);
    int32_t s = std::max(scale, 1);
    while (s > 1 && (window_unit_width * s > room_w || window_unit_height * s > room_h)) --s;

    window_fit fit;
    fit.scale = s;
    // At scale 1 a room smaller than 400x300 cuts the area to the room, which is never below 1x1.
    fit.area.w = std::min(window_unit_width * s, room_w);
    fit.area.h = std::min(window_unit_height * s, room_h);
    fit.area.x = usable.x + borders.left + (room_w - fit.area.w) / 2;
    fit.area.y = usable.y + borders.top + (room_h - fit.area.h) / 2;
    return fit;
}
