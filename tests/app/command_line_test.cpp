// The command line: options, a game's short name to start it at once, the errors that end the
// program with status 2, and the help text's folders. Also the first start: the ROM folder is
// made and where ROMs are looked for is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/command_line.h"
#include "roms/game_catalogue.h"
#include "support/headless_app.h"

namespace fs = std::filesystem;

namespace {

command_line parse(std::vector<const char*> args) {
    args.insert(args.begin(), "dunkora_recomp");
    return parse_command_line(int(args.size()), args.data());
}

TEST(command_line, options_and_a_game_to_start) {
    using action = command_line::action;
    struct row {
        std::vector<const char*> args;
        action what;
        std::optional<bool> fullscreen;
        int32_t game;
    } rows[] = {
        {{}, action::run, std::nullopt, -1},
        {{"dunkora"}, action::run, std::nullopt, find_game("dunkora")},
        {{"--fullscreen", "maxloft"}, action::run, true, find_game("maxloft")},
        {{"skyloft", "--fullscreen", "--window"}, action::run, false, find_game("skyloft")},  // the last one counts
        {{"--version"}, action::version, std::nullopt, -1},
        {{"--version", "--help"}, action::help, std::nullopt, -1},
        {{"-h"}, action::help, std::nullopt, -1},
    };
    for (const row& r : rows) {
        const command_line got = parse(r.args);
        EXPECT_EQ(got.what, r.what) << r.args.size() << " arguments";
        EXPECT_EQ(got.fullscreen, r.fullscreen);
        EXPECT_EQ(got.game, r.game);
    }
}

TEST(command_line, unknown_options_and_games_are_errors_that_say_what_was_wrong) {
    struct row {
        std::vector<const char*> args;
        const char* error;
    } rows[] = {
        {{"--full"}, "unknown option '--full'"},
        {{"-x", "dunkora"}, "unknown option '-x'"},
        {{"dunkra"}, "unknown game 'dunkra' (the games are dunkora, dunkorate, dunkorase, skyloft, maxloft)"},
        {{"Dunkora"}, "unknown game 'Dunkora' (the games are dunkora, dunkorate, dunkorase, skyloft, maxloft)"},
        {{"dunkora", "skyloft"}, "only one game can be started, not 'skyloft' too"},
    };
    for (const row& r : rows) {
        const command_line got = parse(r.args);
        EXPECT_EQ(got.what, command_line::action::error);
        EXPECT_EQ(got.error, r.error);
    }
}

TEST(command_line, help_names_the_games_and_the_absolute_rom_folders) {
    const std::string text = usage_text("some/folder/");
    const std::string absolute = (fs::current_path() / "some" / "folder").string();
    EXPECT_NE(text.find("Usage: dunkora_recomp [OPTION]... [GAME]\n"), std::string::npos);
    EXPECT_NE(text.find("  maxloft    Maximum Skyloft\n"), std::string::npos) << text;
    EXPECT_NE(text.find("looked for in " + absolute + "/roms/\n"), std::string::npos) << text;
    EXPECT_NE(text.find("images in " + absolute + "/data/<short name>/\n"), std::string::npos) << text;
    EXPECT_EQ(version_text().rfind("Dunkora Recomp 20", 0), 0u) << version_text();
}

// The first start in an empty folder makes roms/ and prints where to put the games; later
// starts print nothing.
TEST(first_start, makes_the_rom_folder_and_prints_where_roms_go) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    temp_folder folder;
    for (int start = 0; start < 2; ++start) {
        App app(folder.base());
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(app.startup());
        const std::string printed = ::testing::internal::GetCapturedStdout();
        app.shutdown();
        EXPECT_TRUE(fs::is_directory(folder.path() / "roms"));
        const std::string roms = fs::absolute(folder.path() / "roms").lexically_normal().string() + "/";
        if (start == 0)
            EXPECT_NE(printed.find("looked for in " + roms + "\n"), std::string::npos) << printed;
        else
            EXPECT_EQ(printed, "");
    }
}

// Started with a short name, the game runs at once (and only once); the command line's full
// screen is not saved in the settings file.
TEST_F(headless_app, a_game_named_on_the_command_line_starts_at_once) {
    app->shutdown();
    app = std::make_unique<App>(folder.base());
    app->build_board = [](board_images&&, std::string&) -> std::unique_ptr<arcade_machine> {
        return std::make_unique<fake_board>();
    };
    // The game's data folder stands in for its ROM set.
    const fs::path data = folder.path() / "data" / "dunkora";
    write_file(data / "program.bin", std::vector<uint8_t>(16, 0));
    write_file(data / "gfx.bin", std::vector<uint8_t>(16, 0));
    for (const char* name : {"u3.bin", "u12.bin", "u13.bin"}) write_file(data / "sound" / name, {0});
    app->game_to_start = find_game("dunkora");
    app->fullscreen_this_run = true;
    ASSERT_TRUE(app->startup());
    EXPECT_TRUE(app->settings.fullscreen);
    EXPECT_EQ(app->mode, AppMode::Running);
    EXPECT_EQ(app->current_game, find_game("dunkora"));
    // Only once: left with Escape, the game stays left.
    push_key(SDLK_ESCAPE);
    for (int i = 0; i < 3; ++i) app->loop_iteration();
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    app->shutdown();
    app.reset();
    app_settings saved;
    ASSERT_TRUE(read_settings((folder.path() / "dunkora_recomp.ini").string(), saved));
    EXPECT_FALSE(saved.fullscreen);
}

}  // namespace
