// The user's settings and the dunkora_recomp.ini file that keeps them between runs.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/user_file.h"

#include "boards/arcade_machine.h"

// Keyboard scancode of every player's nine controls, indexed [player][player_control].
using key_binding_table = std::array<std::array<SDL_Scancode, controls_per_player>, 4>;

// Players 1 and 2 share the main block, player 3 the keypad, player 4 the right-hand letters.
inline constexpr key_binding_table default_key_bindings = {{
    {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
     SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_1, SDL_SCANCODE_5},
    {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D,
     SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_V, SDL_SCANCODE_2, SDL_SCANCODE_6},
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_6,
     SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_3,
     SDL_SCANCODE_7},
    {SDL_SCANCODE_I, SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_L,
     SDL_SCANCODE_H, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_U, SDL_SCANCODE_4,
     SDL_SCANCODE_8},
}};

// Everything read from and written to the settings file, with its defaults. Values are
// always within their ranges: the reader clamps, and the App keeps them there.
struct app_settings {
    int32_t scale = 3;                // window size multiple, 1-8
    bool fullscreen = false;
    int32_t shader = 3;               // 0 sharp, 1 smooth, 2 scanlines, 3 CRT, 4 curved CRT
    bool integer_scale = true;
    float scanline_strength = 0.6f;   // 0-1
    int32_t aspect = 0;               // 0 4:3, 1 16:9, 2 16:10, 3 fill the window
    bool opengl = true;
    float volume = 0.8f;              // 0-1
    int32_t port = 7845;              // 1024-65535
    int32_t input_delay = 4;          // frames, 1-10
    int32_t language = -1;            // -1 automatic, 0 Spanish, 1 English
    std::string last_host;
    dip_settings dips;
    key_binding_table keys = default_key_bindings;
    // The words the file gave on/off settings in other than 0 and 1 ("yes", "off"), by key:
    // written back as they were while the value they stand for is unchanged.
    std::map<std::string, std::string, std::less<>> flag_words;

    bool operator==(const app_settings&) const = default;
};

// Fills `settings` from the file; returns false (leaving `settings` untouched) when the
// file cannot be read, with the reason in `status` when given. Only a regular file of at most
// 16 MiB is read: a folder, a FIFO or a device in its place never blocks or floods the
// program. Bad values are clamped, unknown keys ignored.
bool read_settings(const std::string& path, app_settings& settings, user_file_status* status = nullptr);

// The settings file's text applied to `settings` (what read_settings does once it has the text).
void parse_settings(const std::string& text, app_settings& settings);

// Writes the whole file anew, atomically; false, with the old file as it was, on failure.
bool write_settings(const std::string& path, const app_settings& settings);
