#include <string>

#include <gtest/gtest.h>

#include "canvas_fixtures.h"
#include "ui/menu_chrome.h"
#include "ui/text.h"

namespace {

using namespace canvas_test;

Canvas background_at(uint32_t ticks, int32_t w = 400, int32_t h = 300) {
    Canvas c(w, h, black);
    draw_menu_background(c, ticks);
    return c;
}

TEST(MenuBackground, GradientTopToBottom) {
    const Canvas c = background_at(0);
    // Column 10 lies between stripes at tick 0 (stripes start at 20, 100, 180, 260, 340).
    EXPECT_EQ(c.at(10, 0), rgb(20, 10, 40));
    EXPECT_EQ(c.at(10, 150), rgb(35, 20, 70));
    EXPECT_EQ(c.at(10, 299), rgb(49, 31, 99));
}

TEST(MenuBackground, StripesAtTickZero) {
    const Canvas c = background_at(0);
    // Orange at alpha 18 over the top row's (20, 10, 40).
    const uint32_t stripe = rgb(36, 16, 39);
    EXPECT_EQ(c.at(19, 0), rgb(20, 10, 40));
    EXPECT_EQ(c.at(20, 0), stripe);
    EXPECT_EQ(c.at(37, 0), stripe);
    EXPECT_EQ(c.at(38, 0), rgb(20, 10, 40));
    EXPECT_EQ(c.at(340, 0), stripe);
    // The first stripe is still off the canvas at x = -60: five stripes of 18 are visible.
    int blended = 0;
    for (int32_t x = 0; x < 400; ++x) blended += c.at(x, 0) == stripe;
    EXPECT_EQ(blended, 90);
}

TEST(MenuBackground, StripesMoveOnePixelPer30MsAndWrap) {
    // The first stripe reaches column 0 when its left edge, t - 60, is -17: t = 43.
    EXPECT_EQ(background_at(43 * 30 - 1).at(0, 100), background_at(0).at(10, 100));
    EXPECT_NE(background_at(43 * 30).at(0, 100), background_at(0).at(10, 100));
    // 520 pixels later the pattern repeats; 1 pixel later it does not.
    EXPECT_EQ(first_difference(background_at(43 * 30), background_at((43 + 520) * 30 + 29)), "");
    EXPECT_NE(first_difference(background_at(43 * 30), background_at(44 * 30)), "");
}

// A canvas taller than the menus' 300 rows saturates instead of wrapping a channel round.
TEST(MenuBackground, TallCanvasSaturates) {
    const Canvas c = background_at(0, 40, 1200);
    EXPECT_EQ(c.at(10, 1199), rgb(139, 95, 255));
}

TEST(NotificationBar, BandCoversItsRowsOnly) {
    Canvas c(400, 300, black);
    draw_notification_bar(c, "");
    for (int32_t y : {254, 265, 277}) EXPECT_EQ(c.at(0, y), rgb(100, 0, 0)) << y;
    for (int32_t y : {253, 278}) EXPECT_EQ(c.at(0, y), black) << y;
    EXPECT_EQ(count_pixels(c, rgb(100, 0, 0)), 400 * 24);
}

TEST(NotificationBar, TextIsWrappedWhiteAndCutAt96Bytes) {
    const std::string first96 = std::string(48, 'a') + " " + std::string(47, 'b');
    Canvas c(400, 300, black);
    draw_notification_bar(c, first96 + "ZZZZ");

    Canvas want(400, 300, black);
    fill_rect_blend(want, 0, 254, 400, 24, rgb(128, 0, 0), 200);
    draw_text(want, 4, 257, std::string(48, 'a'), white, 1, true);
    draw_text(want, 4, 267, std::string(47, 'b'), white, 1, true);
    EXPECT_EQ(first_difference(c, want), "");
}

} // namespace
