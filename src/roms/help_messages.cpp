/*
 * Maps each help message to its text in the current interface language. in_language receives the
 * English text first and the Spanish text second, and picks one of them.
 */
#include "roms/help_messages.h"

#include "roms/language.h"

// Each named message returns from its own case. unknown_game breaks out of the switch, as does any
// value outside the enum, and both fall through to the "unknown game" text.
const char* help_text(help_message id) {
    switch (id) {
    case help_message::dunkora:
        return in_language("Copy the MAME romset dunkora.zip to the roms/ folder",
                           "Copia el romset MAME dunkora.zip en la carpeta roms/");
    case help_message::dunkorate:
        return in_language(
            "Copy dunkorate.zip (MAME) or the ZIP of the dunkora-tournament-edition repository to roms/",
            "Copia dunkorate.zip (MAME) o el ZIP del repositorio dunkora-tournament-edition en roms/");
    case help_message::dunkorate_sound:
        return in_language("Sound ROMs missing: copy dunkorate.zip (MAME) to roms/",
                           "Faltan las ROMs de sonido: copia dunkorate.zip (MAME) en roms/");
    case help_message::dunkorase:
        return in_language(
            "Copy the ZIP of the dunkora-tournament-edition-SE repository (Quillon) to roms/",
            "Copia el ZIP del repositorio dunkora-tournament-edition-SE (Quillon) en roms/");
    case help_message::skyloft:
        return in_language("Copy the MAME romset skyloft.zip to roms/",
                           "Copia el romset MAME skyloft.zip en roms/");
    case help_message::maxloft:
        return in_language(
            "Copy the ZIP of the skyloft repository (ROMS/7M_13M) or maxloft.zip (MAME) to roms/",
            "Copia el ZIP del repositorio skyloft (ROMS/7M_13M) o maxloft.zip (MAME) en roms/");
    // This message is shared by both board B games, skyloft and maxloft, as their partial message
    // when images or sound are missing.
    case help_message::skyloft_data:
        return in_language("Graphics/sound missing: copy skyloft.zip (MAME) to roms/",
                           "Faltan graficos/sonido: copia skyloft.zip (MAME) en roms/");
    case help_message::unknown_game:
        break;
    }
    return in_language("unknown game", "juego desconocido");
}
