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
    if (SDL_GetQueuedAudioSize(audio_device) < audio_queue_limit_bytes)
        SDL_QueueAudio(audio_device, samples.data(), Uint32(samples.size() * sizeof(float)));
}

bool App::step_frame() {
    if (actions.back) {
        leave_game();
        return false;
    }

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

    // The overlay draws on a copy, never into the board's own buffer.
    int32_t w = machine->frame_width();
    int32_t h = machine->frame_height();
    size_t count = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    frame_copy.assign(count, 0xFF000000u);
    if (count) std::copy_n(machine->frame_buffer(), count, frame_copy.begin());
    if (screenshot_requested) take_screenshot(frame_copy.data(), w, h);
    draw_overlay(frame_copy, w, h);
    present_frame(frame_copy.data(), w, h, true);
    return ran;
}
