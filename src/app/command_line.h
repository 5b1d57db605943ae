// The command line, in the usual Linux form: options, and the short name of a game to start
// at once ("dunkora_recomp dunkora").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct command_line {
    enum class action { run, help, version, error };
    action what = action::run;
    std::optional<bool> fullscreen;  // --fullscreen / --window: this run only
    int32_t game = -1;               // catalogue index of the game to start, -1 for the menu
    std::string error;               // what was wrong, for action::error
};

command_line parse_command_line(int argc, const char* const* argv);

// The --help text; `base_dir` is the program's folder, where ROMs and data folders are looked for.
std::string usage_text(const std::string& base_dir);
// The --version text: the program's name and its version (the build date).
std::string version_text();
// The folders a user puts ROMs and arranged images in, as absolute paths for messages.
std::string roms_folder_text(const std::string& base_dir);
