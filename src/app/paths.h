// Joining file-system paths: the base path SDL reports already ends in a separator.
#pragma once

#include <string>

inline std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Where a copy of the program that cannot write beside itself (installed read-only) keeps its
// settings and its users' files: $XDG_CONFIG_HOME (else ~/.config) and $XDG_DATA_HOME (else
// ~/.local/share), each with a "dunkora-recomp" folder; empty when neither can be found.
std::string xdg_folder(const char* variable, const char* fallback_under_home);

// True when a new file can be made in `folder` (an absent folder: when its parent allows it).
bool folder_writable(const std::string& folder);
