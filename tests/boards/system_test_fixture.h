// Board A's system-test program (tests/boards/system_test/) built into a data folder once per
// test program by the system_test_data tool, and runs of the headless runner on it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace system_test {

namespace fs = std::filesystem;

inline fs::path tool(const char* name) { return fs::path(DUNKORA_BINARY_DIR) / name; }

// Runs a command, returning its exit status and standard output.
inline int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

inline void build_data_folder(const char* sources_folder, const fs::path& base, const char* short_name) {
    const fs::path sources = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / sources_folder;
    std::string output;
    const int status = run(quoted(tool("system_test_data")) + " " + quoted(sources) + " " + quoted(base) + " " +
                               short_name + " 2>&1",
                           output);
    if (status != 0) throw std::runtime_error("system_test_data failed (" + std::to_string(status) + "): " + output);
}

// The base folder holding data/dunkora/ with board A's assembled program; built on first use.
inline const fs::path& base_folder() {
    static temp_folder folder;
    static bool built = false;
    if (!built) {
        build_data_folder("system_test", folder.path(), "dunkora");
        built = true;
    }
    return folder.path();
}

// The base folder holding data/skyloft/ with board B's assembled program.
inline const fs::path& osprey_base_folder() {
    static temp_folder folder;
    static bool built = false;
    if (!built) {
        build_data_folder("system_test_osprey", folder.path(), "skyloft");
        built = true;
    }
    return folder.path();
}

inline std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline uint16_t word_at(const std::vector<uint8_t>& bytes, size_t word) {
    return uint16_t(bytes.at(2 * word) | (bytes.at(2 * word + 1) << 8));
}

}  // namespace system_test
