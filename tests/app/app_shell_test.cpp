// The application shell: pacing, language choice, start-up, leaving a game with its NVRAM
// file, the event pump's controller list, and fatal errors. Headless: SDL's dummy drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <stdexcept>

#include "roms/board_images.h"
#include "roms/language.h"
#include "support/headless_app.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's tests use the shared headless App fixture.
using running_app = headless_app;

}  // namespace

TEST(frame_pacing, period_follows_the_board_rate_within_30_to_120_hz) {
    EXPECT_EQ(frame_pacer::period_ns(25.0), 16666666);
    EXPECT_EQ(frame_pacer::period_ns(200.0), 16666666);
    EXPECT_EQ(frame_pacer::period_ns(0.0), 16666666);
    EXPECT_EQ(frame_pacer::period_ns(54.7), int64_t(1e9 / 54.7));
    EXPECT_EQ(frame_pacer::period_ns(60.0), 16666666);
}

TEST(frame_pacing, sleeps_until_the_absolute_deadline) {
    frame_pacer pacer;
    pacer.restart(1'000'000'000);
    // 5 ms of work: the rest of the 16.67 ms frame is slept.
    EXPECT_EQ(pacer.next_frame(60.0, 1'005'000'000, false), 16'666'666 - 5'000'000);
    EXPECT_EQ(pacer.deadline(), 1'016'666'666);
    // An online game behind its peers does not sleep.
    EXPECT_EQ(pacer.next_frame(60.0, 1'020'000'000, true), 0);
}

TEST(frame_pacing, a_50_ms_stall_is_made_up_without_sleeping) {
    frame_pacer pacer;
    const int64_t period = 16'666'666;
    pacer.restart(0);
    int64_t now = 50'000'000;  // the first frame took 50 ms
    int frames_without_sleep = 0;
    while (pacer.next_frame(60.0, now, false) == 0) {
        ++frames_without_sleep;
        now += 1'000'000;  // catch-up frames are fast
    }
    // The deadline kept its schedule: it was never reset to the clock.
    EXPECT_EQ(pacer.deadline() % period, 0);
    EXPECT_GE(frames_without_sleep, 2);
    EXPECT_LE(frames_without_sleep, 4);
}

TEST(frame_pacing, a_2_second_stall_drops_the_backlog) {
    frame_pacer pacer;
    pacer.restart(0);
    const int64_t now = 2'000'000'000;
    EXPECT_EQ(pacer.next_frame(60.0, now, false), 0);
    EXPECT_EQ(pacer.deadline(), now);
    // The next frame is paced normally again: no burst of catch-up frames.
    EXPECT_EQ(pacer.next_frame(60.0, now + 1'000'000, false), 16'666'666 - 1'000'000);
}

TEST(language_choice, follows_the_setting_or_the_first_preferred_locale) {
    struct row {
        int32_t setting;
        const char* first_locale;
        bool english;
    } rows[] = {
        {-1, "es", false},   // Spanish first (the country is not looked at)
        {-1, "en", true},    // English first, whatever follows
        {-1, nullptr, true}, // no locale information
        {-1, "esp", true},   // only the exact code "es" means Spanish
        {0, "en", false},
        {1, "es", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(choose_english(r.setting, r.first_locale), r.english)
            << "setting " << r.setting << " locale " << (r.first_locale ? r.first_locale : "(none)");
}

TEST(process_entry, an_escaping_exception_gives_exit_status_1) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(run_guarded([]() -> int { throw std::runtime_error("broken"); }), 1);
    EXPECT_EQ(run_guarded([] { return 0; }), 0);
}

TEST_F(running_app, creates_the_settings_file_at_start_when_missing) {
    EXPECT_TRUE(fs::exists(folder.path() / "dunkora_recomp.ini"));
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    ASSERT_NE(app->window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(app->window), "Dunkora Recomp");
}

TEST_F(running_app, escape_in_a_game_saves_nvram_and_returns_to_the_menu) {
    fake_board& board = run_fake_game();
    board.nvram = {9, 8, 7, 6, 5};
    int frames_run = -1;
    board.on_destroy = [&](const fake_board& gone) { frames_run = gone.frames; };
    push_key(SDLK_ESCAPE);
    app->poll_events();
    EXPECT_FALSE(app->step_frame());
    EXPECT_EQ(frames_run, 0);  // nothing is emulated in that iteration (the board is gone now)
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    EXPECT_EQ(app->machine, nullptr);
    EXPECT_EQ(app->current_game, -1);
    EXPECT_EQ(read_bytes(folder.path() / "saves" / "dunkora.nv"), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
}

TEST_F(running_app, quitting_during_a_game_saves_nvram_too) {
    run_fake_game();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app->main_loop();
    app->shutdown();
    app.reset();
    EXPECT_EQ(read_bytes(folder.path() / "saves" / "dunkora.nv"), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(fs::exists(folder.path() / "dunkora_recomp.ini"));
}

TEST_F(running_app, an_online_client_never_saves_the_hosts_memory) {
    // A joined session on loopback; nobody answers, and nothing is needed from the host here.
    std::string status;
    run_fake_game();
    app->online = true;
    ASSERT_TRUE(app->session.join_session("127.0.0.1", 7845, status)) << status;
    app->leave_game();
    EXPECT_FALSE(fs::exists(folder.path() / "saves" / "dunkora.nv"));
    EXPECT_FALSE(app->online);

    // The host left: the session has closed, and the memory is still the host's.
    run_fake_game();
    app->online = true;
    ASSERT_TRUE(app->session.join_session("127.0.0.1", 7845, status)) << status;
    app->session.close_session(std::string("the host has closed the game"));
    app->leave_game();
    EXPECT_FALSE(fs::exists(folder.path() / "saves" / "dunkora.nv"));

    // The host keeps its save, online or not.
    run_fake_game();
    app->online = true;
    ASSERT_TRUE(app->session.host_session(0, status)) << status;
    app->leave_game();
    EXPECT_TRUE(fs::exists(folder.path() / "saves" / "dunkora.nv"));
}

TEST_F(running_app, start_game_loads_nvram_sets_dips_and_resets) {
    // The game's data folder stands in for its ROM set.
    const fs::path data = folder.path() / "data" / "dunkora";
    write_file(data / "program.bin", std::vector<uint8_t>(16, 0));
    write_file(data / "gfx.bin", std::vector<uint8_t>(16, 0));
    for (const char* name : {"u3.bin", "u12.bin", "u13.bin"}) write_file(data / "sound" / name, {0});
    write_file(folder.path() / "saves" / "dunkora.nv", {7, 7, 7});

    fake_board* built = nullptr;
    app->build_board = [&](board_images&&, std::string&) {
        auto board = std::make_unique<fake_board>();
        built = board.get();
        return std::unique_ptr<arcade_machine>(std::move(board));
    };
    app->paused = true;
    app->test_switch = true;
    ASSERT_TRUE(app->start_game(0, false));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->loaded_nvram, (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_EQ(built->dips_set, 1);
    EXPECT_EQ(built->resets, 1);
    EXPECT_EQ(app->mode, AppMode::Running);
    EXPECT_FALSE(app->paused);
    EXPECT_FALSE(app->test_switch);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(app->window)),
              english ? "Dunkora Recomp - Dunkora   [Esc: menu  F1: help]"
                      : "Dunkora Recomp - Dunkora   [Esc: menu  F1: ayuda]");
}

TEST_F(running_app, a_game_that_fails_to_load_stays_in_the_menu_with_an_error_notice) {
    ASSERT_FALSE(app->start_game(3, false));
    EXPECT_EQ(app->mode, AppMode::MainMenu);
    EXPECT_EQ(app->machine, nullptr);
    EXPECT_EQ(app->notice.rfind("Error: ", 0), 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(app->window), "Dunkora Recomp");
}

TEST_F(running_app, unplugging_one_of_two_controllers_keeps_the_other_first) {
    int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    app->poll_events();
    ASSERT_EQ(app->controllers.size(), 2u);
    SDL_Joystick* kept = SDL_GameControllerGetJoystick(app->controllers[1]);
    SDL_JoystickID kept_id = SDL_JoystickInstanceID(kept);

    SDL_JoystickDetachVirtual(first);
    app->poll_events();
    ASSERT_EQ(app->controllers.size(), 1u);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(app->controllers[0])), kept_id);
    SDL_JoystickDetachVirtual(0);
}

TEST_F(running_app, a_repeated_added_event_does_not_list_a_controller_twice) {
    ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1), 0);
    app->poll_events();
    ASSERT_EQ(app->controllers.size(), 1u);
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = 0;  // device index of the same pad
    SDL_PushEvent(&again);
    app->poll_events();
    EXPECT_EQ(app->controllers.size(), 1u);

    SDL_JoystickDetachVirtual(0);
    app->poll_events();
    EXPECT_TRUE(app->controllers.empty()) << "the unplugged pad was closed and dropped";
}

TEST_F(running_app, controller_b_leaves_menus_but_not_a_running_game) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    SDL_PushEvent(&event);
    app->poll_events();
    EXPECT_TRUE(app->actions.back);

    run_fake_game();
    SDL_PushEvent(&event);
    app->poll_events();
    EXPECT_FALSE(app->actions.back);
    event.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    SDL_PushEvent(&event);
    app->poll_events();
    EXPECT_TRUE(app->actions.back);
}

TEST_F(running_app, text_entry_takes_allowed_characters_and_pastes_without_spaces) {
    app->text_entry_active = true;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "1.2_3:4 a");
    SDL_PushEvent(&text);
    push_key(SDLK_F4);  // no hotkeys while typing
    const int shader = app->settings.shader;
    app->poll_events();
    EXPECT_EQ(app->text_entry, "1.23:4a");
    EXPECT_EQ(app->settings.shader, shader);

    SDL_SetClipboardText(" 10.0.0.7 : 7845 ");
    push_key(SDLK_v, KMOD_LCTRL);
    push_key(SDLK_BACKSPACE);
    app->poll_events();
    EXPECT_EQ(app->text_entry, "1.23:4a10.0.0.7:784");
}
