#include "app/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

std::string xdg_folder(const char* variable, const char* fallback_under_home) {
    // Only an absolute folder is taken from the variable: a relative one would depend on
    // wherever the program happened to be started.
    const char* set = std::getenv(variable);
    if (set && set[0] == '/') return join_path(set, "dunkora-recomp");
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    return join_path(join_path(home, fallback_under_home), "dunkora-recomp");
}

bool folder_writable(const std::string& folder) {
    std::filesystem::path path(folder.empty() ? "." : folder);
    std::error_code ec;
    // The nearest folder that exists decides, since the missing ones would be made in it.
    while (!std::filesystem::exists(path, ec) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    return ::access(path.c_str(), W_OK) == 0;
}
