// The in-game hotkeys, driven through key events pushed into SDL's queue and drained by the
// event pump: video and volume steps with their notices in both languages, the keys that
// only act in an offline game, full screen, and the menu actions.
#include <gtest/gtest.h>

#include <string>

#include "support/headless_app.h"

using hotkeys = headless_app;

TEST_F(hotkeys, volume_steps_by_a_tenth_and_stops_at_the_ends) {
    struct row {
        float start;
        SDL_Keycode key;
        bool english;
        float volume;
        const char* notice;
    } rows[] = {
        {0.8f, SDLK_MINUS, true, 0.7f, "Volume 70%"},
        {0.8f, SDLK_KP_MINUS, false, 0.7f, "Volumen 70%"},
        {0.8f, SDLK_EQUALS, true, 0.9f, "Volume 90%"},
        {0.9f, SDLK_PLUS, true, 1.0f, "Volume 100%"},  // 0.9 + 0.1 reaches 1 in float
        {1.0f, SDLK_KP_PLUS, true, 1.0f, "Volume 100%"},
        {0.1f, SDLK_MINUS, true, 0.0f, "Volume 0%"},
        {0.0f, SDLK_MINUS, false, 0.0f, "Volumen 0%"},
        {0.25f, SDLK_MINUS, true, 0.15f, "Volume 15%"},  // whole percent, rounded
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.notice);
        english = r.english;
        app->settings.volume = r.start;
        push_key(r.key);
        pump();
        EXPECT_FLOAT_EQ(app->settings.volume, r.volume);
        EXPECT_EQ(app->notice, r.notice);
        EXPECT_TRUE(notice_lasts(1200));
    }
    // Plus twice from 0.8 lands on exactly 1, and minus from there shows 90%.
    app->settings.volume = 0.8f;
    push_key(SDLK_EQUALS);
    pump();
    push_key(SDLK_EQUALS);
    pump();
    EXPECT_EQ(app->settings.volume, 1.0f);
    EXPECT_EQ(app->notice, "Volume 100%");
    push_key(SDLK_MINUS);
    pump();
    EXPECT_EQ(app->notice, "Volume 90%");
}

TEST_F(hotkeys, holding_minus_lowers_the_volume_on_every_repeat) {
    english = true;
    app->settings.volume = 0.8f;
    push_key(SDLK_MINUS);
    push_key(SDLK_MINUS, KMOD_NONE, true);
    push_key(SDLK_MINUS, KMOD_NONE, true);
    pump();
    EXPECT_NEAR(app->settings.volume, 0.5f, 1e-6f);
    EXPECT_EQ(app->notice, "Volume 50%");
}

TEST_F(hotkeys, scanline_strength_cycles_in_fifths_back_to_20_percent) {
    english = true;
    app->settings.scanline_strength = 0.6f;
    for (const char* want : {"80%", "100%", "20%", "40%", "60%", "80%"}) {
        push_key(SDLK_F6);
        pump();
        EXPECT_EQ(app->notice, std::string("Scanline strength: ") + want);
    }
    english = false;
    app->settings.scanline_strength = 1.0f;
    push_key(SDLK_F6);
    pump();
    EXPECT_EQ(app->settings.scanline_strength, 0.2f);
    EXPECT_EQ(app->notice, "Intensidad de scanlines: 20%");
    EXPECT_TRUE(notice_lasts(2500));

    // A strength from the settings file just short of 0.95 stops at full strength.
    english = true;
    app->settings.scanline_strength = 0.9f;
    push_key(SDLK_F6);
    pump();
    EXPECT_EQ(app->settings.scanline_strength, 1.0f);
    EXPECT_EQ(app->notice, "Scanline strength: 100%");
}

TEST_F(hotkeys, video_keys_step_their_setting_and_name_it) {
    struct row {
        const char* notice;
        bool english;
        bool opengl;
        SDL_Keycode key;
        void (*prepare)(App&);
        bool (*applied)(const App&);
    } rows[] = {
        {"Video: CRT (no OpenGL: approximate)", true, false, SDLK_F4, [](App& a) { a.settings.shader = 2; },
         [](const App& a) { return a.settings.shader == 3; }},
        {"Video: CRT", true, true, SDLK_F4, [](App& a) { a.settings.shader = 2; },
         [](const App& a) { return a.settings.shader == 3; }},
        {"Video: CRT curvo (sin OpenGL: aproximado)", false, false, SDLK_F4, [](App& a) { a.settings.shader = 3; },
         [](const App& a) { return a.settings.shader == 4; }},
        {"Video: Sharp (pixel perfect)", true, true, SDLK_F4, [](App& a) { a.settings.shader = 4; },
         [](const App& a) { return a.settings.shader == 0; }},
        {"Integer scaling: OFF (fill screen)", true, false, SDLK_F5, [](App& a) { a.settings.integer_scale = true; },
         [](const App& a) { return !a.settings.integer_scale; }},
        {"Integer scaling (pixel perfect): ON", true, false, SDLK_F5,
         [](App& a) { a.settings.integer_scale = false; }, [](const App& a) { return a.settings.integer_scale; }},
        {"Escalado entero (pixel perfect): SI", false, false, SDLK_F5,
         [](App& a) { a.settings.integer_scale = false; }, [](const App& a) { return a.settings.integer_scale; }},
        {"Escalado entero: NO (llenar pantalla)", false, false, SDLK_F5,
         [](App& a) { a.settings.integer_scale = true; }, [](const App& a) { return !a.settings.integer_scale; }},
        {"Aspect: 16:9 widescreen", true, false, SDLK_F7, [](App& a) { a.settings.aspect = 0; },
         [](const App& a) { return a.settings.aspect == 1; }},
        {"Aspecto: llenar la ventana", false, false, SDLK_F7, [](App& a) { a.settings.aspect = 2; },
         [](const App& a) { return a.settings.aspect == 3; }},
        {"Aspect: 4:3 (original)", true, false, SDLK_F7, [](App& a) { a.settings.aspect = 3; },
         [](const App& a) { return a.settings.aspect == 0; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.notice);
        english = r.english;
        app->gl.active = r.opengl;
        r.prepare(*app);
        push_key(r.key);
        pump();
        EXPECT_TRUE(r.applied(*app));
        EXPECT_EQ(app->notice, r.notice);
        EXPECT_TRUE(notice_lasts(2500));
    }
    app->gl.active = false;
}

TEST_F(hotkeys, game_keys_act_only_in_an_offline_game) {
    english = true;
    // In the menu: no board, nothing happens.
    for (SDL_Keycode key : {SDLK_F2, SDLK_F3, SDLK_p, SDLK_PAUSE}) push_key(key);
    pump();
    EXPECT_FALSE(app->test_switch);
    EXPECT_FALSE(app->paused);
    EXPECT_EQ(app->notice, "");

    fake_board& board = run_fake_game();
    push_key(SDLK_F2);
    pump();
    EXPECT_TRUE(app->test_switch);
    EXPECT_EQ(app->notice, "TEST switch: ON (service menu)");
    EXPECT_TRUE(notice_lasts(2000));
    english = false;
    push_key(SDLK_F2);
    pump();
    EXPECT_FALSE(app->test_switch);
    EXPECT_EQ(app->notice, "Interruptor TEST: OFF");

    push_key(SDLK_F3);
    pump();
    EXPECT_EQ(board.resets, 1);
    EXPECT_EQ(app->notice, "Reset");
    EXPECT_TRUE(notice_lasts(1500));

    app->notice.clear();
    push_key(SDLK_p);
    pump();
    EXPECT_TRUE(app->paused);
    push_key(SDLK_PAUSE);
    pump();
    EXPECT_FALSE(app->paused);
    EXPECT_EQ(app->notice, "");  // the overlay's caption is the only sign of pause

    // Online: the same keys do nothing, while Escape still asks to leave.
    app->online = true;
    for (SDL_Keycode key : {SDLK_F2, SDLK_F3, SDLK_p, SDLK_PAUSE}) push_key(key);
    pump();
    EXPECT_FALSE(app->test_switch);
    EXPECT_FALSE(app->paused);
    EXPECT_EQ(board.resets, 1);
    EXPECT_EQ(app->notice, "");
    push_key(SDLK_ESCAPE);
    pump();
    EXPECT_TRUE(app->actions.back);
    app->online = false;
}

TEST_F(hotkeys, alt_return_and_f11_toggle_full_screen_without_confirming) {
    const auto window_is_fullscreen = [&] {
        return (SDL_GetWindowFlags(app->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    ASSERT_FALSE(app->settings.fullscreen);
    push_key(SDLK_RETURN, KMOD_LALT);
    pump();
    EXPECT_TRUE(app->settings.fullscreen);
    EXPECT_TRUE(window_is_fullscreen());
    EXPECT_FALSE(app->actions.confirm);

    push_key(SDLK_RETURN, KMOD_RALT);
    pump();
    EXPECT_FALSE(app->settings.fullscreen);
    EXPECT_FALSE(window_is_fullscreen());
    EXPECT_FALSE(app->actions.confirm);

    push_key(SDLK_F11);
    pump();
    EXPECT_TRUE(app->settings.fullscreen);
    EXPECT_TRUE(window_is_fullscreen());

    // Return alone confirms and leaves the window as it is.
    push_key(SDLK_RETURN);
    pump();
    EXPECT_TRUE(app->actions.confirm);
    EXPECT_TRUE(app->settings.fullscreen);
}

TEST_F(hotkeys, menu_keys_set_their_one_shot_actions) {
    struct row {
        SDL_Keycode key;
        bool MenuActions::*action;
    } rows[] = {
        {SDLK_UP, &MenuActions::up},       {SDLK_DOWN, &MenuActions::down},
        {SDLK_LEFT, &MenuActions::left},   {SDLK_RIGHT, &MenuActions::right},
        {SDLK_RETURN, &MenuActions::confirm}, {SDLK_ESCAPE, &MenuActions::back},
        {SDLK_n, &MenuActions::alternate},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(SDL_GetKeyName(r.key));
        push_key(r.key);
        pump();
        for (const row& other : rows) EXPECT_EQ(app->actions.*(other.action), other.key == r.key);
    }
    // The flags last one iteration only.
    pump();
    for (const row& r : rows) EXPECT_FALSE(app->actions.*(r.action));
}

TEST_F(hotkeys, f1_toggles_help_and_f12_or_print_screen_request_a_screenshot) {
    push_key(SDLK_F1);
    pump();
    EXPECT_TRUE(app->show_help);
    push_key(SDLK_F1);
    pump();
    EXPECT_FALSE(app->show_help);

    for (SDL_Keycode key : {SDLK_F12, SDLK_PRINTSCREEN}) {
        app->screenshot_requested = false;
        push_key(key);
        pump();
        EXPECT_TRUE(app->screenshot_requested);
    }
}

TEST_F(hotkeys, none_act_during_text_entry_but_escape_and_return_still_answer) {
    run_fake_game();
    app->text_entry_active = true;
    const app_settings before = app->settings;
    for (SDL_Keycode key : {SDLK_F1, SDLK_F2, SDLK_F4, SDLK_F11, SDLK_F12, SDLK_MINUS, SDLK_p, SDLK_n, SDLK_UP})
        push_key(key);
    push_key(SDLK_RETURN, KMOD_LALT);
    pump();
    EXPECT_EQ(app->settings, before);
    EXPECT_FALSE(app->show_help);
    EXPECT_FALSE(app->test_switch);
    EXPECT_FALSE(app->paused);
    EXPECT_FALSE(app->screenshot_requested);
    EXPECT_FALSE(app->actions.alternate);
    EXPECT_FALSE(app->actions.up);
    EXPECT_TRUE(app->actions.confirm);  // Return confirms the entry, Alt or not
    EXPECT_EQ(app->notice, "");

    push_key(SDLK_ESCAPE);
    pump();
    EXPECT_TRUE(app->actions.back);
    app->text_entry_active = false;
}
