// The emulation must give the same state from the same data and inputs on any machine: online
// lockstep and the replay tests depend on it. This test reads the emulation's sources (the
// framework, the chip cores and the boards) and fails on anything that would let the host leak
// in: clocks, randomness, the environment, hash-ordered containers and containers ordered by
// pointer values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Source text without comments and string literals, lines kept in place.
std::string code_only(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    enum { code, line_comment, block_comment, string_literal, char_literal } state = code;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case code:
            if (c == '/' && next == '/') state = line_comment, ++i;
            else if (c == '/' && next == '*') state = block_comment, ++i;
            else if (c == '"') state = string_literal, out += c;
            else if (c == '\'') state = char_literal, out += c;
            else out += c;
            break;
        case line_comment:
            if (c == '\n') state = code, out += c;
            break;
        case block_comment:
            if (c == '*' && next == '/') state = code, ++i;
            else if (c == '\n') out += c;
            break;
        case string_literal:
        case char_literal:
            if (c == '\\') ++i;
            else if (c == (state == string_literal ? '"' : '\'')) state = code, out += c;
            break;
        }
    }
    return out;
}

TEST(Determinism, EmulationCodeTakesNothingFromTheHost) {
    const std::pair<const char*, std::regex> forbidden[] = {
        {"a clock", std::regex(R"(\bstd::chrono\b|<chrono>|<ctime>|\bclock_gettime\b|\bgettimeofday\b|\bSDL_GetTicks|\blocaltime|\bstd::time\b|[^\w.>]time\s*\()")},
        {"randomness", std::regex(R"(\brand\s*\(|\bsrand\b|\brandom_device\b|<random>|\bmt19937)")},
        {"the environment", std::regex(R"(\bgetenv\b)")},
        {"a hash-ordered container", std::regex(R"(\bunordered_(map|set|multimap|multiset)\b)")},
        {"a container ordered by pointers", std::regex(R"(\bstd::(map|set|multimap|multiset)\s*<\s*[\w:<>\s]*\*)")},
        {"a thread", std::regex(R"(\bstd::thread\b|<thread>)")},
    };
    const fs::path src = fs::path(DUNKORA_SOURCE_DIR) / "src";
    int files = 0;
    std::string found;
    for (const char* folder : {"emu", "cores", "boards"}) {
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            ++files;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            std::istringstream lines(code_only(text.str()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number)
                for (const auto& [what, pattern] : forbidden)
                    if (std::regex_search(line, pattern))
                        found += fs::relative(entry.path(), src).string() + ":" + std::to_string(number) + ": " +
                                 what + ": " + line + "\n";
        }
    }
    EXPECT_GT(files, 50) << "the sources were not found under " << src;
    EXPECT_EQ(found, "");
}

// The checker itself: each kind is caught, and comments or strings do not count.
TEST(Determinism, CheckerSeesCodeButNotCommentsOrStrings) {
    EXPECT_EQ(code_only("a = 1; // rand()\nb = \"time(\"; /* std::chrono\n */ c = 'x';"),
              "a = 1; \nb = \"\"; \n c = '';");
}

}  // namespace
