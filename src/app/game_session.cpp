// Starting and leaving a game: the ROM store loads the images and the board is built from
// them, the NVRAM file carries the game's battery-backed memory between runs.
#include <fstream>
#include <iterator>
#include <optional>

#include "app/app.h"
#include "app/atomic_file.h"
#include "app/paths.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"
#include "roms/rom_store.h"

namespace {

// The whole file, or nothing when it cannot be read completely.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    out = std::move(bytes);
    return true;
}

}  // namespace

std::string App::nvram_path(int32_t game) const {
    return join_path(join_path(base_dir, "saves"), std::string(game_catalogue()[game].short_name) + ".nv");
}

void App::scan_games() {
    game_available.clear();
    game_status.clear();
    for (size_t i = 0; i < game_catalogue().size(); ++i) {
        std::string status;
        bool ok = roms && roms->check_game(int32_t(i), status);
        game_available.push_back(ok);
        game_status.push_back(status);
    }
}

bool App::start_game(int32_t index, bool remote_setup) {
    const game_info& game = game_catalogue()[index];
    set_title(std::string(in_language("Dunkora Recomp - loading ", "Dunkora Recomp - cargando ")) + game.title +
              "...");

    std::string error;
    machine.reset();
    std::optional<board_images> images = roms ? roms->load_images(index, error) : std::nullopt;
    machine = images ? build_board(std::move(*images), error) : nullptr;
    if (!machine) {
        notify("Error: " + error, 5000);
        set_title("Dunkora Recomp");
        return false;
    }

    if (!remote_setup) {
        std::vector<uint8_t> nvram;
        if (read_whole_file(nvram_path(index), nvram)) machine->load_nvram(nvram);
        machine->set_dips(settings.dips);
    }
    machine->reset();

    paused = false;
    test_switch = false;
    rewind.clear();
    machine_frames = 0;
    current_game = index;
    mode = AppMode::Running;
    set_title(std::string("Dunkora Recomp - ") + game.title +
              (online ? in_language("   [ONLINE]", "   [EN RED]")
                      : in_language("   [Esc: menu  F1: help]", "   [Esc: menu  F1: ayuda]")));
    if (audio_device) SDL_ClearQueuedAudio(audio_device);
    if (!online) notify(in_language("Press F1 to see the controls", "Pulsa F1 para ver los controles"), 3000);
    return true;
}

void App::leave_game() {
    if (online && session.joined_as_client()) {
        // A client's memory came from the host, also once its session has closed: nothing to keep.
        machine.reset();
    } else if (machine) {
        if (current_game >= 0) {
            std::vector<uint8_t> nvram = machine->save_nvram();
            // Written beside the old file and renamed over it, so a failed write never
            // destroys the previous save. A failure is otherwise silent.
            write_file_atomically(nvram_path(current_game), nvram.data(), nvram.size());
        }
        machine.reset();
    }
    current_game = -1;
    rewind.clear();

    if (online) {
        std::string message = session.closing_message();
        session.close_session();
        online = false;
        if (!message.empty()) notify(in_language("Network: ", "Red: ") + message, 6000);
    }
    mode = AppMode::MainMenu;
    if (audio_device) SDL_ClearQueuedAudio(audio_device);
    set_title("Dunkora Recomp");
}
