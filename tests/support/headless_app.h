// Test fixture: an App started up in a temporary base folder with SDL's dummy video and audio
// drivers, whose presented pictures are captured through its frame observer. Also pushes
// key events into SDL's queue the way a keyboard would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "roms/language.h"
#include "support/fake_board.h"
#include "support/temp_folder.h"

// The last picture handed to the presenter.
struct presented_frame {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    bool in_game = false;
    int32_t count = 0;  // pictures presented since the observer was installed
};

inline void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

inline void push_key_up(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

class headless_app : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        saved_english_ = english;
        app = std::make_unique<App>(folder.base());
        ASSERT_TRUE(app->startup());
        // Start-up may leave the OpenGL fall-back notice; each test sets up its own.
        app->notice.clear();
        app->notice_until = 0;
        app->frame_observer = [this](const uint32_t* pixels, int32_t w, int32_t h, bool in_game) {
            frame.pixels.assign(pixels, pixels + size_t(w) * size_t(h));
            frame.width = w;
            frame.height = h;
            frame.in_game = in_game;
            ++frame.count;
        };
    }
    void TearDown() override {
        if (app) app->shutdown();
        english = saved_english_;
    }

    // Puts a fake board in as if `game` had been started offline.
    fake_board& run_fake_game(int32_t game = 0) {
        auto board = std::make_unique<fake_board>();
        fake_board& ref = *board;
        app->machine = std::move(board);
        app->current_game = game;
        app->mode = AppMode::Running;
        return ref;
    }

    // Runs `step`, noting SDL's millisecond clock just before and after it.
    template <class Step>
    void timed(Step step) {
        ticks_before = SDL_GetTicks();
        step();
        ticks_after = SDL_GetTicks();
    }

    // Drains the pushed events through the event pump.
    void pump() {
        timed([this] { app->poll_events(); });
    }

    // Whether the notice raised during the last timed step lasts `duration_ms`; exact however
    // slowly the step ran.
    ::testing::AssertionResult notice_lasts(uint32_t duration_ms) const {
        const uint32_t until = app->notice_until;
        if (until >= ticks_before + duration_ms && until <= ticks_after + duration_ms)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the notice \"" << app->notice << "\" ends at " << until
                                             << ", raised between " << ticks_before << " and " << ticks_after;
    }

    temp_folder folder;
    std::unique_ptr<App> app;
    presented_frame frame;
    uint32_t ticks_before = 0, ticks_after = 0;

private:
    bool saved_english_ = true;
};
