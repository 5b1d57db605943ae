// The texts shown when a game's ROM set is incomplete: which archive to copy into roms/.
#pragma once

enum class help_message {
    dunkora,          // the MAME set
    dunkorate,        // the MAME set or the source repository's archive
    dunkorate_sound,  // program and graphics found, no sound ROMs
    dunkorase,        // the SE source repository's archive
    skyloft,          // the MAME set
    maxloft,          // the source repository's archive or the MAME set
    skyloft_data,     // a program version found, image or sound ROMs missing
    unknown_game,
};

// The message in the current interface language.
const char* help_text(help_message id);
