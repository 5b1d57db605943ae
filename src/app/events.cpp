// The event pump: menu actions, text entry, game controllers coming and going, and the
// hotkeys that change the presentation, the volume and the running game.
#include <algorithm>
#include <cctype>

#include "app/app.h"
#include "video/video_modes.h"
#include "roms/language.h"

namespace {

// Formats a whole percentage for notices, so 30 gives "30%".
std::string percent(int32_t value) { return std::to_string(value) + "%"; }

// One volume key press in 32-bit float steps, held within 0..1; returns the whole percent.
int32_t step_volume(float& volume, float step) {
    const float v = volume + step;
    // The sum is clamped into 0..1, so repeated presses at either end leave the volume there.
    volume = v <= 0.0f ? 0.0f : v >= 1.0f ? 1.0f : v;
    // Adding 0.5 before truncating rounds to the nearest percent. A float sum such as 0.7 + 0.1
    // can land just under 0.8, and this still shows 80, not 79.
    return int32_t(volume * 100.0f + 0.5f);
}

// Only letters and digits in the C locale, ':', '-' and '.' are accepted. A non-ASCII character
// arrives as UTF-8 bytes with the high bit set, and each byte fails the test and is dropped.
bool allowed_in_text_entry(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '.';
}

}  // namespace

void App::poll_events() {
    // Actions are cleared on each poll, so a press counts for one poll only; held keys live in
    // their own flags and carry over.
    actions = MenuActions{};
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_KEYDOWN:
            // While text is being entered, keys go only to the text handler, so typing Tab or
            // Backspace never starts fast-forward or rewind. A key-up still reaches
            // handle_held_key, so a hold begun before entry can still end.
            if (text_entry_active) {
                handle_text_entry_key(event.key);
            } else {
                handle_key(event.key);
                handle_held_key(event.key, true);
            }
            break;
        case SDL_KEYUP:
            handle_held_key(event.key, false);
            break;
        case SDL_TEXTINPUT:
            if (!text_entry_active) break;
            // The limit is checked for each character, so a long text event is cut at
            // text_entry_limit and does not overshoot it.
            for (const char* c = event.text.text; *c; ++c)
                if (allowed_in_text_entry(*c) && text_entry.size() < text_entry_limit) text_entry += *c;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A:
            case SDL_CONTROLLER_BUTTON_START: actions.confirm = true; break;
            case SDL_CONTROLLER_BUTTON_GUIDE: actions.back = true; break;
            // In a game B is a player button.
            case SDL_CONTROLLER_BUTTON_B: if (mode != AppMode::Running) actions.back = true; break;
            case SDL_CONTROLLER_BUTTON_Y: actions.alternate = true; break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: actions.up = true; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: actions.down = true; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: actions.left = true; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: actions.right = true; break;
            default: break;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index; SDL_GameControllerOpen turns it into a
            // handle.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                // Opening a device that is already open gives the same handle with one more
                // reference; listing it twice would make one pad play for two players and
                // leave a stale entry behind after it is unplugged.
                if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
                    controllers.push_back(controller);
                else
                    SDL_GameControllerClose(controller);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removed device, which is a joystick instance id, so each open pad's instance
            // id is compared. The loop stops right after erase, before the invalidated iterator
            // would be advanced.
            for (auto it = controllers.begin(); it != controllers.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    controllers.erase(it);
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
}

void App::handle_text_entry_key(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_BACKSPACE) {
        if (!text_entry.empty()) text_entry.pop_back();
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        actions.confirm = true;
    } else if (sym == SDLK_ESCAPE) {
        actions.back = true;
    } else if (sym == SDLK_v && (key.keysym.mod & KMOD_CTRL)) {
        if (char* clip = SDL_GetClipboardText()) {
            for (const char* c = clip; *c && text_entry.size() < text_entry_limit; ++c)
                if (!std::isspace(static_cast<unsigned char>(*c))) text_entry += *c;
            // SDL allocates the clipboard text, and it must be released with SDL_free.
            SDL_free(clip);
        }
    }
}

void App::handle_key(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // True only with a game loaded and no network session; it gates the TEST switch, reset and
    // pause below.
    bool game_offline = machine && !online;

    switch (sym) {
    case SDLK_UP: actions.up = true; break;
    case SDLK_DOWN: actions.down = true; break;
    case SDLK_LEFT: actions.left = true; break;
    case SDLK_RIGHT: actions.right = true; break;
    case SDLK_ESCAPE: actions.back = true; break;
    case SDLK_n: actions.alternate = true; break;
    default: break;
    }
    // Alt+Return toggles full screen, so it is kept from also confirming.
    if (sym == SDLK_RETURN && !alt) actions.confirm = true;

    if (sym == SDLK_F11 || (sym == SDLK_RETURN && alt)) {
        set_fullscreen(!settings.fullscreen);
    }

    switch (sym) {
    case SDLK_F1:
        show_help = !show_help;
        break;
    case SDLK_F12:
    case SDLK_PRINTSCREEN:
        screenshot_requested = true;
        break;
    case SDLK_F4: {
        // The shader setting cycles through five modes, going from 4 back to 0.
        settings.shader = (settings.shader + 1) % 5;
        std::string text = std::string("Video: ") + video_mode_name(settings.shader);
        // Without an active OpenGL context the chosen mode can only be approximated, and the
        // notice says so.
        if (!gl.active) text += in_language(" (no OpenGL: approximate)", " (sin OpenGL: aproximado)");
        notify(text, 2500);
        break;
    }
    case SDLK_F5:
        settings.integer_scale = !settings.integer_scale;
        notify(settings.integer_scale
                   ? in_language("Integer scaling (pixel perfect): ON", "Escalado entero (pixel perfect): SI")
                   : in_language("Integer scaling: OFF (fill screen)", "Escalado entero: NO (llenar pantalla)"),
               2500);
        break;
    case SDLK_F6: {
        int32_t n;
        // Presses step through 0.2, 0.4, 0.6, 0.8 and 1.0, then back to 0.2. Float sums may fall
        // just under 1.0, so the wrap is tested at 0.95 rather than by equality.
        if (settings.scanline_strength >= 0.95f) {
            settings.scanline_strength = 0.2f;
            n = 20;
        } else {
            // A strength set in the file between 0.8 and 0.95 would step past full
            // strength; it stops at 1.0, the top of the setting's range.
            settings.scanline_strength = std::min(settings.scanline_strength + 0.2f, 1.0f);
            // Rounded to a whole percent for the notice, as step_volume does.
            n = int32_t(settings.scanline_strength * 100.0f + 0.5f);
        }
        notify(std::string(in_language("Scanline strength: ", "Intensidad de scanlines: ")) + percent(n), 2500);
        break;
    }
    case SDLK_F7:
        // Four aspect modes, going from 3 back to 0.
        settings.aspect = (settings.aspect + 1) % 4;
        notify(std::string(in_language("Aspect: ", "Aspecto: ")) + aspect_mode_name(settings.aspect), 2500);
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        // Each press moves the volume by 10%, clamped in step_volume.
        notify(std::string(in_language("Volume ", "Volumen ")) + percent(step_volume(settings.volume, -0.1f)), 1200);
        break;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
        notify(std::string(in_language("Volume ", "Volumen ")) + percent(step_volume(settings.volume, 0.1f)), 1200);
        break;
    case SDLK_F2:
        // F2 and F3 do nothing in the menu or in an online game, where every program must run the
        // same frames.
        if (!game_offline) break;
        test_switch = !test_switch;
        notify(test_switch ? in_language("TEST switch: ON (service menu)", "Interruptor TEST: ON (menu de servicio)")
                           : in_language("TEST switch: OFF", "Interruptor TEST: OFF"),
               2000);
        break;
    case SDLK_F3:
        if (!game_offline) break;
        machine->reset();
        notify("Reset", 1500);
        break;
    case SDLK_p:
    case SDLK_PAUSE:
        // Pause is offline only; other keys are ignored while paused.
        if (game_offline) paused = !paused;
        break;
    case SDLK_F8:
        // Only the presence of a game is checked here; save_state and load_state refuse online
        // games themselves.
        if (machine) save_state();
        break;
    case SDLK_F9:
        if (machine) load_state();
        break;
    default:
        break;
    }
}
