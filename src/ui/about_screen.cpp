// The about screen: name, version from the build date, description and credits.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "roms/language.h"
#include "ui/about.h"
#include "ui/canvas.h"
#include "ui/menu_chrome.h"
#include "ui/text.h"

// Reads a date of the form "Mmm dd yyyy": the first three letters pick the month, and the day and
// year sit at offsets 4 and 7.
std::string version_from_build_date(const char* date) {
    // Twelve three-letter names run together, so a name found at offset k is month k / 3 + 1:
    // "Nov" sits at 30, giving 11.
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Copies exactly three bytes, so `date` must hold at least three characters.
    const char* found = std::strstr(months, std::string(date, 3).c_str());
    // Letters that match no name give month 0 rather than an error.
    int month = found ? int((found - months) / 3) + 1 : 0;
    // A single-digit day is padded with a space, which atoi skips.
    int day = std::atoi(date + 4);
    int year = std::atoi(date + 7);
    char text[40];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", year, month, day);
    return text;
}

namespace {

// One block of text: extra pixels above it, its colour and both translations.
struct paragraph {
    int32_t gap_before;
    uint32_t colour;
    const char* english_text;
    const char* spanish_text;
};

constexpr uint32_t body = rgb(216, 224, 255), quiet = rgb(176, 176, 176), warm = rgb(255, 192, 64);

// Drawn in this order; a gap of 4 starts a new group and 0 continues the one above.
constexpr paragraph paragraphs[] = {
    {0, rgb(255, 224, 128), "Dunkora Recomp, by the Dunkora Recomp developers.",
     "Dunkora Recomp, por los desarrolladores de Dunkora Recomp."},
    {4, body, "A recompilation of Varnell's Dunkora saga from the original source code that was made public.",
     "Recompilacion de la saga Dunkora de Varnell a partir del codigo fuente original publicado."},
    {4, rgb(128, 255, 128), "Built from source:", "Compilados desde la fuente:"},
    {0, body, " T.E. rev 4.0 (identical to the final ROM)", " T.E. rev 4.0 (identica a la ROM final)"},
    {0, body, " T.E. Special Edition rev 5.02 (identical)", " T.E. Special Edition rev 5.02 (identica)"},
    {0, body, " Maximum Skyloft 1.3 (identical to the ROM)", " Maximum Skyloft 1.3 (identica a la ROM)"},
    {4, rgb(192, 200, 224),
     "Written in C++ with SDL 2, libzip, zlib and libpng; TMS34010, MC6809E, ADSP-2105 and YM2151 "
     "emulated by this project's own cores.",
     "Escrito en C++ con SDL 2, libzip, zlib y libpng; TMS34010, MC6809E, ADSP-2105 e YM2151 "
     "emulados por nucleos propios del proyecto."},
    {4, quiet, "Game data comes from your own ROM sets or the games' published source repositories.",
     "Los datos de los juegos vienen de tus propios romsets o de los repositorios de fuentes publicados."},
    {0, quiet, "See the README for the project's home.", "Consulta el README para la web del proyecto."},
    {4, warm, "Enjoying it? Support the people who keep these games alive.",
     "Te gusta? Apoya a quienes mantienen vivos estos juegos."},
    {0, warm, "Details in the README.", "Detalles en el README."},
    {4, quiet,
     "The games belong to their rights holders. This is a non-profit fan project.",
     "Los juegos pertenecen a sus titulares. Este es un proyecto de aficionados sin animo de lucro."},
};

}  // namespace

// One frame: back or confirm returns to the main menu before anything is drawn; otherwise the
// screen is redrawn in full.
void App::about_screen() {
    if (actions.back || actions.confirm) {
        mode = AppMode::MainMenu;
        return;
    }
    Canvas canvas(400, 300);
    const int32_t W = canvas.width(), H = canvas.height();
    draw_menu_background(canvas, background_ticks());
    draw_text(canvas, centred_x(canvas, "DUNKORA RECOMP", 2), 8, "DUNKORA RECOMP", rgb(255, 128, 32), 2, true);
    // A build_date set on the App wins; otherwise the date this file was compiled is used.
    std::string version = "Version " + version_from_build_date(build_date ? build_date : __DATE__);
    // Scale-1 glyphs are 8 pixels wide, so moving 4 pixels per byte left of the middle centres the
    // line.
    draw_text(canvas, W / 2 - 4 * int32_t(version.size()), 26, version, rgb(255, 255, 255), 1, true);

    int32_t y = 40;
    // Each block starts where draw_wrapped left the previous one, plus its own gap, so longer
    // translations push later blocks down.
    for (const paragraph& p : paragraphs)
        y = draw_wrapped(canvas, 12, y + p.gap_before, in_language(p.english_text, p.spanish_text), p.colour, 10, false);

    std::string footer = in_language("Enter / Esc: back", "Enter / Esc: volver");
    draw_text(canvas, W / 2 - 4 * int32_t(footer.size()), H - 11, footer, quiet, 1, true);
    present_frame(canvas.data(), W, H, false);
    SDL_Delay(16);
}
