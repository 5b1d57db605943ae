/*
 * Builds one frame's player_inputs: each player's bound keys are read from SDL's keyboard
 * snapshot, then controller state is ORed in, so a key and a pad on the same player both count.
 * The first four controllers feed players 1 to 4 in list order through their left stick, D-pad,
 * buttons and right trigger. The service credit key and the TEST switch passed in complete the
 * record.
 */
#include "app/input.h"

#include <algorithm>

namespace {

// Stick and trigger travel beyond this counts as pressed; exactly at it is still centred.
constexpr Sint16 axis_threshold = 12000;

void or_controller(SDL_GameController* pad, uint8_t (&controls)[controls_per_player])
{
    auto button = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0;
    };
    const Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    const Sint16 trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

    // In SDL a negative Y is up. A stick must pass the threshold strictly, so a value of exactly
    // -12000 does not count.
    controls[control_up] |= y < -axis_threshold || button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    controls[control_down] |= y > axis_threshold || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    controls[control_left] |= x < -axis_threshold || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    controls[control_right] |= x > axis_threshold || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // A and Y both shoot, and four inputs count as turbo, so several pad layouts work without
    // rebinding.
    controls[control_shoot] |= button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_Y);
    controls[control_pass] |= button(SDL_CONTROLLER_BUTTON_B);
    controls[control_turbo] |= button(SDL_CONTROLLER_BUTTON_X) ||
                               button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
                               button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
                               trigger > axis_threshold;
    controls[control_start] |= button(SDL_CONTROLLER_BUTTON_START);
    controls[control_coin] |= button(SDL_CONTROLLER_BUTTON_BACK);
}

}  // namespace

player_inputs poll_inputs(const app_settings& settings,
                          const std::vector<SDL_GameController*>& controllers,
                          bool test_switch)
{
    player_inputs inputs;
    int key_count = 0;
    const Uint8* keyboard = SDL_GetKeyboardState(&key_count);
    // The reader stores only scancodes SDL names, but the record is the App's to change;
    // a binding outside the state array reads as released rather than past its end.
    auto held = [&](SDL_Scancode code) { return code >= 0 && code < key_count && keyboard[code]; };
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < controls_per_player; ++k)
            inputs.player[p][k] = held(settings.keys[p][k]);

    // Players follow list order. When a pad is unplugged it is erased from the list, so the pads
    // after it each move down one player.
    const size_t pads = std::min<size_t>(controllers.size(), 4);
    for (size_t p = 0; p < pads; ++p)
        if (controllers[p])
            or_controller(controllers[p], inputs.player[p]);

    inputs.service_credit = held(service_credit_key);
    inputs.test_switch = test_switch;
    return inputs;
}
