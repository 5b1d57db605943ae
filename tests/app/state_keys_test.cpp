// Save states, fast-forward and rewind from the keyboard, on the fake board whose state is its
// frame count: F8 and F9 with their notices and refusals, Tab running several silent frames per
// iteration, Backspace stepping back frame by frame, and none of it in an online game.
#include <gtest/gtest.h>

#include <fstream>

#include "boards/machine_state.h"
#include "support/headless_app.h"

namespace {

class state_keys : public headless_app {
protected:
    // Starts fake game 0 in English and gives each frame 800 samples at 0.25, so a frame that
    // plays sound leaves a measurable amount in the queue. Pausing the device keeps SDL from
    // draining that queue, and clearing it drops what start-up queued, so later queue sizes count
    // only what the test's own frames add.
    fake_board& start() {
        english = true;
        fake_board& board = run_fake_game(0);
        board.frame_samples.assign(800, 0.25f);
        if (app->audio_device) {
            SDL_PauseAudioDevice(app->audio_device, 1);
            SDL_ClearQueuedAudio(app->audio_device);
        }
        return board;
    }
    // Pumping right after pushing makes the program handle the key before the next check reads the
    // notice or the frame count.
    void key(SDL_Keycode k) {
        push_key(k);
        pump();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame();
    }
};

// The board's state is its frame count, so after 5 frames the save holds 5; 7 more frames make 12,
// and loading puts both the board and the program's own frame counter back to 5.
TEST_F(state_keys, f8_saves_and_f9_loads_the_running_games_state) {
    fake_board& board = start();
    frames(5);
    key(SDLK_F8);
    EXPECT_EQ(app->notice, "State saved (F9 loads it)");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "states" / "dunkora.state"));
    frames(7);
    ASSERT_EQ(board.frames, 12);
    // English is switched off only before F9, so the load notice must use the language in force
    // when the key is handled, not the one at save time.
    english = false;
    key(SDLK_F9);
    EXPECT_EQ(board.frames, 5);
    EXPECT_EQ(app->notice, "Estado cargado");
    EXPECT_EQ(app->machine_frames, 5u);
}

TEST_F(state_keys, f9_refuses_missing_foreign_and_broken_states_and_keeps_the_game) {
    fake_board& board = start();
    frames(3);
    const std::filesystem::path slot = folder.path() / "states" / "dunkora.state";
    struct row {
        const char* name;
        std::function<void()> prepare;
        const char* notice;
    } rows[] = {
        {"no file", [] {}, "No saved state for this game (F8 saves one)"},
        {"another game's state",
         [&] {
             // A real state saved under another game's name, so only the name check can reject it.
             const std::vector<uint8_t> other = save_machine_state(board, "dunkorate");
             std::filesystem::create_directories(slot.parent_path());
             std::ofstream(slot, std::ios::binary).write(reinterpret_cast<const char*>(other.data()), long(other.size()));
         },
         "State from another game: dunkorate"},
        {"garbage", [&] { std::ofstream(slot) << "not a state at all"; }, "Not a saved state"},
        {"a folder in its place",
         [&] {
             // The garbage file from the row before has to go first, because the slot cannot
             // become a folder while a file stands there.
             std::filesystem::remove(slot);
             std::filesystem::create_directories(slot);
         },
         "Could not read the saved state"},
    };
    // The rows share one slot and run in order, each starting from what the row before left.
    for (const row& r : rows) {
        r.prepare();
        key(SDLK_F9);
        EXPECT_EQ(app->notice, r.notice) << r.name;
        EXPECT_EQ(board.frames, 3) << r.name;
    }
}

TEST_F(state_keys, tab_runs_several_silent_frames_and_backspace_rewinds_them) {
    fake_board& board = start();
    frames(10);
    push_key(SDLK_TAB);
    pump();
    if (app->audio_device) SDL_ClearQueuedAudio(app->audio_device);
    frames(2);
    // From 10 frames, two iterations with Tab held end at 18, so each iteration runs 4 frames.
    EXPECT_EQ(board.frames, 18);
    if (app->audio_device) {
        EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 0u) << "no sound while fast";
    }
    EXPECT_EQ(app->notice, ">> Fast forward");
    push_key_up(SDLK_TAB);
    pump();
    frames(1);
    EXPECT_EQ(board.frames, 19);
    if (app->audio_device) {
        EXPECT_GT(SDL_GetQueuedAudioSize(app->audio_device), 0u);
    }

    push_key(SDLK_BACKSPACE);
    pump();
    frames(4);
    // From 19, four iterations with Backspace held end at 15: one frame back each.
    EXPECT_EQ(board.frames, 15);
    EXPECT_EQ(app->notice, "<< Rewind");
    push_key_up(SDLK_BACKSPACE);
    pump();
    frames(2);
    EXPECT_EQ(board.frames, 17) << "play goes on from where the rewind stopped";

    // All the way back: the first recorded frame is as far as it goes.
    push_key(SDLK_BACKSPACE);
    pump();
    frames(40);
    EXPECT_EQ(board.frames, 1);
    EXPECT_EQ(app->notice, "Nothing more to rewind");
}

TEST_F(state_keys, none_of_it_in_an_online_game) {
    fake_board& board = start();
    frames(3);
    app->online = true;
    for (SDL_Keycode k : {SDLK_F8, SDLK_F9, SDLK_TAB, SDLK_BACKSPACE}) {
        // Cleared before each key, so every key must set the refusal itself rather than pass on
        // the one before.
        app->notice.clear();
        key(k);
        EXPECT_EQ(app->notice, "Not available in an online game") << SDL_GetKeyName(k);
    }
    EXPECT_FALSE(app->fast_forward_held);
    EXPECT_FALSE(app->rewind_held);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "states"));
    EXPECT_EQ(board.frames, 3);
    app->online = false;
}

}  // namespace
