// The in-game overlay: controls help, online status, pause caption and notice, drawn into a
// copy of the emulated frame so that they scale and filter with the game picture.
#include <string>

#include "app/app.h"
#include "roms/language.h"
#include "ui/canvas.h"
#include "ui/online_screens.h"
#include "ui/text.h"
#include "video/video_modes.h"

namespace {

// One help row: its colour, both translations and the extra pixels above it.
struct help_line {
    uint32_t colour;
    const char* english_text;
    const char* spanish_text;
    int32_t gap_before;
};

constexpr uint32_t gold = rgb(255, 208, 64), grey = rgb(176, 176, 176), white = rgb(255, 255, 255),
                   light_blue = rgb(160, 224, 255), yellow = rgb(255, 255, 64);

// The key and button names describe the default bindings.
constexpr help_line help_lines[] = {
    {gold, "CONTROLS (keyboard / pad)", "CONTROLES (teclado / mando)", 0},
    {grey, "            shoot/pass/turbo start coin", "            tiro/pase/turbo  start moneda", 2},
    {white, "P1 arrows   Z / X / C         1     5", "J1 flechas  Z / X / C         1     5", 0},
    {white, "P2 WASD     F / G / V         2     6", "J2 WASD     F / G / V         2     6", 0},
    {white, "P3 num8462  n0 / n. / nEnter 3     7", "J3 num8462  n0 / n. / nIntro 3     7", 0},
    {white, "P4 IJKL     H / ; / U         4     8", "J4 IJKL     H / ; / U         4     8", 0},
    {white, "Pad: A shoot B pass X/RB turbo Back coin", "Mando: A tiro B pase X/RB turbo Back moneda", 0},
    {light_blue, "Esc  back to menu          P  pause", "Esc  volver al menu        P  pausa", 3},
    {light_blue, "F2   TEST switch           F3 reset", "F2   interruptor TEST      F3 reset", 0},
    {light_blue, "F4   video: sharp/smooth/scanl./CRT", "F4   video: nitido/suave/scanl./CRT", 0},
    {light_blue, "F5   integer scaling       F6 scanline str.", "F5   escalado entero       F6 int. scanlines", 0},
    {light_blue, "F7   aspect: 4:3 / 16:9 / 16:10 / fill", "F7   aspecto: 4:3 / 16:9 / 16:10 / llenar", 0},
    {light_blue, "F11  fullscreen            - / +  volume", "F11  pantalla completa     - / +  volumen", 0},
    {light_blue, "F12  screenshot            9  service credit", "F12  captura de pantalla   9  credito serv.", 0},
};

// Darkens the whole frame first: black at alpha 200 leaves 55 / 255 of each channel, so white
// becomes 55.
void draw_help(Canvas& canvas, const app_settings& settings) {
    fill_rect_blend(canvas, 0, 0, canvas.width(), canvas.height(), rgb(0, 0, 0), 200);
    int32_t y = 6;
    for (const help_line& line : help_lines) {
        // The gap comes before the line; overlay_line is given y, and the following lines rely on
        // it moving y down.
        y += line.gap_before;
        overlay_line(canvas, y, in_language(line.english_text, line.spanish_text), line.colour);
    }
    // Three extra pixels set the video line apart from the key table.
    y += 3;
    std::string video = std::string("Video: ") + video_mode_name(settings.shader);
    if (settings.integer_scale) video += in_language(", integer", ", entero");
    overlay_line(canvas, y, video, grey);
    overlay_line(canvas, y, in_language("Keys can be changed in dunkora_recomp.ini",
                                        "Teclas configurables en dunkora_recomp.ini"), grey);
}

}  // namespace

// Draws into the caller's frame in place: the vector is moved into a Canvas and handed back by
// release at the end. Later parts are drawn over earlier ones: help, online status, pause caption,
// then the notice bar.
void App::draw_overlay(std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    // A frame with no width or height is returned untouched, without building a Canvas.
    if (width <= 0 || height <= 0) return;
    // The vector must hold exactly width x height words, or the constructor throws.
    Canvas canvas(width, height, std::move(pixels));
    const int32_t W = width, H = height;

    if (show_help) draw_help(canvas, settings);
    if (online) draw_online_status(canvas, session);
    if (paused) {
        std::string caption = in_language("PAUSED", "PAUSA");
        // Scale 2 makes each byte 16 pixels wide, so 8 per byte is half the caption: "PAUSED"
        // starts 48 pixels left of the middle.
        draw_text(canvas, W / 2 - 8 * int32_t(caption.size()), H / 2 - 8, caption, yellow, 2, true);
    }
    if (notice_pending()) {
        fill_rect_blend(canvas, 0, H - 14, W, 14, rgb(0, 0, 0), 170);
        // The notice is cut to W / 8 bytes, one 8-pixel glyph each: 40 bytes on a 320-wide frame.
        draw_text(canvas, 4, H - 11, std::string(notice).substr(0, size_t(W / 8)), white, 1, true);
    }
    // Hands the drawn pixels back and leaves the canvas empty.
    pixels = canvas.release();
}
