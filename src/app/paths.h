// Joining file-system paths: the base path SDL reports already ends in a separator.
#pragma once

#include <string>

inline std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}
