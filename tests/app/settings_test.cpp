// Reading and writing dunkora_recomp.ini, and the atomic file replacement under it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "app/atomic_file.h"
#include "app/settings.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a '/'
        dir = fs::temp_directory_path() /
              ("dunkora_settings_" + std::to_string(::getpid()) + "_" + test);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ini = dir / "dunkora_recomp.ini";
    }
    void TearDown() override { fs::remove_all(dir); }

    app_settings read_text(const std::string& text)
    {
        put_file(ini, text);
        app_settings settings;
        EXPECT_TRUE(read_settings(ini.string(), settings));
        return settings;
    }

    fs::path dir;
    fs::path ini;
};

struct read_case {
    const char* file;
    std::function<void(app_settings&)> expect;  // applied to the defaults
};

void PrintTo(const read_case& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.file)); }

class SettingsRead : public SettingsFile, public ::testing::WithParamInterface<read_case> {};

// Each file is read over the defaults and the whole record compared, so a line that sets
// the wrong field, or more than its own, fails as well as one that sets the wrong value.
TEST_P(SettingsRead, GivesExpectedRecord)
{
    app_settings expected;
    GetParam().expect(expected);
    EXPECT_EQ(read_text(GetParam().file), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, ::testing::Values(
    // Integers: leading digits with an optional sign, then clamped.
    read_case{"scale=12\n", [](app_settings& s) { s.scale = 8; }},
    read_case{"scale=0\n", [](app_settings& s) { s.scale = 1; }},
    read_case{"scale=abc\n", [](app_settings& s) { s.scale = 1; }},
    read_case{"scale=5px\n", [](app_settings& s) { s.scale = 5; }},
    read_case{"scale=+6\n", [](app_settings& s) { s.scale = 6; }},
    read_case{"port=80\n", [](app_settings& s) { s.port = 1024; }},
    read_case{"port=70000\n", [](app_settings& s) { s.port = 65535; }},
    read_case{"port=99999999999999999999\n", [](app_settings& s) { s.port = 65535; }},
    read_case{"port=-99999999999999999999\n", [](app_settings& s) { s.port = 1024; }},
    read_case{"port=2000.9\n", [](app_settings& s) { s.port = 2000; }},
    read_case{"shader=-1\naspect=9\n", [](app_settings& s) { s.shader = 0; s.aspect = 3; }},
    read_case{"input_delay=0\ncountry=3\n", [](app_settings& s) { s.input_delay = 1; s.dips.country = 2; }},
    read_case{"input_delay=11\ncountry=-4\n", [](app_settings& s) { s.input_delay = 10; s.dips.country = 0; }},
    // Floats: clamped to 0-1; text that is no number reads as 0.
    read_case{"volume=-3\n", [](app_settings& s) { s.volume = 0.0f; }},
    read_case{"scanline_strength=2.5\n", [](app_settings& s) { s.scanline_strength = 1.0f; }},
    read_case{"volume=0.25\nscanline_strength=.5\n",
              [](app_settings& s) { s.volume = 0.25f; s.scanline_strength = 0.5f; }},
    read_case{"volume=nan\nscanline_strength=loud\n",
              [](app_settings& s) { s.volume = 0.0f; s.scanline_strength = 0.0f; }},
    read_case{"volume=1e999\n", [](app_settings& s) { s.volume = 1.0f; }},
    // On/off settings: yes, true, on and no, false, off in any case, else any non-zero integer
    // is on; a word other than 0 and 1 is kept to be written back.
    read_case{"fullscreen=7\nopengl=0\ninteger_scale=no\n", [](app_settings& s) {
        s.fullscreen = true; s.opengl = false; s.integer_scale = false;
        s.flag_words = {{"fullscreen", "7"}, {"integer_scale", "no"}}; }},
    read_case{"opengl=off\nfullscreen=yes\nfree_play=FALSE\nvideo_clips=On\n", [](app_settings& s) {
        s.opengl = false; s.fullscreen = true; s.dips.free_play = false;
        s.flag_words = {{"opengl", "off"}, {"fullscreen", "yes"}, {"free_play", "FALSE"}, {"video_clips", "On"}}; }},
    read_case{"fullscreen=true\nfour_players=maybe\nfullscreen=1\n", [](app_settings& s) {
        s.fullscreen = true; s.dips.four_players = false; s.flag_words = {{"four_players", "maybe"}}; }},
    read_case{"free_play=0\nfour_players=0\nvideo_clips=0\n", [](app_settings& s) {
        s.dips.free_play = false; s.dips.four_players = false; s.dips.video_clips = false; }},
    // Language: only the exact lower-case codes count; the last line of a key wins.
    read_case{"language=en\n", [](app_settings& s) { s.language = 1; }},
    read_case{"language=es\n", [](app_settings& s) { s.language = 0; }},
    read_case{"language=en\nlanguage=EN\n", [](app_settings& s) { s.language = -1; }},
    read_case{"scale=2\nscale=4\n", [](app_settings& s) { s.scale = 4; }},
    // Trimming, comments, sections and lines without "=".
    read_case{"  \t fullscreen = 1 \t\r\n", [](app_settings& s) { s.fullscreen = true; }},
    read_case{"scale=2\r\nshader=1\r\n", [](app_settings& s) { s.scale = 2; s.shader = 1; }},
    read_case{"last_host=  10.0.0.7:7900 \n", [](app_settings& s) { s.last_host = "10.0.0.7:7900"; }},
    read_case{"last_host=a=b\n", [](app_settings& s) { s.last_host = "a=b"; }},
    read_case{"# scale=5\n  #scale=6\n[scale=7]\nscale 8\n=4\nscale\n", [](app_settings&) {}},
    read_case{"[keys]\nscale=5\n[video]\n[audio]\nport=2000\n",
              [](app_settings& s) { s.scale = 5; s.port = 2000; }},
    read_case{"SCALE=5\nunknown=1\n", [](app_settings&) {}},
    // Key bindings: by SDL's scancode names; anything malformed leaves the binding alone.
    read_case{"p2_coin=Keypad 9\n", [](app_settings& s) { s.keys[1][control_coin] = SDL_SCANCODE_KP_9; }},
    read_case{"p4_turbo = Space \n", [](app_settings& s) { s.keys[3][control_turbo] = SDL_SCANCODE_SPACE; }},
    read_case{"p1_up==\n", [](app_settings& s) { s.keys[0][control_up] = SDL_SCANCODE_EQUALS; }},
    read_case{"p5_up=W\np0_up=W\np1_jump=W\np1_up=NoSuchKey\np1_up=\npx_up=W\np1_=W\np1up=W\n",
              [](app_settings&) {}}));

TEST_F(SettingsFile, MissingFileLeavesRecordUntouched)
{
    app_settings settings;
    settings.scale = 6;
    settings.keys[2][control_pass] = SDL_SCANCODE_Q;
    const app_settings before = settings;
    EXPECT_FALSE(read_settings((dir / "absent.ini").string(), settings));
    EXPECT_EQ(settings, before);
}

TEST_F(SettingsFile, DefaultsAreWrittenByteForByte)
{
    write_settings(ini.string(), app_settings{});
    EXPECT_EQ(read_file(ini), read_file(fs::path(DUNKORA_TEST_DIR) / "default_settings.ini"));
}

TEST_F(SettingsFile, EveryValueSurvivesWriteAndRead)
{
    app_settings changed;
    changed.scale = 5;
    changed.fullscreen = true;
    changed.shader = 4;
    changed.integer_scale = false;
    changed.scanline_strength = 0.35f;
    changed.aspect = 2;
    changed.opengl = false;
    changed.volume = 0.1f;
    changed.port = 40000;
    changed.input_delay = 9;
    changed.language = 0;
    changed.last_host = "example.org:7846";
    changed.dips = {false, false, 2, false};
    changed.keys[0][control_up] = SDL_SCANCODE_KP_9;
    changed.keys[2][control_turbo] = SDL_SCANCODE_SPACE;
    changed.keys[3][control_coin] = SDL_SCANCODE_EQUALS;
    write_settings(ini.string(), changed);

    app_settings read_back;
    ASSERT_TRUE(read_settings(ini.string(), read_back));
    EXPECT_EQ(read_back, changed);

    changed.language = 1;  // the main menu's switch writes the code, never "auto"
    write_settings(ini.string(), changed);
    EXPECT_NE(read_file(ini).find("\nlanguage=en\n"), std::string::npos);
}

// A file the user wrote with words keeps them when the program writes it back, as long as the
// word still says what the setting is.
TEST_F(SettingsFile, OnOffWordsAreWrittenBackWhileTheyHold)
{
    app_settings settings = read_text("opengl=yes\nfullscreen=off\ninteger_scale=on\n");
    settings.fullscreen = true;  // F11 during the run
    write_settings(ini.string(), settings);
    const std::string text = read_file(ini);
    EXPECT_NE(text.find("\nopengl=yes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfullscreen=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ninteger_scale=on\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nfree_play=1\n"), std::string::npos) << text;
}

// The host comes from the user; a line break in it must not smuggle in other settings.
TEST_F(SettingsFile, LineBreakInHostCannotAddLines)
{
    app_settings settings;
    settings.last_host = "evil\nport=1999\r\nscale=8";
    write_settings(ini.string(), settings);

    app_settings read_back;
    ASSERT_TRUE(read_settings(ini.string(), read_back));
    EXPECT_EQ(read_back.port, 7845);
    EXPECT_EQ(read_back.scale, 3);
    EXPECT_EQ(read_back.last_host, "evilport=1999scale=8");
}

TEST_F(SettingsFile, GarbageReadsWithoutHarmAndStaysInRange)
{
    std::mt19937 random(12345);
    std::string garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    garbage += "\nvolume=\xff\xfe\x00"
               "3\n"s;  // a value that is binary from the start
    garbage += std::string(1 << 20, 'p') + "=" + std::string(1 << 16, 'x') + "\n";
    garbage += "p1_up=" + std::string(100000, 'K') + "\n";
    garbage += "p2_up=Keypad 5\0trailing\n"s;  // not a name, though its start is one
    garbage += "port=12\n";
    garbage += "scale=99";  // no newline at the end

    const app_settings settings = read_text(garbage);
    EXPECT_EQ(settings.scale, 8);
    EXPECT_EQ(settings.port, 1024);
    EXPECT_EQ(settings.volume, 0.0f);
    EXPECT_EQ(settings.keys[0][control_up], SDL_SCANCODE_UP);
    EXPECT_EQ(settings.keys[1][control_up], SDL_SCANCODE_W);
    EXPECT_GE(settings.shader, 0);
    EXPECT_LE(settings.shader, 4);
    for (const auto& player : settings.keys)
        for (SDL_Scancode code : player)
            EXPECT_STRNE(SDL_GetScancodeName(code), "");
}

TEST_F(SettingsFile, AtomicWriteCreatesFoldersAndReplacesWhole)
{
    const fs::path nested = dir / "saves" / "deeper" / "game.nv";
    const std::string first = "first contents, longer than the second";
    ASSERT_TRUE(write_file_atomically(nested.string(), first.data(), first.size()));
    EXPECT_EQ(read_file(nested), first);

    ASSERT_TRUE(write_file_atomically(nested.string(), "2nd", 3));
    EXPECT_EQ(read_file(nested), "2nd");

    ASSERT_TRUE(write_file_atomically(nested.string(), nullptr, 0));
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_EQ(fs::file_size(nested), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(nested.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(SettingsFile, FailedAtomicWriteLeavesOldAndNoTemporary)
{
    // A folder standing where the file should go cannot be replaced by a rename.
    const fs::path blocked = dir / "blocked";
    fs::create_directories(blocked / "keep");
    EXPECT_FALSE(write_file_atomically(blocked.string(), "x", 1));
    EXPECT_TRUE(fs::is_directory(blocked / "keep"));

    // A parent that is a plain file cannot be created.
    put_file(dir / "plain", "old");
    EXPECT_FALSE(write_file_atomically((dir / "plain" / "child").string(), "x", 1));
    EXPECT_EQ(read_file(dir / "plain"), "old");

    // write_settings fails silently in the same way.
    write_settings(blocked.string(), app_settings{});
    EXPECT_TRUE(fs::is_directory(blocked / "keep"));

    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

}  // namespace
