// The texts shown when a game's ROM set is incomplete: which archive to copy into roms/.
#pragma once

enum class help_message {
    dunkora,          // H1
    dunkorate,        // H2
    dunkorate_sound,  // H3: program and graphics found, no sound ROMs
    dunkorase,        // H4
    skyloft,          // H5
    maxloft,          // H6
    skyloft_data,     // H7: a program version found, image or sound ROMs missing
    unknown_game,     // H8
};

// The message in the current interface language.
const char* help_text(help_message id);
