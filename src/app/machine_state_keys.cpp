// What a player does with the machine's state: F8 saves it and F9 loads it (one slot per
// game), holding Tab runs the game as fast as the host allows and holding Backspace rewinds it.
// None of it works in an online game, where every program must run the same frames.
#include "app/app.h"
#include "app/atomic_file.h"
#include "app/input.h"
#include "app/paths.h"
#include "app/user_file.h"
#include "boards/machine_state.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"

namespace {
// Frames emulated per main-loop iteration while fast-forwarding; only the last is shown.
constexpr int fast_forward_frames = 4;

const char* online_refusal() {
    return in_language("Not available in an online game", "No disponible en una partida en red");
}
}  // namespace

std::string App::state_path(int32_t game) const {
    return join_path(join_path(user_dir, "states"), std::string(game_catalogue()[game].short_name) + ".state");
}

void App::save_state() {
    if (online) return notify(online_refusal(), 2000);
    if (current_game < 0) return;
    const std::vector<uint8_t> state =
        save_machine_state(*machine, game_catalogue()[current_game].short_name, machine_frames);
    if (write_file_atomically(state_path(current_game), state.data(), state.size()))
        notify(in_language("State saved (F9 loads it)", "Estado guardado (F9 lo carga)"), 2000);
    else
        notify(in_language("Could not save the state", "No se pudo guardar el estado"), 3000);
}

void App::load_state() {
    if (online) return notify(online_refusal(), 2000);
    if (current_game < 0) return;
    std::vector<uint8_t> file;
    const user_file_status status = read_user_file(state_path(current_game), max_machine_state_bytes, file);
    if (status == user_file_status::missing)
        return notify(in_language("No saved state for this game (F8 saves one)",
                                  "No hay estado guardado de este juego (F8 guarda uno)"),
                      2500);
    if (status != user_file_status::ok)
        return notify(in_language("Could not read the saved state", "No se pudo leer el estado guardado"), 3000);
    const state_load_result result = load_machine_state(*machine, game_catalogue()[current_game].short_name, file);
    if (result.ok()) machine_frames = result.frame;
    notify(state_refusal_text(result, english), result.ok() ? 2000 : 3000);
}

void App::handle_held_key(const SDL_KeyboardEvent& key, bool down) {
    bool* held = key.keysym.sym == SDLK_TAB         ? &fast_forward_held
                 : key.keysym.sym == SDLK_BACKSPACE ? &rewind_held
                                                    : nullptr;
    if (!held) return;
    if (down && online && mode == AppMode::Running) notify(online_refusal(), 2000);
    *held = down && !online;
}

// One iteration of an offline game that is not paused: a step back in time while Backspace is
// held; otherwise one frame (a few, silently, while Tab is held), each recorded for rewinding.
void App::run_offline_frames() {
    if (rewind_held) {
        if (const size_t back = rewind.step_back(*machine)) {
            machine_frames = machine_frames > back ? machine_frames - back : 0;
            notify(in_language("<< Rewind", "<< Rebobinando"), 300);
        } else {
            notify(in_language("Nothing more to rewind", "No queda nada que rebobinar"), 1000);
        }
        return;
    }
    const int frames = fast_forward_held ? fast_forward_frames : 1;
    for (int i = 0; i < frames; ++i) {
        machine->set_inputs(poll_inputs(settings, controllers, test_switch));
        machine->run_frame();
        ++machine_frames;
        rewind.record(*machine);
        if (fast_forward_held) {
            samples.clear();
            machine->fetch_audio(samples);  // collected and dropped: fast sound would only squeal
        } else {
            queue_audio();
        }
    }
    if (fast_forward_held) notify(in_language(">> Fast forward", ">> Avance rapido"), 300);
}
