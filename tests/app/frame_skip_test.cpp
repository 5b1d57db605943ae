// Automatic frame skip: how many frames go by per presented picture for measured costs, and
// the main loop on a clock of the test's own with a presenter made slow: every frame is still
// emulated and its sound queued at the board's rate, only pictures are left out.
#include <gtest/gtest.h>

#include "app/frame_skip.h"
#include "support/headless_app.h"

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t period = 18'279'000;  // board A's 54.7 Hz

TEST(frame_skipper, frames_per_picture_follow_the_measured_costs) {
    struct row {
        int64_t emulate, present;
        int expected;
    } rows[] = {
        {ms / 2, 1 * ms, 1},     // a graphics chip: every picture
        {ms / 2, 15 * ms, 1},    // just fits in 90 % of the period
        {ms / 2, 20 * ms, 2},
        {ms / 2, 40 * ms, 3},    // software OpenGL with the CRT shader
        {ms / 2, 300 * ms, 4},   // never more than three left out in a row
        {20 * ms, 1 * ms, 4},    // the emulation alone is too slow: show as few as allowed
    };
    for (const row& r : rows) {
        frame_skipper skip;
        for (int i = 0; i < 40; ++i) {
            skip.emulated(r.emulate);
            skip.presented(r.present);
        }
        EXPECT_EQ(skip.frames_per_picture(period), r.expected) << r.emulate << " ns + " << r.present << " ns";
    }
}

TEST(frame_skipper, an_unmeasured_picture_setup_is_presented_and_measured_first) {
    frame_skipper skip;
    skip.picture_setup_is(1);
    EXPECT_TRUE(skip.present_now(period));
    skip.presented(60 * ms);
    EXPECT_FALSE(skip.present_now(period));
    skip.skipped();
    skip.picture_setup_is(2);  // another picture mode: its cost is not known
    EXPECT_TRUE(skip.present_now(period));
}

// The loop's clock: moves only when the loop sleeps or the presenter takes its time.
int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }
void fake_sleep(int64_t ns) { fake_now += std::max<int64_t>(ns, 0); }

class frame_skip_loop : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        fake_now = 1'000'000'000;
        app->clock_ns = fake_clock;
        app->sleep_for_ns = fake_sleep;
        SDL_PauseAudioDevice(app->audio_device, 1);  // the queue changes only through the loop
        board = &run_fake_game();
        board->frame_samples.assign(877, 0.25f);
        app->frame_observer = [this](const uint32_t*, int32_t, int32_t, bool in_game) {
            if (!in_game) return;
            fake_now += present_cost;
            presented_at.push_back(board->frames);
        };
        app->pacer.restart(fake_now);
    }

    // Runs the main loop for `seconds` of the fake clock; returns the samples queued to SDL.
    int64_t run_for(int seconds) {
        const int64_t end = fake_now + seconds * 1'000'000'000LL;
        int64_t samples = 0;
        while (fake_now < end) {
            if (!app->loop_iteration()) {
                ADD_FAILURE() << "the loop ended";
                break;
            }
            samples += SDL_GetQueuedAudioSize(app->audio_device) / 4;
            SDL_ClearQueuedAudio(app->audio_device);
        }
        return samples;
    }

    fake_board* board = nullptr;
    int64_t present_cost = 0;
    std::vector<int> presented_at;  // the board's frame count at each presented picture
};

}  // namespace

TEST_F(frame_skip_loop, a_slow_presenter_leaves_pictures_out_but_never_frames_or_sound) {
    present_cost = 40 * ms;  // more than twice the board's frame period
    const int64_t samples = run_for(10);
    EXPECT_NEAR(board->frames, 10 * board->rate, 3) << "the emulation keeps the board's rate";
    EXPECT_EQ(samples, int64_t(board->frames) * 877) << "every frame's sound is queued";
    EXPECT_LT(presented_at.size(), size_t(board->frames) / 2);
    EXPECT_GT(presented_at.size(), size_t(board->frames) / 4);
    for (size_t i = 1; i < presented_at.size(); ++i)
        EXPECT_LE(presented_at[i] - presented_at[i - 1], frame_skipper::max_skipped_in_a_row + 1);
}

TEST_F(frame_skip_loop, a_fast_presenter_shows_every_frame) {
    present_cost = 3 * ms;
    run_for(2);
    EXPECT_NEAR(board->frames, 2 * board->rate, 2);
    EXPECT_EQ(presented_at.size(), size_t(board->frames));
}
