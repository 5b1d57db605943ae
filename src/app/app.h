// The application: owns the window, the audio device, the settings, the ROM store, the
// online session and, while a game runs, the board; runs the main loop and its modes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_skip.h"
#include "app/pacing.h"
#include "app/paths.h"
#include "app/settings.h"
#include "boards/arcade_machine.h"
#include "boards/board_factory.h"
#include "boards/rewind_ring.h"
#include "net/net_session.h"
#include "ui/online_screens.h"
#include "video/gl_presenter.h"
#include "video/window_fit.h"

class rom_store;

enum class AppMode : int32_t { MainMenu = 0, OnlineMenu = 1, Lobby = 2, Running = 3, About = 4 };

// One-shot actions of one main-loop iteration, set by the event pump and read by the screens.
struct MenuActions {
    bool up = false, down = false, left = false, right = false;
    bool confirm = false, back = false, alternate = false;
};

// The renderer presenter's state (the SDL 2D back end).
struct RendererPresenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t texture_width = 0;
    int32_t texture_height = 0;
    bool texture_linear = false;
};

constexpr size_t text_entry_limit = 60;

class App {
public:
    // The program's folder is SDL's base path; tests and tools may name another one.
    explicit App(std::string base_dir_override = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up, main loop, shut-down. Returns the exit status.
    int run();
    // The three phases of run(): start-up is false when SDL cannot be initialised; shut-down is
    // false when a save or the settings could not be written (the exit status then says so).
    bool startup();
    void main_loop();
    bool shutdown();

    // Main-loop pieces, public so that tests can drive them one at a time.
    void poll_events();
    bool step_frame();
    bool start_game(int32_t index, bool remote_setup);
    void leave_game();
    void notify(const std::string& text, uint32_t duration_ms);
    // A file that could not be read or written: a notice in the current language and a line on
    // standard error, never silence.
    void report_file_problem(const std::string& english_text, const std::string& spanish_text);
    void choose_user_folders();
    // The ROM folder is made on the first start, and the folders ROMs are looked for in are
    // printed, so that a new user knows where to put them.
    void make_roms_folder();
    void scan_games();
    // One iteration of the main loop: false once the loop should end.
    bool loop_iteration();

    // Screens: each draws and presents one picture per call.
    void main_menu();
    void about_screen();
    void online_menu();
    void lobby();

    // The in-game overlay, drawn on a copy of the frame.
    void draw_overlay(std::vector<uint32_t>& pixels, int32_t width, int32_t height);
    // Saves the picture as a PNG file in the screenshots folder and clears the request.
    void take_screenshot(const uint32_t* pixels, int32_t width, int32_t height);

    // Presenter.
    void init_video();
    // Full screen on or off, the mouse pointer hidden while it is on.
    void set_fullscreen(bool on);
    void present_frame(const uint32_t* pixels, int32_t width, int32_t height, bool in_game);
    void shutdown_video();

    std::string nvram_path(int32_t game) const;
    void save_game_memory(const std::string& path, const std::vector<uint8_t>& nvram);
    // Save states (machine_state_keys.cpp): one slot per game, states/<short name>.state.
    std::string state_path(int32_t game) const;
    void save_state();
    void load_state();
    bool notice_pending() const;

    // Paths. ROMs and data folders are looked for in `base_dir`; the settings file is `ini_path`
    // and saves, states and screenshots go under `user_dir`: the program's own folder, or the
    // XDG folders when it cannot write there.
    std::string base_dir = ".";
    std::string ini_path = "./dunkora_recomp.ini";
    std::string user_dir = ".";

    app_settings settings;
    // The settings as the file should keep them: what the command line set for this run only
    // is left out.
    app_settings settings_to_save() const;

    // From the command line: full screen or a window for this run, and a game to start at once.
    std::optional<bool> fullscreen_this_run;
    int32_t game_to_start = -1;

    // Video.
    SDL_Window* window = nullptr;
    int32_t window_scale = 0;  // the scale the window opened at: `scale`, or less where that does not fit
    RendererPresenter presenter;
    GlPresenter gl;

    // Audio.
    SDL_AudioDeviceID audio_device = 0;
    std::vector<float> samples;
    std::vector<uint32_t> frame_copy;  // the presented copy of the game's frame

    std::vector<SDL_GameController*> controllers;

    std::unique_ptr<rom_store> roms;
    std::unique_ptr<arcade_machine> machine;
    // Builds a game's machine from its loaded images (tests put a stand-in board here).
    std::function<std::unique_ptr<arcade_machine>(board_images&&, std::string&)> build_board = build_machine;

    AppMode mode = AppMode::MainMenu;
    int32_t current_game = -1;
    int32_t menu_cursor = 0;

    bool quit = false;
    bool paused = false;
    bool show_help = false;
    bool test_switch = false;
    bool screenshot_requested = false;

    std::string notice;
    uint32_t notice_until = 0;

    std::vector<bool> game_available;
    std::vector<std::string> game_status;

    MenuActions actions;

    bool text_entry_active = false;
    std::string text_entry;

    net_session session;
    bool online = false;
    online_menu_state online_ui;  // the online menu's cursor and this machine's addresses

    frame_pacer pacer;
    frame_skipper skip;  // leaves pictures out when presenting is slower than the board's frames

    // Held keys of the running game: Tab runs it as fast as the host allows, without sound;
    // Backspace steps it back through `rewind`, the states of its recent frames.
    bool fast_forward_held = false;
    bool rewind_held = false;
    rewind_ring rewind;
    uint64_t machine_frames = 0;  // frames the running game has run (saved with its states)
    bool save_failed = false;     // a game's memory could not be written this run

    // Hooks for tests and tools. `frame_observer`, when set, sees every picture handed to
    // present_frame (pixels, width, height, in-game flag) before it is drawn or saved.
    std::function<void(const uint32_t*, int32_t, int32_t, bool)> frame_observer;
    // The millisecond clock that moves the menu screens' stripes; a fixed clock makes their
    // pictures reproducible.
    uint32_t (*background_ticks)() = SDL_GetTicks;
    // The compiler's date text ("Nov  7 2026") the about screen's version comes from; null
    // means the date this program was built.
    const char* build_date = nullptr;
    // Whether the program may write beside itself (tests stand in a read-only folder with it).
    bool (*can_write)(const std::string& folder) = folder_writable;
    // The monotonic clock the game is paced and its presentation timed by, and the sleep of
    // the pacing (tests run the loop on a clock of their own).
    int64_t (*clock_ns)() = monotonic_ns;
    void (*sleep_for_ns)(int64_t) = sleep_ns;
    // The bytes waiting in the audio device's queue (tests model a device on their clock).
    Uint32 (*queued_audio_bytes)(SDL_AudioDeviceID) = SDL_GetQueuedAudioSize;
    // The usable area of a display (tests stand in a small one).
    int (*usable_bounds)(int display, SDL_Rect* area) = SDL_GetDisplayUsableBounds;
    // OpenGL shaders even on a software OpenGL driver, where they are slow (set from the
    // environment variable DUNKORA_SOFTWARE_OPENGL=1).
    bool allow_software_opengl = false;

private:
    std::string base_dir_override_;
    bool fullscreen_in_file_ = false;
    bool usable_known_ = false;  // the display's usable area, as the window was opened in it
    screen_area usable_;

    void handle_key(const SDL_KeyboardEvent& key);
    void handle_text_entry_key(const SDL_KeyboardEvent& key);
    void handle_held_key(const SDL_KeyboardEvent& key, bool down);
    void run_offline_frames();
    SDL_Window* open_window(Uint32 flags);
    void show_window();
    uint64_t picture_setup() const;
    void keep_sound_ahead_of_slow_picture(int64_t period_ns);
    void set_title(const std::string& title);
    void queue_audio();
};

// Process entry: runs the App. An exception escaping `body` (the App is destroyed on the
// way out) is shown in the error message box and gives exit status 1.
int run_guarded(const std::function<int()>& body);
struct command_line;
int run_application(const command_line& options);

// The interface language at start-up: the `language` setting, or with "auto" (-1) English
// unless the first preferred locale's language is Spanish ("es"; the country is ignored).
// `first_locale_language` is null when the system gives no locale information.
bool choose_english(int32_t language_setting, const char* first_locale_language);
