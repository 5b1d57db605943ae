// The boards' system-test programs (tests/boards/system_test/, system_test_osprey/) and board
// A's busy program (busy_test/) built into data folders once per test program by the
// system_test_data tool, and runs of the headless runner on them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "video/png_encode.h"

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

// A base folder holding data/SHORT_NAME/ built from tests/boards/SOURCES_FOLDER; built on
// first use, once per test program.
inline const fs::path& built_base_folder(const char* sources_folder, const char* short_name) {
    static std::map<std::string, temp_folder> folders;
    const std::string key = std::string(sources_folder) + "/" + short_name;
    auto found = folders.find(key);
    if (found == folders.end()) {
        found = folders.try_emplace(key).first;
        build_data_folder(sources_folder, found->second.path(), short_name);
    }
    return found->second.path();
}

// Board A's system-test program in data/dunkora/.
inline const fs::path& base_folder() { return built_base_folder("system_test", "dunkora"); }

// Board B's system-test program in data/skyloft/.
inline const fs::path& osprey_base_folder() { return built_base_folder("system_test_osprey", "skyloft"); }

// Board A's busy program (tests/boards/busy_test) in data/dunkora/.
inline const fs::path& busy_base_folder() { return built_base_folder("busy_test", "dunkora"); }

inline std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline uint16_t word_at(const std::vector<uint8_t>& bytes, size_t word) {
    return uint16_t(bytes.at(2 * word) | (bytes.at(2 * word + 1) << 8));
}

constexpr int32_t output_rate = 48000;

// One run of the headless runner on a system-test data folder: its status and printout, the
// 16-bit samples of its WAV, and the files it wrote (frame.png, sound.wav, ram.bin,
// sound_ram.bin, cmos.nv and hashes.txt, the full-state hash of every frame) in its own folder.
struct headless_run {
    temp_folder out;
    int status = -1;
    std::string output;
    std::vector<int16_t> audio;

    headless_run(const fs::path& base, const std::string& game, int frames = 60) {
        const std::string command = quoted(tool("dunkora_headless")) + " --base " + quoted(base) +
                                    " --frames " + std::to_string(frames) + " --png " + quoted(out.path() / "frame.png") + " --wav " +
                                    quoted(out.path() / "sound.wav") + " --ram " + quoted(out.path() / "ram.bin") +
                                    " --sound-ram " + quoted(out.path() / "sound_ram.bin") + " --nvram " +
                                    quoted(out.path() / "cmos.nv") + " --hash-log " + quoted(out.path() / "hashes.txt") + " " +
                                    game + " 2>/dev/null";
        status = run(command, output);
        const std::vector<uint8_t> wav = read_bytes(out.path() / "sound.wav");
        for (size_t i = 44; i + 1 < wav.size(); i += 2) audio.push_back(int16_t(wav[i] | (wav[i + 1] << 8)));
    }
    std::vector<uint8_t> file(const char* name) const { return read_bytes(out.path() / name); }

    // Samples from `from` to `to` seconds.
    std::vector<int16_t> span(double from, double to) const {
        const size_t a = std::min(audio.size(), size_t(from * output_rate)),
                     b = std::min(audio.size(), size_t(to * output_rate));
        return std::vector<int16_t>(audio.begin() + long(a), audio.begin() + long(b));
    }
};

// The run's last picture against the golden PNG `golden_name` beside the tests (rewritten
// instead, and the test skipped, with DUNKORA_UPDATE_GOLDEN set); the first differing pixels
// are named.
inline void expect_golden_picture(const headless_run& r, const char* golden_name) {
    std::vector<uint32_t> got, want;
    int32_t w = 0, h = 0, want_w = 0, want_h = 0;
    ASSERT_TRUE(decode_png(r.file("frame.png"), got, w, h));
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 254);
    const fs::path golden = fs::path(DUNKORA_TEST_DIR) / golden_name;
    if (std::getenv("DUNKORA_UPDATE_GOLDEN")) {
        write_file(golden, r.file("frame.png"));
        GTEST_SKIP() << "golden picture rewritten";
    }
    ASSERT_TRUE(decode_png(read_bytes(golden), want, want_w, want_h)) << golden;
    ASSERT_EQ(want_w, w);
    ASSERT_EQ(want_h, h);
    int mismatches = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (got[size_t(y) * w + x] != want[size_t(y) * w + x] && ++mismatches <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got[size_t(y) * w + x]
                              << ", golden " << want[size_t(y) * w + x];
    EXPECT_EQ(mismatches, 0) << "the picture differs from " << golden;
}

}  // namespace system_test
