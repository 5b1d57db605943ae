// Starting and leaving a game: the ROM store loads the images and the board is built from
// them, the NVRAM file carries the game's battery-backed memory between runs.
#include <cstdio>
#include <optional>

#include "app/app.h"
#include "app/atomic_file.h"
#include "app/paths.h"
#include "app/user_file.h"
#include "roms/game_catalogue.h"
#include "roms/language.h"
#include "roms/rom_store.h"

namespace {
// Far beyond any board's CMOS: a larger file is not one of ours.
constexpr size_t max_nvram_bytes = size_t(1) << 20;

std::string save_file_in(const std::string& folder, int32_t game) {
    return join_path(join_path(folder, "saves"), std::string(game_catalogue()[game].short_name) + ".nv");
}
}  // namespace

// Written beside the old file and renamed over it, so a failed write never destroys the previous
// save; and the previous save, when it differs, is kept as <name>.bak first, so one bad run
// (a game that cleared its memory, a crash that left it garbled) never costs the last good one.
void App::save_game_memory(const std::string& path, const std::vector<uint8_t>& nvram) {
    std::vector<uint8_t> previous;
    if (read_user_file(path, max_nvram_bytes, previous) == user_file_status::ok && previous != nvram &&
        !write_file_atomically(path + ".bak", previous.data(), previous.size()))
        std::fprintf(stderr, "dunkora_recomp: could not keep %s.bak\n", path.c_str());
    if (write_file_atomically(path, nvram.data(), nvram.size())) return;
    save_failed = true;
    report_file_problem("could not save the game's memory to " + path,
                        "no se pudo guardar la memoria del juego en " + path);
}

std::string App::nvram_path(int32_t game) const {
    return save_file_in(user_dir, game);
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

    // An online client's board is set up and reset by the lobby once the host's memory and
    // switches are in: reset twice, it would arm its timers in another order than the host's.
    if (!remote_setup) {
        std::vector<uint8_t> nvram;
        std::string path = nvram_path(index);
        user_file_status status = read_user_file(path, max_nvram_bytes, nvram);
        // Saves moved to the XDG folder: the one beside the program is the latest until then.
        const std::string beside = save_file_in(base_dir, index);
        if (status == user_file_status::missing && beside != path)
            status = read_user_file(path = beside, max_nvram_bytes, nvram);
        if (status == user_file_status::ok)
            machine->load_nvram(nvram);
        else if (status != user_file_status::missing)
            report_file_problem("cannot read " + path + " (" + user_file_problem(status, true) +
                                    "): the game starts with fresh memory",
                                "no se puede leer " + path + " (" + user_file_problem(status, false) +
                                    "): el juego empieza con la memoria en blanco");
        machine->set_dips(settings.dips);
        machine->reset();
    }

    paused = false;
    test_switch = false;
    rewind.clear();
    skip = frame_skipper{};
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
            save_game_memory(nvram_path(current_game), machine->save_nvram());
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
