// Process entry. There is no command line: arguments are ignored.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "app/app.h"

int main() {
    SDL_SetMainReady();
    return run_application();
}
