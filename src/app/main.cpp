// Process entry: the command line, then the App.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/command_line.h"

namespace {

// SDL_GetBasePath can return null, and the current folder "." is used then. The text is copied
// into a string before SDL's buffer is freed.
std::string program_folder() {
    char* path = SDL_GetBasePath();
    const std::string folder = path ? path : ".";
    SDL_free(path);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const command_line options = parse_command_line(argc, argv);
    // Help, version and errors finish before SDL is set up, with the exit statuses the help text
    // gives: 0, or 2 for a wrong command line.
    switch (options.what) {
    case command_line::action::help:
        std::fputs(usage_text(program_folder()).c_str(), stdout);
        return 0;
    case command_line::action::version:
        std::fputs(version_text().c_str(), stdout);
        return 0;
    case command_line::action::error:
        std::fprintf(stderr, "dunkora_recomp: %s\nTry 'dunkora_recomp --help' for more information.\n",
                     options.error.c_str());
        return 2;
    case command_line::action::run:
        break;
    }
    // SDL_MAIN_HANDLED keeps SDL from replacing main, so SDL must be told here that main has
    // started.
    SDL_SetMainReady();
    return run_application(options);
}
