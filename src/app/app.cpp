/*
 * Runs the program's whole life: startup() initialises SDL, settles the program folder, moves
 * settings and saves to XDG folders when it cannot write there, clears leftover temporary files,
 * reads or creates the settings, picks the language, opens audio, scans the games and may start
 * one at once. main_loop() repeats loop_iteration(), which hands each iteration to the current
 * mode's screen or, in a game, steps and paces a frame. shutdown() leaves any game, closes the
 * online session, writes the settings and releases SDL. The order in startup() matters: base_dir
 * must be known before the ROM folder, the user folders and the settings path are derived from it.
 */
#include "app/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <exception>
#include <functional>

#include "app/atomic_file.h"
#include "app/command_line.h"
#include "app/paths.h"
#include "roms/language.h"
#include "roms/rom_store.h"

App::App(std::string base_dir_override) : base_dir_override_(std::move(base_dir_override)) {}

App::~App() = default;

// An explicit setting wins: 1 is English and any other value but -1 is Spanish. With -1, only a
// language of exactly "es" gives Spanish; a null language gives English.
bool choose_english(int32_t language_setting, const char* first_locale_language) {
    if (language_setting != -1) return language_setting == 1;
    return !(first_locale_language && std::strcmp(first_locale_language, "es") == 0);
}

// SDL is asked for locales only when the setting is "auto"; an empty list ends at an entry with a
// null language, which counts as English.
static bool english_from_preferred_locales(int32_t language_setting) {
    if (language_setting != -1) return choose_english(language_setting, nullptr);
    SDL_Locale* locales = SDL_GetPreferredLocales();
    const char* first = locales ? locales[0].language : nullptr;
    bool result = choose_english(language_setting, first);
    SDL_free(locales);
    return result;
}

void App::notify(const std::string& text, uint32_t duration_ms) {
    notice = text;
    notice_until = SDL_GetTicks() + duration_ms;
}

// For example, notify(text, 6000) at tick 1000 keeps the notice pending until tick 7000.
bool App::notice_pending() const { return !notice.empty() && SDL_GetTicks() < notice_until; }

void App::set_title(const std::string& title) {
    if (window) SDL_SetWindowTitle(window, title.c_str());
}

int App::run() {
    if (!startup()) return 1;
    main_loop();
    return shutdown() ? 0 : 1;
}

// A copy of the program in a folder it cannot write to (installed for all users, a read-only
// medium) keeps settings and saves in the XDG folders, and says where once.
void App::choose_user_folders() {
    // A writable program folder keeps ini_path and user_dir as startup() set them.
    if (can_write(base_dir)) return;
    const std::string config = xdg_folder("XDG_CONFIG_HOME", ".config");
    const std::string data = xdg_folder("XDG_DATA_HOME", ".local/share");
    // Without a home folder the paths stay inside the read-only folder, so later writes there
    // fail.
    if (config.empty() || data.empty()) {
        report_file_problem("cannot write to " + base_dir + " and no home folder is known: settings and saves will not be kept",
                            "no se puede escribir en " + base_dir +
                                " y no hay carpeta personal: no se guardaran ajustes ni partidas");
        return;
    }
    ini_path = join_path(config, "dunkora_recomp.ini");
    user_dir = data;
    std::printf("Dunkora Recomp: %s is read-only; settings go to %s, saves, states and screenshots to %s\n",
                base_dir.c_str(), config.c_str(), data.c_str());
    notify(english ? "Read-only program folder: saves go to " + data : "Carpeta del programa de solo lectura: las partidas van a " + data,
           6000);
}

void App::report_file_problem(const std::string& english_text, const std::string& spanish_text) {
    std::fprintf(stderr, "dunkora_recomp: %s\n", english_text.c_str());
    notify(english ? english_text : spanish_text, 6000);
}

void App::make_roms_folder() {
    const std::filesystem::path roms_folder = join_path(base_dir, "roms");
    std::error_code ec;
    // Errors are kept in `ec` and not reported; the folder's place is printed only when it did not
    // exist before, that is, on a first start.
    if (std::filesystem::exists(roms_folder, ec)) return;
    std::filesystem::create_directories(roms_folder, ec);
    std::printf("Dunkora Recomp: %s", roms_folder_text(base_dir).c_str());
    std::fflush(stdout);
}

app_settings App::settings_to_save() const {
    app_settings saved = settings;
    // The file keeps its own full-screen value unless the user changed it during the run. Example:
    // file true, command line false; switching to full screen gives true, which differs from the
    // forced value and is saved.
    if (fullscreen_this_run && settings.fullscreen == *fullscreen_this_run) saved.fullscreen = fullscreen_in_file_;
    return saved;
}

bool App::startup() {
    // Lets controllers still send events while the window is not focused.
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Dunkora Recomp", SDL_GetError(), nullptr);
        return false;
    }

    // The folder comes from the override, then SDL's base path, then the current folder.
    if (!base_dir_override_.empty()) {
        base_dir = base_dir_override_;
    } else if (char* path = SDL_GetBasePath()) {
        base_dir = path;
        SDL_free(path);
    } else {
        base_dir = ".";
    }
    // Defaults beside the program, which choose_user_folders() may move to the XDG folders.
    ini_path = join_path(base_dir, "dunkora_recomp.ini");
    user_dir = base_dir;
    make_roms_folder();
    choose_user_folders();
    // Runs before this run writes anything, so no temporary file of this process can be removed.
    for (const char* folder : {"saves", "states", "screenshots"}) remove_stale_temporaries(join_path(user_dir, folder));
    remove_stale_temporaries(std::filesystem::path(ini_path).parent_path().string());

    user_file_status settings_status = user_file_status::ok;
    if (!read_settings(ini_path, settings, &settings_status)) {
        // A missing file is seeded from the one beside the program when the path has moved, then
        // written at once.
        if (settings_status == user_file_status::missing) {
            // Settings that moved to the XDG folder start from the ones beside the program.
            const std::string beside = join_path(base_dir, "dunkora_recomp.ini");
            if (ini_path != beside) read_settings(beside, settings);
            if (!write_settings(ini_path, settings_to_save()))
                report_file_problem("could not write " + ini_path, "no se pudo escribir " + ini_path);
        } else {
            // Whatever stands under the name is left alone; the defaults serve this run.
            report_file_problem("cannot read " + ini_path + " (" + user_file_problem(settings_status, true) +
                                    "): using the default settings",
                                "no se puede leer " + ini_path + " (" + user_file_problem(settings_status, false) +
                                    "): se usan los ajustes por defecto");
        }
    }
    english = english_from_preferred_locales(settings.language);
    // The command line's choice replaces the setting for this run; the file's value is kept for
    // settings_to_save().
    if (fullscreen_this_run) {
        fullscreen_in_file_ = settings.fullscreen;
        settings.fullscreen = *fullscreen_this_run;
    }
    // Only a value starting with '1' turns this on, and nothing here turns it off.
    if (const char* software = std::getenv("DUNKORA_SOFTWARE_OPENGL")) allow_software_opengl |= software[0] == '1';

    roms = std::make_unique<rom_store>(base_dir);

    init_video();
    SDL_StopTextInput();

    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32LSB;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Mono 48 kHz float; when no device opens, audio_device stays 0 and the program runs silent.
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_device != 0) SDL_PauseAudioDevice(audio_device, 0);

    scan_games();
    // The cursor goes to the first available game, or stays at 0 when none is.
    for (size_t i = 0; i < game_available.size(); ++i) {
        if (game_available[i]) {
            menu_cursor = int32_t(i);
            break;
        }
    }

    // The command-line game is started even when it was not found; a failure leaves the menu
    // showing why.
    if (game_to_start >= 0) {
        menu_cursor = game_to_start;
        start_game(game_to_start, false);  // on failure the menu shows why
    }

    // The frame schedule starts from the end of start-up.
    pacer.restart(clock_ns());
    return true;
}

void App::main_loop() {
    while (loop_iteration()) {
    }
}

bool App::shutdown() {
    // The game is left before the session closes; an earlier failed save already makes the result
    // false.
    if (mode == AppMode::Running) leave_game();
    session.close_session();
    bool saved = !save_failed;
    if (!write_settings(ini_path, settings_to_save())) {
        std::fprintf(stderr, "dunkora_recomp: could not write %s: the settings of this run are lost\n", ini_path.c_str());
        saved = false;
    }

    for (SDL_GameController* controller : controllers) SDL_GameControllerClose(controller);
    controllers.clear();
    if (audio_device != 0) SDL_CloseAudioDevice(audio_device);
    audio_device = 0;
    shutdown_video();
    SDL_Quit();
    return saved;
}

bool App::loop_iteration() {
    // Checked again after polling, since an event of this iteration may ask to quit.
    if (quit) return false;
    poll_events();
    if (quit) return false;

    switch (mode) {
    case AppMode::MainMenu: main_menu(); break;
    case AppMode::OnlineMenu: online_menu(); break;
    case AppMode::Lobby: lobby(); break;
    case AppMode::About: about_screen(); break;
    default: {
        bool ran = step_frame();
        // A frame can end the game; the menu then takes over without pacing.
        if (mode != AppMode::Running) return true;
        if (online && !ran) {
            sleep_for_ns(1'000'000);  // the peers' inputs have not arrived yet
            return true;
        }
        if (fast_forward_held && !online) {
            pacer.restart(clock_ns());  // as fast as the host allows; normal pace after
            return true;
        }
        // Behind when more frames are ready than the input delay plus one: delay 2 with 4 ready is
        // behind. Without a machine the pacer gets a rate of 0.
        bool behind = online && session.frames_ready() > session.input_delay() + 1;
        sleep_for_ns(pacer.next_frame(machine ? machine->frame_rate() : 0.0, clock_ns(), behind));
        return true;
    }
    }
    // The screens sleep by themselves; the game's schedule starts afresh when one begins.
    pacer.restart(clock_ns());
    return true;
}

int run_guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Dunkora Recomp", error.what(), nullptr);
    } catch (...) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Dunkora Recomp", "Unknown error", nullptr);
    }
    return 1;
}

int run_application(const command_line& options) {
    // The App lives inside the guard, so it is destroyed while an exception unwinds, before the
    // message box appears.
    return run_guarded([&] {
        App app;
        app.fullscreen_this_run = options.fullscreen;
        app.game_to_start = options.game;
        return app.run();
    });
}
