// The main menu: the five games with their availability, the language row and the about row.
#include <string>

#include "app/app.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"
#include "ui/canvas.h"
#include "ui/menu_chrome.h"
#include "ui/text.h"

namespace {

constexpr uint32_t selection_colour = rgb(255, 160, 32);
constexpr uint8_t selection_alpha = 90;

}  // namespace

// One frame of the main menu: rows 0 .. n - 1 are the games, n is the language row and n + 1 the
// about row. Input is handled first, and a call that leaves the screen returns before anything is
// drawn.
void App::main_menu() {
    const auto games = game_catalogue();
    const int32_t n = int32_t(games.size());
    const int32_t rows = n + 2;
    // Games beyond the end of game_available count as unavailable.
    auto available_game = [&](int32_t i) { return size_t(i) < game_available.size() && game_available[size_t(i)]; };

    // The cursor wraps: with five games there are 7 rows, and up from row 0 lands on row 6.
    if (actions.up) menu_cursor = (menu_cursor + rows - 1) % rows;
    if (actions.down) menu_cursor = (menu_cursor + 1) % rows;
    if (actions.back) {
        quit = true;
        return;
    }
    // Only from a game row, and menu_cursor stays on that game.
    if (actions.alternate && menu_cursor < n) {
        online_ui = online_menu_state{};  // cursor on the first row, addresses taken afresh
        mode = AppMode::OnlineMenu;
        return;
    }
    // Confirm, left and right all toggle the language; the games are rescanned and the settings
    // written at once, and this frame is already drawn in the new language.
    if (menu_cursor == n && (actions.confirm || actions.left || actions.right)) {
        english = !english;
        settings.language = english ? 1 : 0;
        scan_games();
        write_settings(ini_path, settings_to_save());
    }
    if (menu_cursor == n + 1 && actions.confirm) {
        mode = AppMode::About;
        return;
    }
    if (menu_cursor < n && actions.confirm) {
        // An unavailable game shows its status text as a notice, or an empty one when game_status
        // has no entry for it.
        if (!available_game(menu_cursor)) {
            notify(size_t(menu_cursor) < game_status.size() ? game_status[size_t(menu_cursor)] : std::string(), 6000);
        } else if (start_game(menu_cursor, false)) {
            return;
        }
    }

    Canvas canvas(400, 300);
    const int32_t W = canvas.width(), H = canvas.height();
    draw_menu_background(canvas, background_ticks());
    draw_text(canvas, centred_x(canvas, "DUNKORA", 4), 8, "DUNKORA", rgb(255, 128, 32), 4, true);
    draw_text(canvas, centred_x(canvas, "RECOMP", 2), 42, "RECOMP", rgb(255, 255, 255), 2, true);
    const char* choose = in_language("Choose a game", "Elige un juego");
    draw_text(canvas, centred_x(canvas, choose), 61, choose, rgb(192, 192, 192), 1, true);

    for (int32_t i = 0; i < n; ++i) {
        const game_info& game = games[size_t(i)];
        const bool available = available_game(i);
        const bool selected = i == menu_cursor;
        // Row i is centred on b = 84 + 25 i: its highlight covers b - 11 .. b + 12, the title sits
        // at b - 8 and the description at b + 2; row 0 gives 73 .. 96.
        const int32_t b = 84 + 25 * i;
        if (selected) fill_rect_blend(canvas, 12, b - 11, W - 24, 24, selection_colour, selection_alpha);
        uint32_t title_colour = !available ? rgb(112, 112, 112) : selected ? rgb(255, 255, 255) : rgb(255, 224, 128);
        draw_text(canvas, 20, b - 8, game.title, title_colour, 1, true);

        std::string board = game.board_name;
        // Right-aligned 20 pixels from the edge at 8 pixels per byte, and 30 further left when the
        // SRC tag at W - 44 is drawn: a 6-byte name starts at 332, or 302.
        int32_t board_x = W - 20 - 8 * int32_t(board.size()) - (game.source_build ? 30 : 0);
        draw_text(canvas, board_x, b - 8, board, available ? rgb(192, 160, 255) : rgb(96, 96, 96));
        if (game.source_build) draw_text(canvas, W - 44, b - 8, "SRC", rgb(96, 255, 96), 1, true);

        std::string description = english ? game.description_english : game.description_spanish;
        draw_text(canvas, 20, b + 2, description.substr(0, 46), available ? rgb(160, 200, 255) : rgb(96, 96, 96));
    }

    const int32_t c = 25 * n;
    const uint32_t idle_row = rgb(200, 216, 255), white = rgb(255, 255, 255);
    const bool language_selected = menu_cursor == n;
    // Offsets from c = 25 n: the last game's highlight ends at c + 71, so the language row at c +
    // 75 and the about row 14 below it leave a small gap.
    if (language_selected) fill_rect_blend(canvas, 12, c + 75, W - 24, 14, selection_colour, selection_alpha);
    std::string language_text = std::string("Idioma / Language: ") + (english ? "English" : "Castellano");
    draw_text(canvas, 20, c + 78, language_text, language_selected ? white : idle_row, 1, true);
    if (language_selected) draw_text(canvas, W - 36, c + 78, "< >", white, 1, true);

    const bool about_selected = menu_cursor == n + 1;
    if (about_selected) fill_rect_blend(canvas, 12, c + 89, W - 24, 14, selection_colour, selection_alpha);
    draw_text(canvas, 20, c + 92, in_language("About Dunkora Recomp", "Acerca de Dunkora Recomp"),
              about_selected ? white : idle_row, 1, true);

    const uint32_t footer = rgb(176, 176, 176);
    draw_text(canvas, 8, H - 21, in_language("Enter/A: play   N/Y: online game", "Enter/A: jugar   N/Y: juego en red"),
              footer, 1, true);
    draw_text(canvas, 8, H - 11,
              in_language("Esc: quit  F4: video  F11: fullscreen", "Esc: salir  F4: video  F11: pant. completa"),
              footer, 1, true);
    if (notice_pending()) draw_notification_bar(canvas, notice);

    present_frame(canvas.data(), W, H, false);
    SDL_Delay(16);
}
