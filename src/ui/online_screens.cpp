// The online menu and lobby. Online play is not part of this build yet: the online menu
// says so and goes back to the main menu.
#include "app/app.h"
#include "roms/language.h"

void App::online_menu() {
    notify(in_language("Online play is not available in this version",
                       "El juego en red no esta disponible en esta version"),
           6000);
    mode = AppMode::MainMenu;
}

void App::lobby() { mode = AppMode::OnlineMenu; }
