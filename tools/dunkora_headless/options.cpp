/*
 * Turns the runner's command line into a headless_options record, filling only the fields named
 * and keeping the defaults for the rest; headless_usage is the matching text for a caller to
 * print. Parsing walks argv once and stops at the first problem with a message in error. It
 * succeeds only if exactly one game name was given.
 */
#include "options.h"

#include <cstdlib>
#include <string_view>

const char* const headless_usage =
    "usage: dunkora_headless [--base DIR] [--frames N] [--png FILE] [--wav FILE] [--ram FILE]\n"
    "                        [--sound-ram FILE] [--nvram FILE] [--state-in FILE] [--state-out FILE]\n"
    "                        [--inputs FILE] [--hash-log FILE] [--bench] SHORTNAME\n";

// Options and the name may come in any order, and a repeated option keeps its last value.
bool parse_headless_options(int argc, char** argv, headless_options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--bench") {
            options.bench = true;
            continue;
        }
        // Points at the string an option fills; it stays null for --frames and for non-options,
        // which fall to the branches below.
        std::string* text = nullptr;
        if (arg == "--base") text = &options.base;
        else if (arg == "--png") text = &options.png;
        else if (arg == "--wav") text = &options.wav;
        else if (arg == "--ram") text = &options.ram;
        else if (arg == "--sound-ram") text = &options.sound_ram;
        else if (arg == "--nvram") text = &options.nvram;
        else if (arg == "--state-in") text = &options.state_in;
        else if (arg == "--state-out") text = &options.state_out;
        else if (arg == "--inputs") text = &options.inputs;
        else if (arg == "--hash-log") text = &options.hash_log;

        if (text || arg == "--frames") {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // The next word is taken even if it starts with "-", so "--png --bench" stores
            // "--bench" as the PNG path.
            const char* value = argv[++i];
            if (text) {
                *text = value;
                continue;
            }
            char* end = nullptr;
            const long long frames = std::strtoll(value, &end, 10);
            // strtoll may skip leading spaces and a "+", but an empty value, trailing text such as
            // "12x", or a negative count is refused.
            if (*value == '\0' || *end != '\0' || frames < 0) {
                error = std::string("bad frame count: ") + value;
                return false;
            }
            options.frames = frames;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + std::string(arg);
            return false;
        } else if (options.short_name.empty()) {
            // The first bare word names the game; an empty argument lands here too and leaves the
            // name unset.
            options.short_name = arg;
        } else {
            error = "more than one game named";
            return false;
        }
    }
    if (options.short_name.empty()) {
        error = "no game named";
        return false;
    }
    return true;
}
