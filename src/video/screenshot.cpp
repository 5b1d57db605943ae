// Screenshots: the picture at its own resolution, before scaling and without the overlay,
// saved as a PNG file in the screenshots folder.
#include <sys/stat.h>

#include <ctime>

#include "app/app.h"
#include "app/atomic_file.h"
#include "app/paths.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"
#include "video/png_encode.h"

namespace {

// Counts only a regular file as taken, so a directory or other entry with a candidate's name does
// not push the name on.
bool regular_file_exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void App::take_screenshot(const uint32_t* pixels, int32_t width, int32_t height) {
    // Cleared before anything can fail, so each request gets one attempt, even when encoding or
    // writing fails.
    screenshot_requested = false;
    std::vector<uint8_t> png = encode_png_rgb(pixels, width, height);
    if (png.empty()) {
        notify(in_language("Could not create the screenshot", "No se pudo crear la captura"), 3000);
        return;
    }

    char stamp[32] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp is 15 characters, well within the buffer, and sorts in time order.
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    // A current_game below zero means no game is running, so the file is named after the menu.
    std::string prefix = current_game >= 0 ? game_catalogue()[current_game].short_name : "menu";
    std::string base = prefix + "_" + stamp;

    std::string folder = join_path(user_dir, "screenshots");
    std::string name = base + ".png";
    // Tries base.png, then base_1.png up to base_99.png; when all of those exist the loop ends on
    // base_99.png and that file is overwritten.
    for (int n = 1; n <= 99 && regular_file_exists(join_path(folder, name)); ++n)
        name = base + "_" + std::to_string(n) + ".png";

    std::string path = join_path(folder, name);
    // Success names the file relative to the user folder; failure shows the full path.
    if (write_file_atomically(path, png.data(), png.size()))
        notify(std::string(in_language("Screenshot saved: screenshots/", "Captura guardada: screenshots/")) + name, 3000);
    else
        notify(std::string(in_language("Could not save ", "No se pudo guardar ")) + path, 3000);
}
