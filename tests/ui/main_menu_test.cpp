// The main menu's actions: cursor wrap, quitting, the online and about rows, the language
// switch that rewrites the settings file, and confirming games that are missing, fail to load
// or start. The pictures themselves are checked by the golden tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "roms/board_images.h"
#include "support/headless_app.h"

namespace fs = std::filesystem;

namespace {

// Rows 0 to 4 are the five games and these two rows follow them, so the cursor has seven positions
// and moving up from row 0 wraps to about_row.
constexpr int32_t language_row = 5, about_row = 6;

// Each test calls app->main_menu() one iteration at a time, then checks the cursor, the mode, the
// notice and frame.count.
class main_menu : public headless_app {
protected:
    // One iteration of the menu with the given actions.
    void press(void (*set)(MenuActions&)) {
        // Clearing every action first stops a flag from an earlier press from carrying over into
        // this iteration.
        app->actions = MenuActions{};
        set(app->actions);
        app->main_menu();
    }

    std::string settings_file() const {
        // The settings file sits in the fixture's temporary folder, and the tests look for a whole
        // line of its text, such as language=es between newlines.
        const auto bytes = read_file(folder.path() / "dunkora_recomp.ini");
        return std::string(bytes.begin(), bytes.end());
    }
};

}  // namespace

TEST_F(main_menu, up_and_down_wrap_over_all_seven_rows) {
    struct row {
        int32_t from;
        bool up, down;
        int32_t to;
    } rows[] = {
        {0, true, false, about_row}, {about_row, false, true, 0}, {3, true, false, 2},
        {4, false, true, language_row}, {2, true, true, 2},  // up first, then down
    };
    // Moving up from row 0 wraps to about_row and moving down from about_row wraps to 0; with both
    // pressed on row 2, the two moves cancel out.
    for (const row& r : rows) {
        app->menu_cursor = r.from;
        app->actions = MenuActions{};
        app->actions.up = r.up;
        app->actions.down = r.down;
        app->main_menu();
        EXPECT_EQ(app->menu_cursor, r.to) << "from " << r.from;
    }
    // Moving the cursor still draws the menu, one frame per iteration.
    EXPECT_EQ(frame.count, 5);
}

TEST_F(main_menu, back_quits_without_drawing) {
    press([](MenuActions& a) { a.back = true; });
    EXPECT_TRUE(app->quit);
    EXPECT_EQ(frame.count, 0);
}

TEST_F(main_menu, alternate_opens_the_online_menu_only_from_a_game_row) {
    for (int32_t row : {language_row, about_row}) {
        app->menu_cursor = row;
        press([](MenuActions& a) { a.alternate = true; });
        EXPECT_EQ(app->mode, AppMode::MainMenu);
    }
    // On the language and about rows, alternate is ignored and the menu is drawn as usual, one
    // frame each.
    EXPECT_EQ(frame.count, 2);
    app->menu_cursor = 4;
    press([](MenuActions& a) { a.alternate = true; });
    EXPECT_EQ(app->mode, AppMode::OnlineMenu);
    EXPECT_EQ(app->menu_cursor, 4);  // the online menu works on this game
    // Leaving for the online menu draws nothing in that iteration, so the count stays at 2.
    EXPECT_EQ(frame.count, 2);
}

TEST_F(main_menu, about_row_confirm_opens_the_about_screen) {
    app->menu_cursor = about_row;
    // Left does nothing on the about row, though the menu is still drawn; confirm then switches to
    // About without drawing, which leaves the count at 1.
    press([](MenuActions& a) { a.left = true; });
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_EQ(app->mode, AppMode::About);
    EXPECT_EQ(frame.count, 1);
}

TEST_F(main_menu, language_row_switches_language_rescans_and_writes_the_settings) {
    english = true;
    app->scan_games();
    // This text is kept to check that the statuses are scanned again in the new language and come
    // back to exactly this text.
    const std::string english_status = app->game_status[0];
    app->menu_cursor = language_row;

    press([](MenuActions& a) { a.confirm = true; });
    EXPECT_FALSE(english);
    // Spanish is stored as language 0 in the settings and as es in the file.
    EXPECT_EQ(app->settings.language, 0);
    EXPECT_NE(settings_file().find("\nlanguage=es\n"), std::string::npos);
    EXPECT_NE(app->game_status[0], english_status);  // the status texts follow the language

    press([](MenuActions& a) { a.left = true; });
    EXPECT_TRUE(english);
    EXPECT_NE(settings_file().find("\nlanguage=en\n"), std::string::npos);
    EXPECT_EQ(app->game_status[0], english_status);
    // Left and right both flip the language whatever its current value, so three presses give
    // three flips and three frames.
    press([](MenuActions& a) { a.right = true; });
    EXPECT_FALSE(english);
    EXPECT_EQ(frame.count, 3);

    // Left and right on a game row change nothing.
    app->menu_cursor = 0;
    press([](MenuActions& a) { a.left = a.right = true; });
    EXPECT_FALSE(english);
    EXPECT_EQ(app->mode, AppMode::MainMenu);
}

TEST_F(main_menu, confirming_a_missing_game_only_shows_its_status) {
    // With all five games missing, confirm only copies that game's status into a notice expected
    // to last 6000 ms, and it builds no machine.
    app->game_available.assign(5, false);
    app->game_status = {"s0", "s1", "s2", "s3", "s4"};
    for (int32_t row = 0; row < 5; ++row) {
        app->menu_cursor = row;
        timed([this] { press([](MenuActions& a) { a.confirm = true; }); });
        EXPECT_EQ(app->mode, AppMode::MainMenu);
        EXPECT_EQ(app->notice, app->game_status[size_t(row)]);
        EXPECT_TRUE(notice_lasts(6000));
        EXPECT_EQ(app->machine, nullptr);
    }
    EXPECT_EQ(frame.count, 5);
}

TEST_F(main_menu, confirming_an_available_game_loads_it_under_a_loading_title_or_reports_the_error) {
    english = true;
    // Game 3 passes as available but its files are not there: the loader's error is shown.
    app->game_available = {false, false, false, true, false};
    app->menu_cursor = 3;
    timed([this] { press([](MenuActions& a) { a.confirm = true; }); });
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    // rfind at position 0 checks that the notice starts with the English prefix "Error: ".
    EXPECT_EQ(app->notice.rfind("Error: ", 0), 0u) << app->notice;
    EXPECT_TRUE(notice_lasts(5000));
    EXPECT_STREQ(SDL_GetWindowTitle(app->window), "Dunkora Recomp");
    EXPECT_EQ(frame.count, 1);

    // Game 0 from its data folder, on a fake board: the menu leaves without drawing.
    const fs::path data = folder.path() / "data" / "dunkora";
    // The data files only have to exist, because the build_board below ignores the images it is
    // given.
    write_file(data / "program.bin", std::vector<uint8_t>(16, 0));
    write_file(data / "gfx.bin", std::vector<uint8_t>(16, 0));
    for (const char* name : {"u3.bin", "u12.bin", "u13.bin"}) write_file(data / "sound" / name, {0});
    std::string title_while_loading;
    app->build_board = [&](board_images&&, std::string&) {
        // Recording the title inside build_board shows that the loading title is already set while
        // the board is being built.
        title_while_loading = SDL_GetWindowTitle(app->window);
        return std::unique_ptr<arcade_machine>(std::make_unique<fake_board>());
    };
    // Switching to Spanish here makes the loading title, the running title and the F1 notice
    // appear in Spanish.
    english = false;
    app->game_available[0] = true;
    app->menu_cursor = 0;
    timed([this] { press([](MenuActions& a) { a.confirm = true; }); });
    EXPECT_EQ(title_while_loading, "Dunkora Recomp - cargando Dunkora...");
    EXPECT_EQ(app->mode, AppMode::Running);
    EXPECT_EQ(app->current_game, 0);
    EXPECT_NE(app->machine, nullptr);
    // Starting the game draws no frame, so the count still holds only the frame from the failed
    // attempt on game 3.
    EXPECT_EQ(frame.count, 1);
    EXPECT_EQ(app->menu_cursor, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(app->window), "Dunkora Recomp - Dunkora   [Esc: menu  F1: ayuda]");
    EXPECT_EQ(app->notice, "Pulsa F1 para ver los controles");
    EXPECT_TRUE(notice_lasts(3000));
}
