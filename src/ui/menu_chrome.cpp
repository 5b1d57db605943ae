#include "ui/menu_chrome.h"

#include <algorithm>

#include <SDL.h>

#include "ui/text.h"

void draw_menu_background(Canvas& canvas, uint32_t ticks) {
    // The menus are 300 rows tall and end at (49, 31, 99); a taller canvas saturates at 255
    // rather than letting a channel wrap round to black.
    const auto channel = [](int32_t value) { return uint8_t(std::min(value, 255)); };
    for (int32_t r = 0; r < canvas.height(); ++r) {
        const uint32_t colour = rgb(channel(r / 10 + 20), channel(r / 14 + 10), channel(r / 5 + 40));
        fill_rect(canvas, 0, r, canvas.width(), 1, colour);
    }

    // Unsigned arithmetic throughout: the tick counter wraps after 49 days and the stripes
    // simply carry on from wherever the wrapped value puts them.
    const uint32_t t = ticks / 30;
    for (uint32_t k = 0; k < 6; ++k) {
        const int32_t left = int32_t((t + 80 * k) % 520) - 60;
        fill_rect_blend(canvas, left, 0, 18, canvas.height(), rgb(255, 96, 32), 18);
    }
}

void draw_menu_background(Canvas& canvas) {
    draw_menu_background(canvas, SDL_GetTicks());
}

void draw_notification_bar(Canvas& canvas, std::string_view text) {
    const int32_t h = canvas.height();
    fill_rect_blend(canvas, 0, h - 46, canvas.width(), 24, rgb(128, 0, 0), 200);
    draw_wrapped(canvas, 4, h - 43, text.substr(0, 96), rgb(255, 255, 255), 10, true);
}
