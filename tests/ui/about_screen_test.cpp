// The about screen's version text from the compiler's build date, and leaving the screen.
// Its picture is checked by the golden tests.
#include <gtest/gtest.h>

#include "support/headless_app.h"
#include "ui/about.h"

TEST(about_version, build_date_becomes_year_month_day) {
    struct row {
        const char* date;
        const char* version;
    } rows[] = {
        {"Jan  1 2027", "2027.01.01"},  // a one-digit day is padded with a space
        {"Nov  7 2026", "2026.11.07"},
        {"Feb 28 2026", "2026.02.28"},
        {"Sep 30 2031", "2031.09.30"},
        {"Dec 31 2099", "2099.12.31"},
    };
    for (const row& r : rows) EXPECT_EQ(version_from_build_date(r.date), r.version) << r.date;
}

using about_screen = headless_app;

TEST_F(about_screen, confirm_or_back_return_to_the_menu_without_drawing) {
    app->mode = AppMode::About;
    app->about_screen();
    EXPECT_EQ(app->mode, AppMode::About);
    ASSERT_EQ(frame.count, 1);
    EXPECT_EQ(frame.width, 400);
    EXPECT_EQ(frame.height, 300);
    EXPECT_FALSE(frame.in_game);

    for (bool MenuActions::*leave : {&MenuActions::confirm, &MenuActions::back}) {
        app->mode = AppMode::About;
        app->actions = MenuActions{};
        app->actions.*leave = true;
        app->about_screen();
        EXPECT_EQ(app->mode, AppMode::MainMenu);
    }
    EXPECT_EQ(frame.count, 1);
}
