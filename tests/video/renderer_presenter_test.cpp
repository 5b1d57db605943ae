// The SDL renderer presenter, read back from the software renderer of SDL's dummy video
// driver: menu pictures ignore the game's video settings, game frames get the settings and
// the drawn scanlines, and the texture is re-created only when size or filter change.
#include <gtest/gtest.h>

#include <vector>

#include "support/headless_app.h"
#include "ui/canvas.h"

namespace {

class renderer_presenter : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        // On a display with room for the default window (the dummy driver's has 1024 x 768).
        app->shutdown();
        app = std::make_unique<App>(folder.base());
        app->usable_bounds = [](int, SDL_Rect* area) {
            *area = SDL_Rect{0, 0, 1920, 1080};
            return 0;
        };
        ASSERT_TRUE(app->startup());
        ASSERT_NE(app->presenter.renderer, nullptr);
        SDL_GetRendererOutputSize(app->presenter.renderer, &out_w, &out_h);
        // The default window: 3 x (400 x 300).
        ASSERT_EQ(out_w, 1200);
        ASSERT_EQ(out_h, 900);
    }

    std::vector<uint32_t> window_pixels() {
        std::vector<uint32_t> pixels(size_t(out_w) * size_t(out_h));
        EXPECT_EQ(SDL_RenderReadPixels(app->presenter.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       4 * out_w),
                  0)
            << SDL_GetError();
        return pixels;
    }

    int out_w = 0, out_h = 0;
};

}  // namespace

TEST_F(renderer_presenter, menu_pictures_are_sharp_at_4_3_whatever_the_game_settings) {
    app->settings.shader = 1;  // smooth
    app->settings.integer_scale = true;
    app->settings.aspect = 1;  // 16:9
    // A checker of single pixels: any filtering or misplacement shows.
    std::vector<uint32_t> picture(400 * 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x)
            picture[size_t(y) * 400 + size_t(x)] = ((x + y) & 1) ? rgb(250, uint8_t(x), uint8_t(y)) : rgb(5, 6, 7);
    app->present_frame(picture.data(), 400, 300, false);
    EXPECT_FALSE(app->presenter.texture_linear);

    const auto window = window_pixels();
    size_t wrong = 0;
    for (int32_t y = 0; y < out_h; ++y)
        for (int32_t x = 0; x < out_w; ++x)
            wrong += window[size_t(y) * size_t(out_w) + size_t(x)] != picture[size_t(y / 3) * 400 + size_t(x / 3)];
    EXPECT_EQ(wrong, 0u) << "window pixels that are not the picture scaled 3 times";
}

TEST_F(renderer_presenter, game_frames_get_scanlines_on_the_last_row_of_each_picture_row) {
    app->settings.shader = 3;
    app->settings.integer_scale = true;
    app->settings.aspect = 0;
    app->settings.scanline_strength = 0.6f;  // alpha 84
    const std::vector<uint32_t> frame_pixels(400 * 254, rgb(255, 255, 255));
    app->present_frame(frame_pixels.data(), 400, 254, true);
    SDL_Texture* texture = app->presenter.texture;

    // 254 rows at 3 times, 4:3: the rectangle (92, 69, 1016, 762).
    const auto window = window_pixels();
    auto at = [&](int32_t x, int32_t y) { return window[size_t(y) * size_t(out_w) + size_t(x)]; };
    EXPECT_EQ(at(91, 400), rgb(0, 0, 0));
    EXPECT_EQ(at(500, 68), rgb(0, 0, 0));
    EXPECT_EQ(at(500, 831), rgb(0, 0, 0));
    for (int32_t y = 69; y < 831; ++y) {
        const bool line = (y - 69) % 3 == 2;
        for (int32_t x : {92, 600, 1107}) {
            const uint32_t red = (at(x, y) >> 16) & 0xFF;
            if (line) {
                EXPECT_NEAR(red, 255 * (255 - 84) / 255, 1) << x << ", " << y;
            } else {
                EXPECT_EQ(at(x, y), rgb(255, 255, 255)) << x << ", " << y;
            }
        }
    }

    // Modes 2 to 4 look alike here and keep the texture; smooth needs a filtered one and
    // draws no lines.
    for (int32_t mode : {2, 4}) {
        app->settings.shader = mode;
        app->present_frame(frame_pixels.data(), 400, 254, true);
        EXPECT_EQ(app->presenter.texture, texture);
    }
    app->settings.shader = 1;
    app->present_frame(frame_pixels.data(), 400, 254, true);
    EXPECT_TRUE(app->presenter.texture_linear);
    const auto smooth = window_pixels();
    EXPECT_EQ(smooth[size_t(71) * size_t(out_w) + 600], rgb(255, 255, 255));
}
