// The frame step of a running game: gain and limiting of the sound, the audio queue limit,
// pausing, and the picture handed on even when nothing was emulated.
#include <gtest/gtest.h>

#include "support/headless_app.h"

namespace {

class frame_step : public headless_app {
protected:
    void SetUp() override {
        headless_app::SetUp();
        ASSERT_NE(app->audio_device, 0u) << "the dummy audio driver should open a device";
        // Stop the device so the queue only changes through the frame step.
        SDL_PauseAudioDevice(app->audio_device, 1);
        SDL_ClearQueuedAudio(app->audio_device);
        board = &run_fake_game();
    }

    void queue_bytes(uint32_t bytes) {
        std::vector<uint8_t> silence(bytes, 0);
        SDL_QueueAudio(app->audio_device, silence.data(), bytes);
    }

    fake_board* board = nullptr;
};

}  // namespace

TEST_F(frame_step, applies_volume_and_gain_then_limits) {
    app->settings.volume = 0.8f;
    board->frame_samples = {0.5f, 0.9f, -0.9f, 0.0f};
    EXPECT_TRUE(app->step_frame());
    ASSERT_EQ(app->samples.size(), 4u);
    EXPECT_FLOAT_EQ(app->samples[0], 0.64f);
    EXPECT_FLOAT_EQ(app->samples[1], 1.0f);
    EXPECT_FLOAT_EQ(app->samples[2], -1.0f);
    EXPECT_FLOAT_EQ(app->samples[3], 0.0f);
    EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 16u);
}

TEST_F(frame_step, the_queue_limit_applies_before_adding) {
    board->frame_samples.assign(800, 0.25f);
    queue_bytes(30000);
    app->step_frame();
    EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 30000u) << "dropped above the limit";

    SDL_ClearQueuedAudio(app->audio_device);
    queue_bytes(23996);
    app->step_frame();
    EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 23996u + 3200u) << "added just below the limit";
}

TEST_F(frame_step, volume_zero_still_queues_silence) {
    app->settings.volume = 0.0f;
    board->frame_samples = {0.7f, -0.7f};
    app->step_frame();
    EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 8u);
    EXPECT_EQ(app->samples, (std::vector<float>{0.0f, -0.0f}));
}

TEST_F(frame_step, a_paused_game_is_presented_but_not_emulated) {
    board->frame_samples = {0.1f};
    app->paused = true;
    EXPECT_FALSE(app->step_frame());
    EXPECT_EQ(board->frames, 0);
    EXPECT_EQ(SDL_GetQueuedAudioSize(app->audio_device), 0u);
    // The presented copy is the board's frame (here with the pause caption drawn on it).
    ASSERT_EQ(app->frame_copy.size(), board->pixels.size());
    EXPECT_EQ(app->frame_copy[0], board->pixels[0]);
    EXPECT_EQ(board->pixels[size_t(127) * 400 + 200], 0xFF102030u) << "the board's own buffer is never drawn on";

    app->paused = false;
    EXPECT_TRUE(app->step_frame());
    EXPECT_EQ(board->frames, 1);
}

TEST_F(frame_step, the_inputs_reach_the_board_with_the_test_switch) {
    app->test_switch = true;
    app->step_frame();
    EXPECT_EQ(board->inputs.test_switch, 1);
    EXPECT_EQ(board->inputs.reserved[0], 0);
}

TEST_F(frame_step, an_empty_frame_is_handled) {
    board->width = 0;
    board->height = 0;
    EXPECT_TRUE(app->step_frame());
    EXPECT_TRUE(app->frame_copy.empty());
}
