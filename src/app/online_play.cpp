// The way into an online game: the online menu (host, join, port, input delay) and the lobby,
// where the host starts the game and a client sets its game up from what the host sent.
#include "app/app.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"
#include "ui/canvas.h"
#include "ui/menu_chrome.h"
#include "ui/online_screens.h"

namespace {

// Six seconds for network notices, in milliseconds as the name says: twice the 3000 given to the
// notice that an online game has begun.
constexpr uint32_t network_notice_ms = 6000;

std::string network_text(const std::string& text) { return in_language("Network: ", "Red: ") + text; }

// The preset is cut to text_entry_limit, so a long saved host starts within the field's limit.
void begin_typing(App& app, const std::string& preset) {
    app.text_entry = preset.substr(0, text_entry_limit);
    app.text_entry_active = true;
    SDL_StartTextInput();
}

// Pairs with begin_typing, so that SDL stops sending text input events once the field closes.
void end_typing(App& app) {
    app.text_entry_active = false;
    SDL_StopTextInput();
}

// Uses the saved host and port; on success the lobby takes over, and on failure the session's
// reason is shown while the menu stays.
void join_last_host(App& app) {
    std::string status;
    if (app.session.join_session(app.settings.last_host, uint16_t(app.settings.port), status))
        app.mode = AppMode::Lobby;
    else
        app.notify(network_text(status), network_notice_ms);
}

// The host may start alone; its clients are then sent the game's setup and memory.
void start_online_as_host(App& app) {
    // Set before start_game and cleared again if it fails, so a failed start leaves neither the
    // online flag nor the session open.
    app.online = true;
    if (!app.start_game(app.menu_cursor, false)) {
        app.online = false;
        app.session.close_session();
        app.mode = AppMode::OnlineMenu;
        return;
    }
    // The client compares this ROM hash with its own, then loads the NVRAM and dip switches sent
    // here before resetting its board.
    app.session.start_game_as_host(game_catalogue()[size_t(app.menu_cursor)].short_name, app.machine->rom_hash(),
                                   app.settings.dips, app.machine->save_nvram(), app.settings.input_delay);
    app.notify(in_language("Online game: ", "Partida en red: ") + std::to_string(app.session.player_count()) +
                   in_language(" players", " jugadores"),
               3000);
}

// The whole game data has arrived: the same game, set up exactly as the host's, or the
// reason it cannot be, which the host is told before the session closes.
void start_online_as_client(App& app) {
    net_session& session = app.session;
    std::string failure;
    // A negative index means the host's game name is not in the catalogue.
    const int32_t game = find_game(session.game_name());
    if (game < 0) {
        failure = in_language("unknown game: ", "juego desconocido: ") + session.game_name();
    } else if (size_t(game) >= app.game_available.size() || !app.game_available[size_t(game)]) {
        failure = in_language("you don't have ", "no tienes ") + std::string(game_catalogue()[size_t(game)].title);
    } else {
        app.online = true;
        if (!app.start_game(game, true))
            failure = in_language("the game could not be loaded", "no se pudo cargar el juego");
        else if (app.machine->rom_hash() != session.rom_hash())
            failure = in_language("your ROMs are not the same as the host's", "tus ROMs no coinciden con las del anfitrion");
    }
    if (failure.empty()) {
        // The host's NVRAM and dips go in before the reset, so the board restarts from the host's
        // setup.
        app.machine->load_nvram(session.game_data());
        app.machine->set_dips(session.dips());
        app.machine->reset();
        // An empty reason goes with success.
        session.data_ready(true, "");
        return;
    }
    // The host is told the reason first, and poll gets a turn before the session closes.
    session.data_ready(false, failure);
    session.poll();
    // machine.reset() destroys the loaded board (the pointer's own reset), unlike machine->reset()
    // above, which restarts it; current_game = -1 then records that no game is loaded.
    app.machine.reset();
    app.current_game = -1;
    app.online = false;
    session.close_session(failure);
    if (app.window) SDL_SetWindowTitle(app.window, "Dunkora Recomp");
    app.notify(network_text(failure), network_notice_ms);
    app.mode = AppMode::OnlineMenu;
}

}  // namespace

void App::online_menu() {
    // The local addresses are gathered once, on first entry, and kept for the host lobby to show.
    if (!online_ui.addresses_taken) {
        online_ui.local_addresses = local_addresses();
        online_ui.addresses_taken = true;
    }
    // The game chosen in the main menu is the one offered when hosting.
    const int32_t game = menu_cursor;
    int32_t& cursor = online_ui.cursor;

    // While the host field is open, only confirm and back are handled, so the arrows cannot move
    // the cursor.
    if (text_entry_active) {
        if (actions.confirm) {
            end_typing(*this);
            settings.last_host = text_entry;
            // An empty entry is still saved as the last host, but it starts no join.
            if (!settings.last_host.empty()) join_last_host(*this);
        } else if (actions.back) {
            end_typing(*this);
        }
    } else if (actions.back) {
        mode = AppMode::MainMenu;
    } else {
        // Adding rows-1 wraps from the first row to the last without a negative modulo; with 5
        // rows, (0+4)%5 = 4.
        if (actions.up) cursor = (cursor + online_menu_rows - 1) % online_menu_rows;
        if (actions.down) cursor = (cursor + 1) % online_menu_rows;
        const int32_t step = actions.right ? 1 : actions.left ? -1 : 0;  // right wins
        if (cursor == 0 && actions.confirm) {
            // An unavailable game shows its game_status message instead of hosting, or empty text
            // when there is no status for it.
            if (size_t(game) >= game_available.size() || !game_available[size_t(game)]) {
                notify(size_t(game) < game_status.size() ? game_status[size_t(game)] : std::string(),
                       network_notice_ms);
            } else {
                std::string status;
                if (session.host_session(uint16_t(settings.port), status))
                    mode = AppMode::Lobby;
                else
                    notify(network_text(status), network_notice_ms);
            }
        } else if (cursor == 1 && actions.confirm) {
            // Confirm joins the saved host at once, or opens an empty field when none is saved;
            // left or right opens the field with the saved host to edit.
            if (settings.last_host.empty())
                begin_typing(*this, "");
            else
                join_last_host(*this);
        } else if (cursor == 1 && step) {
            begin_typing(*this, settings.last_host);
        } else if (cursor == 2) {
            // One step per press, stopping at the same bounds the settings reader clamps to.
            settings.port = std::clamp(settings.port + step, 1024, 65535);
        } else if (cursor == 3) {
            settings.input_delay = std::clamp(settings.input_delay + step, 1, 10);
        } else if (cursor == 4 && actions.confirm) {
            mode = AppMode::MainMenu;
        }
    }
    // Once the mode has changed, this menu is not drawn again.
    if (mode != AppMode::OnlineMenu) return;

    Canvas canvas(400, 300);
    draw_menu_background(canvas, background_ticks());
    const auto games = game_catalogue();
    draw_online_menu(canvas, {online_ui, settings, size_t(game) < games.size() ? games[size_t(game)].title : "",
                              text_entry_active, text_entry, background_ticks()});
    if (notice_pending()) draw_notification_bar(canvas, notice);
    present_frame(canvas.data(), canvas.width(), canvas.height(), false);
    SDL_Delay(16);
}

void App::lobby() {
    // Polling first lets a session closed by the peer be seen before any input acts on it.
    session.poll();
    if (session.role() == session_role::none) {
        notify(network_text(session.closing_message()), network_notice_ms);
        mode = AppMode::OnlineMenu;
        return;
    }
    if (actions.back) {
        session.close_session();
        mode = AppMode::OnlineMenu;
        return;
    }
    if (session.role() == session_role::host && actions.confirm) {
        start_online_as_host(*this);
        return;
    }
    // A client starts only when every chunk of game data has arrived after the start message, and
    // data_applied keeps it from starting twice.
    if (session.role() == session_role::client && session.state() == session_state::transfer &&
        session.start_received() && !session.data_applied() && session.chunks_received() == session.chunk_count()) {
        start_online_as_client(*this);
        return;
    }

    Canvas canvas(400, 300);
    draw_menu_background(canvas, background_ticks());
    const auto games = game_catalogue();
    if (session.role() == session_role::host)
        draw_host_lobby(canvas, session, size_t(menu_cursor) < games.size() ? games[size_t(menu_cursor)].title : "",
                        online_ui.local_addresses, settings);
    else
        draw_client_lobby(canvas, session, settings, background_ticks());
    if (notice_pending()) draw_notification_bar(canvas, notice);
    present_frame(canvas.data(), canvas.width(), canvas.height(), false);
    SDL_Delay(10);
}

