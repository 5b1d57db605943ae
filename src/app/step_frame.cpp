// One main-loop iteration of a running game: controls in, one emulated frame, its sound
// queued to the audio device, its picture (with the overlay on a copy) presented.
#include <algorithm>

#include "app/app.h"
#include "app/input.h"
#include "app/test_poke.h"

namespace {

constexpr float output_gain = 1.6f;
constexpr uint32_t audio_queue_limit_bytes = 24000;  // 125 ms at 48000 Hz

}  // namespace

void App::queue_audio() {
    samples.clear();
    machine->fetch_audio(samples);
    if (audio_device == 0 || samples.empty()) return;
    float gain = settings.volume * output_gain;
    for (float& s : samples) s = std::clamp(s * gain, -1.0f, 1.0f);
    // The limit applies before adding: running ahead of real time drops whole frames of
    // sound instead of growing the latency.
    if (queued_audio_bytes(audio_device) < audio_queue_limit_bytes)
        SDL_QueueAudio(audio_device, samples.data(), Uint32(samples.size() * sizeof(float)));
}

// What the cost of presenting a game frame depends on: the picture mode and the window.
uint64_t App::picture_setup() const {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return uint64_t(settings.shader & 0xF) | uint64_t(settings.aspect & 0xF) << 4 | uint64_t(settings.integer_scale) << 8 |
           uint64_t(uint16_t(w)) << 16 | uint64_t(uint16_t(h)) << 32;
}

// A slow picture holds the loop up for its whole time, and the sound waiting in the queue must
// outlast it. When it would not, the schedule moves earlier, so that the next frames run at
// once and their sound builds the reserve up: the sound lags the picture a little more, but
// never breaks off.
void App::keep_sound_ahead_of_slow_picture(int64_t period) {
    const int64_t cushion = skip.sound_cushion_ns(period);
    if (cushion == 0 || audio_device == 0) return;
    const int64_t waiting = int64_t(queued_audio_bytes(audio_device) / sizeof(float)) * 1'000'000'000 / 48000;
    if (waiting < cushion) pacer.run_ahead(std::min(cushion - waiting, period));
}

bool App::step_frame() {
    if (actions.back) {
        leave_game();
        return false;
    }

    // Fast-forward and rewind run unpaced: their frames say nothing about the normal cost.
    const bool paced = !fast_forward_held && !rewind_held;
    const int64_t started = clock_ns();
    bool ran = false;
    if (online) {
        session.poll();
        if (session.role() == session_role::none) {
            leave_game();
            return false;
        }
        if (session.can_advance()) {
            player_inputs all = session.exchange_inputs(poll_inputs(settings, controllers, test_switch));
            machine->set_inputs(all);
            machine->run_frame();
            apply_test_poke(*machine, session.frame());
            session.end_frame(machine->ram_hash());
            queue_audio();
            ran = true;
        }
    } else if (!paused) {
        run_offline_frames();
        ran = true;
    }

    const bool timed = ran && paced;
    if (timed) skip.emulated(clock_ns() - started);

    // A picture slower to present than the frame period is left out now and then, so that
    // the emulation and its sound keep the board's pace. A left-out picture is not even
    // converted from the board's pixels, unless a screenshot wants it.
    bool present = true;
    if (timed) {
        const int64_t period = frame_pacer::period_ns(machine->frame_rate());
        skip.picture_setup_is(picture_setup());
        present = skip.present_now(period);
        if (!present) skip.skipped();
        else if (!online) keep_sound_ahead_of_slow_picture(period);
    }
    if (!present && !screenshot_requested) return ran;

    // The overlay draws on a copy, never into the board's own buffer.
    int32_t w = machine->frame_width();
    int32_t h = machine->frame_height();
    size_t count = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    frame_copy.assign(count, 0xFF000000u);
    if (count) std::copy_n(machine->frame_buffer(), count, frame_copy.begin());
    if (screenshot_requested) take_screenshot(frame_copy.data(), w, h);
    if (!present) return ran;

    const int64_t presenting = clock_ns();
    draw_overlay(frame_copy, w, h);
    present_frame(frame_copy.data(), w, h, true);
    if (timed) skip.presented(clock_ns() - presenting);
    return ran;
}
