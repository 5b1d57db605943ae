// The parts every menu-type screen shares: the animated background and the notification bar.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/canvas.h"

// The menu background: a vertical gradient (row r is (r / 10 + 20, r / 14 + 10, r / 5 + 40))
// crossed by six faint orange stripes, 18 pixels wide and 80 apart, that move right one pixel
// every 30 ms and wrap after 520 pixels, entering from x = -60. `ticks` is the SDL millisecond
// clock; the overload without it reads SDL_GetTicks.
void draw_menu_background(Canvas& canvas, uint32_t ticks);
void draw_menu_background(Canvas& canvas);

// The notice bar of the menu screens: a translucent dark red band over rows height - 46 ..
// height - 23 with the first 96 bytes of the text wrapped inside it in white, with shadow.
void draw_notification_bar(Canvas& canvas, std::string_view text);
