/*
 * Turns the process arguments into a command_line record and builds the texts printed for --help,
 * --version and ROM folder messages. parse_command_line walks the arguments once, left to right:
 * help wins over version in either order, the last of --fullscreen and --window counts, and the
 * first unknown option, second game name or unknown game ends parsing with action::error. The help
 * text lists each catalogue game with its title and ends with the folder lines from
 * roms_folder_text, which turns folders under the given base directory into absolute paths.
 */
#include "app/command_line.h"

#include <algorithm>
#include <filesystem>

#include "app/paths.h"
#include "roms/game_catalogue.h"
#include "ui/about.h"

namespace {

// Joins the short names of the catalogue with ", " between them and none before the first, so
// three games read "a, b, c".
std::string known_games() {
    std::string names;
    for (const game_info& game : game_catalogue()) names += (names.empty() ? "" : ", ") + std::string(game.short_name);
    return names;
}

// The folder under base_dir is made absolute against the current directory and lexically
// normalised, which drops "." and ".." segments, and a trailing slash is added for the messages.
std::string absolute_folder(const std::string& base_dir, const char* name) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(join_path(base_dir, name), ec);
    return path.lexically_normal().string() + "/";
}

}  // namespace

command_line parse_command_line(int argc, const char* const* argv) {
    command_line result;
    // Returning a copy of result lets each error leave the loop at once; settings parsed before
    // the error stay in the record, but what becomes error.
    auto fail = [&](std::string error) {
        result.what = command_line::action::error;
        result.error = std::move(error);
        return result;
    };
    // Index 0 is the program's own name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            result.what = command_line::action::help;
        } else if (arg == "--version") {
            if (result.what == command_line::action::run) result.what = command_line::action::version;
        } else if (arg == "--fullscreen" || arg == "--window") {
            result.fullscreen = arg == "--fullscreen";  // the last one given counts
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option '" + arg + "'");
        } else if (result.game >= 0) {
            return fail("only one game can be started, not '" + arg + "' too");
        } else if ((result.game = find_game(arg)) < 0) {
            return fail("unknown game '" + arg + "' (the games are " + known_games() + ")");
        }
    }
    return result;
}

std::string usage_text(const std::string& base_dir) {
    std::string text =
        "Usage: dunkora_recomp [OPTION]... [GAME]\n"
        "Plays the Dunkora and Skyloft arcade games from their ROMs. Without GAME the main menu\n"
        "opens; with the short name of a game, that game starts at once:\n";
    for (const game_info& game : game_catalogue()) {
        std::string name = game.short_name;
        // Names are padded to 11 columns so the titles line up: a 7-letter name gets 4 spaces. A
        // name of 11 or more letters keeps its full length.
        name.resize(std::max<size_t>(name.size(), 11), ' ');
        text += "  " + name + game.title + "\n";
    }
    text +=
        "\n"
        "  --fullscreen   start in full screen (this run only; F11 switches)\n"
        "  --window       start in a window (this run only)\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "\n" +
        roms_folder_text(base_dir) +
        "Exit status: 0 normally, 1 when the program fails or a save cannot be written,\n"
        "2 for a wrong command line.\n";
    return text;
}

// __DATE__ is the day this file was compiled, so the version follows the build of this file.
std::string version_text() { return "Dunkora Recomp " + version_from_build_date(__DATE__) + "\n"; }

std::string roms_folder_text(const std::string& base_dir) {
    return "ROM sets (ZIP archives or loose ROM files) are looked for in " + absolute_folder(base_dir, "roms") +
           "\nand already arranged images in " + absolute_folder(base_dir, "data") + "<short name>/\n";
}
