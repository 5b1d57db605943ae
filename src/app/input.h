// Turning the keyboard and the game controllers into one frame's player controls.
#pragma once

#include <SDL.h>

#include <vector>

#include "app/settings.h"
#include "boards/arcade_machine.h"

// The names of the nine controls in player_control order, as the settings keys use them
// ("p1_up", "p4_coin") and the controls overlay lists them.
inline constexpr const char* control_names[controls_per_player] = {
    "up", "down", "left", "right", "shoot", "pass", "turbo", "start", "coin"};

// The 9 key credits a service coin; it is fixed and cannot be rebound.
inline constexpr SDL_Scancode service_credit_key = SDL_SCANCODE_9;

// Builds the record of this frame from SDL's current keyboard state (by the bindings in
// `settings`) and the first four of `controllers`, which play as players 1 to 4; further
// controllers are ignored. `test_switch` is the TEST switch as toggled by the App.
player_inputs poll_inputs(const app_settings& settings,
                          const std::vector<SDL_GameController*>& controllers,
                          bool test_switch);
