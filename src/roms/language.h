// The process-wide interface language. Every user-visible text exists in Spanish and
// English; this flag picks one (set: English, clear: Spanish). The application sets it at
// start-up from the settings or the system's preferred locale and when the user switches.
#pragma once

extern bool english;

// Picks the text of the current language.
inline const char* in_language(const char* english_text, const char* spanish_text) {
    return english ? english_text : spanish_text;
}
