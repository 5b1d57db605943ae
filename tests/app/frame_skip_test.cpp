// Automatic frame skip: how many frames go by per presented picture for measured costs, and
// the main loop on a clock of the test's own with a presenter made slow: every frame is still
// emulated and its sound queued at the board's rate, only pictures are left out.
#include <gtest/gtest.h>

#include <algorithm>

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

// A sound device on the same clock: every 1024 samples' time it takes 1024 from its queue,
// and when fewer are waiting it plays a gap of silence. What the program queues to SDL (whose
// device is paused) moves into it whenever the program asks how much is waiting.
struct modelled_device {
    static constexpr int64_t period = 1024 * 1'000'000'000LL / 48000;
    SDL_AudioDeviceID id = 0;
    int64_t waiting = 0, next_pull = 0, received = 0;
    std::vector<int64_t> gaps;  // when they were played

    void take_queue() {
        const int64_t queued = SDL_GetQueuedAudioSize(id) / 4;
        SDL_ClearQueuedAudio(id);
        waiting += queued;
        received += queued;
        for (; next_pull <= fake_now; next_pull += period) {
            if (waiting < 1024) gaps.push_back(next_pull);
            waiting = std::max<int64_t>(waiting - 1024, 0);
        }
    }
} device;

Uint32 modelled_queue(SDL_AudioDeviceID) {
    device.take_queue();
    return Uint32(device.waiting * 4);
}

class frame_skip_loop : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        fake_now = 1'000'000'000;
        app->clock_ns = fake_clock;
        app->sleep_for_ns = fake_sleep;
        app->queued_audio_bytes = modelled_queue;
        SDL_PauseAudioDevice(app->audio_device, 1);
        device = modelled_device{app->audio_device, 0, fake_now + modelled_device::period, 0, {}};
        board = &run_fake_game();
        board->frame_samples.assign(877, 0.25f);
        board->rate = 48000.0 / 877;  // the sound of a frame is exactly a frame's time
        app->frame_observer = [this](const uint32_t*, int32_t, int32_t, bool in_game) {
            if (!in_game) return;
            fake_now += present_cost;
            presented_at.push_back(board->frames);
        };
        app->pacer.restart(fake_now);
    }

    // Runs the main loop for `seconds` of the fake clock.
    void run_for(int seconds) {
        const int64_t end = fake_now + seconds * 1'000'000'000LL;
        while (fake_now < end) {
            if (!app->loop_iteration()) {
                ADD_FAILURE() << "the loop ended";
                break;
            }
            device.take_queue();
        }
    }

    size_t gaps_after(int64_t time) const {
        return size_t(std::count_if(device.gaps.begin(), device.gaps.end(), [&](int64_t t) { return t > time; }));
    }

    fake_board* board = nullptr;
    int64_t present_cost = 0;
    std::vector<int> presented_at;  // the board's frame count at each presented picture
};

}  // namespace

TEST_F(frame_skip_loop, a_slow_presenter_leaves_pictures_out_but_never_frames_or_sound) {
    present_cost = 40 * ms;  // more than twice the board's frame period
    const int64_t started = fake_now;
    run_for(10);
    // The sound reserve is built within the first second (the queue starts empty); after that
    // the device never runs dry.
    EXPECT_EQ(gaps_after(started + 1'000'000'000), 0u) << device.gaps.size() << " gaps in all";
    EXPECT_NEAR(board->frames, 10 * board->rate, 10) << "the emulation keeps the board's rate";
    EXPECT_EQ(device.received, int64_t(board->frames) * 877) << "every frame's sound is queued";
    EXPECT_LT(presented_at.size(), size_t(board->frames) / 2);
    EXPECT_GT(presented_at.size(), size_t(board->frames) / 4);
    for (size_t i = 1; i < presented_at.size(); ++i)
        EXPECT_LE(presented_at[i] - presented_at[i - 1], frame_skipper::max_skipped_in_a_row + 1);
}

TEST_F(frame_skip_loop, a_fast_presenter_shows_every_frame_on_schedule) {
    present_cost = 3 * ms;
    const int64_t started = fake_now;
    run_for(2);
    EXPECT_NEAR(board->frames, 2 * board->rate, 2);
    EXPECT_EQ(presented_at.size(), size_t(board->frames));
    EXPECT_LE(device.gaps.size(), 1u) << "at most the start, before anything was queued";
    (void)started;
}
