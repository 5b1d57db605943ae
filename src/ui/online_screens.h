// Drawing of the online screens: the online menu, the lobby as the host and as a client sees
// it, and the online lines of the in-game overlay. Each takes only what it shows; what the
// keys do is the App's (app/online_play.cpp), which also draws the menu background under
// them and the notice bar over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "net/net_session.h"
#include "ui/canvas.h"

// The online menu's own state between its iterations, set afresh each time the main menu
// enters it.
struct online_menu_state {
    int32_t cursor = 0;  // rows 0-4: host, join, port, delay, back
    bool addresses_taken = false;
    std::vector<std::string> local_addresses;
};

constexpr int32_t online_menu_rows = 5;

struct online_menu_picture {
    const online_menu_state& menu;
    const app_settings& settings;  // port, input delay and last host
    std::string game_title;        // the game selected in the main menu
    bool typing = false;
    const std::string& entry;      // the host text being typed
    uint32_t ticks = 0;            // SDL milliseconds: the typing cursor blinks with them
};

void draw_online_menu(Canvas& canvas, const online_menu_picture& picture);

// The host's lobby: the game, how to reach this program, and the players so far.
void draw_host_lobby(Canvas& canvas, const net_session& session, const std::string& game_title,
                     const std::vector<std::string>& local_addresses, const app_settings& settings);
// A client's lobby: where it connects and how far it has got.
void draw_client_lobby(Canvas& canvas, const net_session& session, const app_settings& settings, uint32_t ticks);

// The overlay's online lines over a game frame: the network badge, the desync warning and,
// while the controls of the current frame are late, the waiting message.
void draw_online_status(Canvas& canvas, const net_session& session);
