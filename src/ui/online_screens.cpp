/*
 * Draws the online menu, the host and client lobbies, and the online badge and warnings over a
 * game frame, reading the session and settings only through const references. The menu's row texts
 * come from menu_row, which uses host_part for the join row, and draw_title gives every online
 * screen the same heading. The lobbies stack their lines by passing a y coordinate through
 * draw_wrapped or draw_paragraph, so each line starts below whatever the previous one took. Their
 * key hints jump to the fixed row 240. Every text is picked from an English and a Spanish version
 * with in_language.
 */
#include "ui/online_screens.h"

#include <algorithm>

#include "net/net_address.h"
#include "roms/language.h"
#include "ui/text.h"

namespace {

constexpr uint32_t title_colour = rgb(255, 128, 32), game_colour = rgb(255, 224, 128), green = rgb(128, 255, 128),
                   white = rgb(255, 255, 255), idle_row = rgb(200, 216, 255), help_grey = rgb(160, 160, 160),
                   keys_grey = rgb(176, 176, 176), dim_grey = rgb(128, 128, 128), yellow = rgb(255, 255, 64),
                   selection = rgb(255, 160, 32);

// Puts ", " in only once the result is non-empty, so an empty list gives an empty string and
// leading empty texts add nothing.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : ", ") + text;
    return all;
}

void draw_title(Canvas& canvas) {
    const char* title = in_language("ONLINE GAME", "JUEGO EN RED");
    draw_text(canvas, centred_x(canvas, title, 2), 12, title, title_colour, 2, true);
}

// Row 1's host part: what is being typed with its blinking cursor, the last host, or a hint.
std::string host_part(const online_menu_picture& p) {
    // The cursor flips every 400 ms: ticks 500 gives "_" and ticks 900 a space, which keeps the
    // text the same length either way.
    if (p.typing) return p.entry + ((p.ticks / 400) % 2 ? "_" : " ");
    if (!p.settings.last_host.empty()) return p.settings.last_host;
    return in_language("(type the IP)", "(escribe la IP)");
}

// Text of one menu row; row 4 and any row past it fall to Back.
std::string menu_row(const online_menu_picture& p, int32_t row, int32_t columns) {
    const std::string port = std::to_string(p.settings.port);
    switch (row) {
    case 0: return in_language("Host a game (host, P1)", "Crear partida (anfitrion, J1)");
    case 1: {
        const std::string prefix = in_language("Join: ", "Unirse a: ");
        std::string host = host_part(p);
        // A long text shows its end, where the typing happens.
        const size_t room = size_t(std::max<int32_t>(columns - int32_t(prefix.size()), 0));
        if (host.size() > room) host = host.substr(host.size() - room);
        return prefix + host;
    }
    case 2: return std::string(in_language("UDP port: < ", "Puerto UDP: < ")) + port + " >";
    case 3:
        return std::string(in_language("Input delay: < ", "Retardo de entrada: < ")) +
               std::to_string(p.settings.input_delay) + " frames >";
    default: return in_language("Back", "Volver");
    }
}

}  // namespace

void draw_online_menu(Canvas& canvas, const online_menu_picture& p) {
    const int32_t W = canvas.width();
    draw_title(canvas);
    draw_text(canvas, 16, 36, p.game_title, game_colour);
    // Characters that fit between the 12-pixel side margins at 8 pixels each: 47 on a 400-wide
    // canvas.
    const int32_t columns = (W - 24) / 8;
    for (int32_t row = 0; row < online_menu_rows; ++row) {
        const bool selected = row == p.menu.cursor;
        // Row r's highlight covers 52 + 20 r .. 67 + 20 r with its text 4 rows lower, so the fifth
        // row ends at 147, before the help text at 162.
        if (selected) fill_rect_blend(canvas, 12, 52 + 20 * row, W - 24, 16, selection, 90);
        draw_text(canvas, 20, 56 + 20 * row, menu_row(p, row, columns), selected ? white : idle_row, 1, true);
    }
    int32_t y = draw_wrapped(
        canvas, 12, 162,
        in_language("The host picks the game (the one selected in the menu) and must open the UDP port on the "
                    "router, or use a virtual LAN (Tailscale, ZeroTier, Radmin VPN...). Everybody needs the same "
                    "ROMs. Delay 3-4 on a LAN, 5-7 over the internet; the host decides.",
                    "El anfitrion elige el juego (el seleccionado en el menu) y debe abrir el puerto UDP en su "
                    "router, o usar una red virtual (Tailscale, ZeroTier, Radmin VPN...). Todos necesitan las "
                    "mismas ROMs. Retardo 3-4 en LAN, 5-7 por internet; lo decide el anfitrion."),
        help_grey, 10, false);
    const std::string addresses = p.menu.local_addresses.empty() ? "?" : joined(p.menu.local_addresses);
    y = draw_wrapped(canvas, 12, y + 3, in_language("Your local IP: ", "Tu IP local: ") + addresses, green, 10, false);
    // The key hint follows the mode: typing keys while a host is being entered, menu keys
    // otherwise.
    draw_wrapped(canvas, 12, y + 3,
                 p.typing ? in_language("Type the IP and press Enter (Ctrl+V pastes)",
                                        "Escribe la IP y pulsa Enter (Ctrl+V pega)")
                          : in_language("Enter: select  Left/Right: change  Esc: back",
                                        "Enter: elegir  Izq/Der: cambiar  Esc: volver"),
                 keys_grey, 10, false);
}

void draw_host_lobby(Canvas& canvas, const net_session& session, const std::string& game_title,
                     const std::vector<std::string>& local_addresses, const app_settings& settings) {
    draw_title(canvas);
    // Each lobby line is wrapped at x 16 and returns the y under it.
    auto line = [&](int32_t y, const std::string& text, uint32_t colour) {
        return draw_wrapped(canvas, 16, y, text, colour, 12, true);
    };
    int32_t y = line(40, in_language("Host: ", "Anfitrion: ") + game_title, game_colour);
    y = line(y, "IP: " + joined(local_addresses), green);
    y = line(y,
             in_language("UDP port: ", "Puerto UDP: ") + std::to_string(settings.port) +
                 in_language("   delay: ", "   retardo: ") + std::to_string(settings.input_delay),
             green);
    // A 6-pixel gap separates the player list from the connection details.
    y = line(y + 6, in_language("Players: ", "Jugadores: ") + std::to_string(session.player_count()) + " / 4", white);
    // The host's own line comes first, then one line per peer.
    y = line(y, in_language("P1  you (host)", "J1  tu (anfitrion)"), idle_row);
    // Slots count from 0, so slot 1 is shown as J2; the ready tag is added only for ready peers.
    for (const net_peer& peer : session.peers()) {
        // The letter is J in both languages.
        y = line(y,
                 "J" + std::to_string(peer.slot + 1) + "  " + format_address(peer.address) + "  " +
                     std::to_string(peer.ping) + " ms" + (peer.ready ? in_language("  ready", "  listo") : ""),
                 idle_row);
    }
    // The key lines are pinned at y 240 however long the list above became.
    y = line(240, in_language("Enter: start     Esc: cancel", "Enter: empezar     Esc: cancelar"), keys_grey);
    line(y, in_language("(you can start alone to try it)", "(puedes empezar solo para probar)"), dim_grey);
}

void draw_client_lobby(Canvas& canvas, const net_session& session, const app_settings& settings, uint32_t ticks) {
    draw_title(canvas);
    // A host text with its own port shows that port.
    std::string host = settings.last_host;
    uint16_t port = uint16_t(settings.port);
    split_host_port(host, port);
    // draw_paragraph is given y and the lines below rely on it moving y past each line it draws;
    // only the extra 6-pixel gap is added here.
    int32_t y = 40;
    draw_paragraph(canvas, y, in_language("Connecting to ", "Conectando con ") + host + ":" + std::to_string(port),
                   game_colour);
    y += 6;
    // A negative slot is treated as no answer from the host yet; the dots cycle from 0 to 3, one
    // more every 400 ms.
    if (session.my_slot() < 0) {
        draw_paragraph(canvas, y,
                       in_language("Waiting for an answer", "Esperando respuesta") + std::string((ticks / 400) % 4, '.'),
                       white);
    } else {
        draw_paragraph(canvas, y,
                       in_language("Connected as player ", "Conectado como jugador ") +
                           std::to_string(session.my_slot() + 1) + "  (" + std::to_string(session.ping()) + " ms)",
                       green);
        draw_paragraph(canvas, y, in_language("Players: ", "Jugadores: ") + std::to_string(session.player_count()),
                       white);
        // Once connected, the last line tells the transfer state apart from every other state.
        draw_paragraph(canvas, y,
                       session.state() == session_state::transfer
                           ? in_language("Receiving the game data...", "Recibiendo datos de la partida...")
                           : in_language("Waiting for the host to start...", "Esperando a que el anfitrion empiece..."),
                       white);
    }
    y = 240;
    draw_paragraph(canvas, y, in_language("You use the P1 keys / first pad", "Usas los controles de J1 / primer mando"),
                   keys_grey);
    draw_paragraph(canvas, y, in_language("Esc: cancel", "Esc: cancelar"), keys_grey);
}

void draw_online_status(Canvas& canvas, const net_session& session) {
    const int32_t W = canvas.width(), H = canvas.height();
    // The host keeps a round trip per client; the slowest one is what the game waits for.
    int32_t ping = session.ping();
    // With no peers the host shows 0; a client shows its own round trip.
    if (session.role() == session_role::host) {
        ping = 0;
        for (const net_peer& peer : session.peers()) ping = std::max(ping, peer.ping);
    }
    const std::string badge = in_language("NET P", "RED J") + std::to_string(session.my_slot() + 1) + " " +
                              std::to_string(ping) + "ms";
    // The black box spans w + 6 pixels against the right edge, with the badge 3 pixels in from
    // each side.
    const int32_t w = text_width(badge);
    fill_rect_blend(canvas, W - w - 6, 0, w + 6, 10, rgb(0, 0, 0), 140);
    draw_text(canvas, W - w - 3, 1, badge, green);

    if (session.desync()) {
        // The desync band covers rows 12 .. 23, below the 10-row badge box.
        fill_rect_blend(canvas, 0, 12, W, 12, rgb(128, 0, 0), 200);
        draw_wrapped(canvas, 4, 14,
                     in_language("DESYNC: restart the online game", "DESINCRONIZACION: reinicia la partida en red"),
                     white, 10, false);
    }
    // Only a stall time past 400 shows the message, so short waits for the network draw nothing.
    if (session.stall_time() > 400) {
        const std::string waiting = in_language("Waiting for the network...", "Esperando a la red...");
        draw_text(canvas, W / 2 - 4 * int32_t(waiting.size()), H / 2 - 4, waiting, yellow, 1, true);
    }
}
