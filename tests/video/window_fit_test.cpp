// The window fits the usable area of its display: the configured scale or the largest one
// that fits, the title bar on the screen, never smaller than the picture, and the saved
// scale left alone. Full screen hides the mouse pointer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/headless_app.h"
#include "video/window_fit.h"

namespace {

TEST(fit_window, takes_the_largest_scale_that_fits_and_centres_below_the_title_bar) {
    struct row {
        screen_area usable;
        int32_t scale;
        frame_borders borders;
        window_fit expected;
    } rows[] = {
        // 1920 x 1080 with a 27-pixel panel: the default 3x fits with its title bar.
        {{0, 27, 1920, 1053}, 3, assumed_borders, {3, {360, 27 + 40 + 56, 1200, 900}}},
        // 1366 x 768: 3x (900 rows) does not, 2x does.
        {{0, 0, 1366, 768}, 3, assumed_borders, {2, {283, 40 + 64, 800, 600}}},
        // 800 x 600 with a title bar: 2x leaves no room for it.
        {{0, 0, 800, 600}, 3, assumed_borders, {1, {200, 40 + 130, 400, 300}}},
        // The frame the window manager really drew, on a second display to the right.
        {{1920, 0, 1280, 1024}, 8, {30, 2, 4, 2}, {3, {1920 + 2 + 38, 30 + 45, 1200, 900}}},
        // A display smaller than the picture: the window is cut to it, at its top-left.
        {{0, 0, 320, 240}, 2, assumed_borders, {1, {0, 40, 320, 200}}},
        // Scale 1 never grows.
        {{0, 0, 3840, 2160}, 1, {}, {1, {1720, 930, 400, 300}}},
    };
    for (const row& r : rows) {
        const window_fit fit = fit_window(r.usable, r.scale, r.borders);
        EXPECT_EQ(fit, r.expected) << r.usable.w << " x " << r.usable.h << " scale " << r.scale << ": got scale "
                                   << fit.scale << " at " << fit.area.x << "," << fit.area.y << " " << fit.area.w
                                   << " x " << fit.area.h;
    }
}

// A display of 1024 x 600 (a netbook) stands in for the real one.
int small_display(int, SDL_Rect* area) {
    *area = SDL_Rect{0, 0, 1024, 600};
    return 0;
}

class small_display_app : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        app->shutdown();
        app = std::make_unique<App>(folder.base());
        app->usable_bounds = small_display;
    }
};

TEST_F(small_display_app, the_window_takes_the_largest_scale_that_fits_and_keeps_the_setting) {
    ASSERT_TRUE(app->startup());
    EXPECT_EQ(app->settings.scale, 3);
    EXPECT_EQ(app->window_scale, 1);  // 2x would need 600 rows and the title bar
    int x = 0, y = 0, w = 0, h = 0, min_w = 0, min_h = 0;
    SDL_GetWindowSize(app->window, &w, &h);
    SDL_GetWindowPosition(app->window, &x, &y);
    SDL_GetWindowMinimumSize(app->window, &min_w, &min_h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_GE(y, 40) << "room for the title bar above the window";
    EXPECT_LE(x + w, 1024);
    EXPECT_LE(y + h, 600);
    EXPECT_EQ(min_w, 400) << "a smaller window would crop the picture";
    EXPECT_EQ(min_h, 300);

    app->shutdown();
    std::ifstream file(folder.path() / "dunkora_recomp.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\nscale=3\n"), std::string::npos) << "the saved scale is not changed";
    app.reset();
}

TEST_F(small_display_app, full_screen_hides_the_mouse_pointer) {
    app->fullscreen_this_run = true;
    ASSERT_TRUE(app->startup());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    push_key(SDLK_F11);
    app->poll_events();
    EXPECT_FALSE(app->settings.fullscreen);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    push_key(SDLK_F11);
    app->poll_events();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

}  // namespace
