// The program's own screens against committed golden pictures: the main menu in both
// languages with a mix of available and missing games, the menu's notice bar, the in-game
// help page and pause caption over a test frame, and the about screen. The pictures are the
// ones handed to the presenter; the menus' moving stripes are drawn at a fixed clock.
#include <gtest/gtest.h>

#include "support/headless_app.h"
#include "ui/canvas.h"
#include "ui/golden.h"

namespace {

// 50 steps of 30 ms: stripes at x = -10 and 390, cut by the edges, and at 70, 150, 230, 310.
uint32_t fixed_clock() { return 1500; }

class screens : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        app->background_ticks = fixed_clock;
        app->game_status.assign(5, "");
    }

    void show_menu(std::vector<bool> available, int32_t cursor) {
        app->game_available = std::move(available);
        app->menu_cursor = cursor;
        app->actions = MenuActions{};
        app->main_menu();
    }

    // A frame with structure under the overlay: horizontal and vertical ramps and a checker.
    void fill_test_frame(fake_board& board) {
        for (int32_t y = 0; y < board.height; ++y)
            for (int32_t x = 0; x < board.width; ++x)
                board.pixels[size_t(y) * size_t(board.width) + size_t(x)] =
                    rgb(uint8_t(x * 255 / 399), uint8_t(y), ((x / 25 + y / 25) & 1) ? 220 : 60);
    }
};

}  // namespace

TEST_F(screens, main_menu_in_english_with_some_games_missing) {
    english = true;
    // Every combination of available or not with or without the SRC mark; the cursor on an
    // available source-built game.
    show_menu({true, false, true, false, false}, 2);
    ASSERT_EQ(frame.count, 1);
    EXPECT_FALSE(frame.in_game);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "main_menu_english.png"));
}

TEST_F(screens, main_menu_in_spanish_on_the_language_row) {
    english = false;
    show_menu({false, true, false, true, false}, 5);
    ASSERT_EQ(frame.count, 1);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "main_menu_spanish.png"));
}

TEST_F(screens, main_menu_notice_bar_after_confirming_a_missing_game) {
    english = true;
    // Longer than the bar's 96 bytes: wrapped on two lines and cut.
    app->game_status[1] =
        "Copy dunkorate.zip (MAME) or the ZIP of the dunkora-tournament-edition repository to roms/ (6 files)";
    app->game_available = {true, false, false, false, true};
    app->menu_cursor = 1;
    app->actions = MenuActions{};
    app->actions.confirm = true;
    app->main_menu();
    ASSERT_EQ(frame.count, 1);
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    EXPECT_EQ(app->notice, app->game_status[1]);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "main_menu_notice.png"));
}

TEST_F(screens, help_page_over_a_game_frame) {
    english = true;
    app->settings.shader = 3;
    app->settings.integer_scale = true;
    fill_test_frame(run_fake_game());
    app->show_help = true;
    app->step_frame();
    ASSERT_EQ(frame.count, 1);
    EXPECT_TRUE(frame.in_game);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "help_english.png"));
}

// All four layers in Spanish: the pause caption over the darkened help page, and a notice
// longer than one line cut at 50 bytes.
TEST_F(screens, pause_caption_and_notice_over_the_help_page) {
    english = false;
    app->settings.shader = 1;
    app->settings.integer_scale = false;
    fill_test_frame(run_fake_game());
    app->show_help = true;
    app->paused = true;
    app->notify("Captura guardada: screenshots/dunkora_20270101_120000_1.png", 60000);
    app->step_frame();
    ASSERT_EQ(frame.count, 1);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "pause_spanish.png"));
}

TEST_F(screens, about_screen) {
    english = true;
    app->build_date = "Jan  1 2027";
    app->mode = AppMode::About;
    app->actions = MenuActions{};
    app->about_screen();
    ASSERT_EQ(frame.count, 1);
    EXPECT_TRUE(matches_golden(frame.pixels, frame.width, frame.height, "about_english.png"));
}
