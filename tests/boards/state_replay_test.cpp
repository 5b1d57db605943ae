// Board A's system test replayed by separate runs of the headless runner: a run cut in two by a
// saved state gives the same full-state hash, frame by frame, as the run in one piece; and the
// hash series of the scripted run matches the committed golden one, so any change in what the
// emulation does shows up here. To accept a deliberate change, run this test program with
// DUNKORA_UPDATE_GOLDEN=1 and commit the rewritten tests/boards/system_test_hashes.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "system_test_fixture.h"

namespace {

using namespace system_test;

const fs::path inputs = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test_inputs.txt";
const fs::path golden = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test_hashes.txt";

std::string text_of(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the runner on the system test with the input script; `extra` adds options.
void runner(const std::string& extra) {
    std::string output;
    const std::string command = quoted(tool("dunkora_headless")) + " --base " + quoted(base_folder()) + " --inputs " +
                                quoted(inputs) + " " + extra + " dunkora 2>&1";
    ASSERT_EQ(run(command, output), 0) << command << "\n" << output;
}

TEST(StateReplay, ARunResumedFromAStateInAnotherProcessMatchesTheWholeRun) {
    temp_folder out;
    const fs::path whole = out.path() / "whole.log", first = out.path() / "first.log",
                   second = out.path() / "second.log", state = out.path() / "at150.state";
    runner("--frames 300 --hash-log " + quoted(whole));
    runner("--frames 150 --hash-log " + quoted(first) + " --state-out " + quoted(state));
    runner("--frames 150 --hash-log " + quoted(second) + " --state-in " + quoted(state));
    const std::string joined = text_of(first) + text_of(second);
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 300);
    EXPECT_EQ(joined, text_of(whole));
}

TEST(StateReplay, ScriptedRunMatchesTheGoldenHashSeries) {
    temp_folder out;
    const fs::path log = out.path() / "hashes.log";
    runner("--frames 300 --hash-log " + quoted(log));
    const std::string series = text_of(log);
    if (const char* update = std::getenv("DUNKORA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(golden) << series;
        GTEST_SKIP() << "golden hash series rewritten: " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no golden series; run with DUNKORA_UPDATE_GOLDEN=1 to make one";
    const std::string expected = text_of(golden);
    if (series == expected) return;
    // Name the first frame that differs: where to start looking.
    std::istringstream a(series), b(expected);
    std::string got, want;
    while (std::getline(a, got) && std::getline(b, want))
        if (got != want) FAIL() << "first difference: got \"" << got << "\", golden \"" << want << "\"";
    FAIL() << "the series differ in length";
}

TEST(StateReplay, RunnerRefusesAStateOfAnotherGameAndABadScript) {
    temp_folder out;
    const fs::path state = out.path() / "s.state", script = out.path() / "bad.txt";
    runner("--frames 5 --state-out " + quoted(state));
    std::string output;
    // The state names another game (after the magic, the version and "kestrel").
    std::vector<uint8_t> bytes = read_bytes(state);
    bytes[8 + 4 + 8 + 2] = 'X';  // "dunkora" -> "dXnkora"
    std::ofstream(state, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    EXPECT_NE(run(quoted(tool("dunkora_headless")) + " --base " + quoted(base_folder()) + " --state-in " +
                      quoted(state) + " dunkora 2>&1",
                  output),
              0);
    EXPECT_NE(output.find("State from another game: dXnkora"), std::string::npos) << output;

    std::ofstream(script) << "10 p1_jump\n";
    EXPECT_NE(run(quoted(tool("dunkora_headless")) + " --base " + quoted(base_folder()) + " --inputs " +
                      quoted(script) + " dunkora 2>&1",
                  output),
              0);
    EXPECT_NE(output.find("line 1: unknown control p1_jump"), std::string::npos) << output;
}

}  // namespace
