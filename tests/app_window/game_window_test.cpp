// The real program in a real window under a virtual X display, started as a user would with
// a board's system-test program as the game's data folder: Return starts the game, and a
// capture of the window shows the game's frame scaled into it with the expected aspect.
// Board B's run also captures the sound the program queues and finds the test tone in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/host_tools.h"
#include "support/temp_folder.h"
#include "system_test_data/system_test_images.h"
#include "video/png_encode.h"
#include "video/video_modes.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// Starts the program, confirms the first available game, saves a screenshot with F12 (the
// clean frame at the board's resolution), captures the window, then leaves the game and quits.
const char* session_script = R"(set -u
cd "$1"
unset SDL_VIDEODRIVER   # the test suite's headless default: this one wants the X display
SDL_AUDIODRIVER=dummy ./dunkora_recomp &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Dunkora Recomp$' | head -n 1)
[ -n "$wid" ] || { kill $pid; exit 1; }
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key --window "$wid" Return
sleep 4   # the start-up notice is gone after 3 s
xdotool getwindowname "$wid" > title.txt
xdotool key --window "$wid" F12
sleep 0.3
import -window "$wid" window.png
xdotool key --window "$wid" Escape
sleep 0.5
xdotool key --window "$wid" Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; exit 1; }
wait $pid
)";

// The F12 screenshot (the clean frame at the board's resolution) against the window capture.
void expect_window_shows_the_screenshot(const fs::path& base) {
    fs::path screenshot;
    for (const auto& entry : fs::directory_iterator(base / "screenshots")) screenshot = entry.path();
    ASSERT_FALSE(screenshot.empty()) << "F12 saved no screenshot";
    std::vector<uint32_t> frame, window;
    int32_t fw = 0, fh = 0, ww = 0, wh = 0;
    ASSERT_TRUE(decode_png(read_bytes(screenshot), frame, fw, fh));
    ASSERT_TRUE(decode_png(read_bytes(base / "window.png"), window, ww, wh));
    EXPECT_EQ(fw, 400);
    EXPECT_EQ(fh, 254);

    // Where the presenter puts the picture, and a check of one sample point inside every
    // frame pixel of a coarse grid (the sprite may have moved between screenshot and capture;
    // the bottom 14 rows carry the screenshot's notice in the window).
    const dest_rect r = compute_dest_rect(ww, wh, fh, true, aspect_ratio(0));
    EXPECT_EQ(r.h % fh, 0) << "integer scaling";
    EXPECT_NEAR(double(r.w) / r.h, 4.0 / 3.0, 0.01);
    int checked = 0, equal = 0;
    for (int32_t y = 1; y < fh - 14; y += 3) {
        for (int32_t x = 1; x < fw; x += 3) {
            const int32_t wx = r.x + int32_t((int64_t(2 * x + 1) * r.w) / (2 * fw));  // pixel centre
            const int32_t wy = r.y + y * (r.h / fh) + (r.h / fh) / 2;
            ++checked;
            if (window[size_t(wy) * size_t(ww) + size_t(wx)] == frame[size_t(y) * size_t(fw) + size_t(x)]) ++equal;
        }
    }
    EXPECT_GE(equal * 100, checked * 97) << equal << " of " << checked << " sample points match";
    // Outside the picture the window is black.
    if (r.x > 0) {
        EXPECT_EQ(window[size_t(wh / 2) * size_t(ww)], 0xFF000000u);
    }
    if (r.y > 0) {
        EXPECT_EQ(window[size_t(ww / 2)], 0xFF000000u);
    }
}

}  // namespace

// Both presenters: the SDL renderer, and OpenGL (Mesa's software driver) in its sharp mode.
class game_window : public ::testing::TestWithParam<bool> {};

TEST_P(game_window, shows_the_running_game_scaled_with_the_expected_aspect) {
    const bool opengl = GetParam();
    if (!have("xvfb-run") || !have("xdotool") || !have("import"))
        GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick's import";

    temp_folder folder;
    const fs::path base = folder.path();
    fs::copy_file(fs::path(DUNKORA_BINARY_DIR) / "dunkora_recomp", base / "dunkora_recomp");
    const board_a_images images =
        system_test_images::build(fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test");
    const fs::path data = base / "data" / "dunkora";
    write_file(data / "program.bin", images.program);
    write_file(data / "gfx.bin", images.graphics);
    write_file(data / "sound" / "u3.bin", images.sound_program);
    write_file(data / "sound" / "u12.bin", images.sound_u12);
    write_file(data / "sound" / "u13.bin", images.sound_u13);
    // Sharp picture at 4:3 with integer scaling, so every window pixel is one frame pixel.
    write_text(base / "dunkora_recomp.ini", std::string("shader=0\naspect=0\ninteger_scale=1\nopengl=") +
                                                (opengl ? "1" : "0") + "\nlanguage=en\n");
    // Mesa's software OpenGL stands in for a graphics chip: the program would pass it over.
    std::string script = session_script;
    if (opengl) script.insert(script.find("SDL_AUDIODRIVER=dummy"), "DUNKORA_SOFTWARE_OPENGL=1 ");
    write_text(base / "session.sh", script);

    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' bash '" + (base / "session.sh").string() +
                                "' '" + base.string() + "' > '" + (base / "session.log").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        const std::vector<uint8_t> log = read_bytes(base / "session.log");
        FAIL() << std::string(log.begin(), log.end());
    }

    // The only log line the program writes is the reason OpenGL could not be used.
    const std::vector<uint8_t> log = read_bytes(base / "session.log");
    EXPECT_EQ(std::string(log.begin(), log.end()).find("OpenGL:"), std::string::npos);

    std::vector<uint8_t> title = read_bytes(base / "title.txt");
    EXPECT_EQ(std::string(title.begin(), title.end()), "Dunkora Recomp - Dunkora   [Esc: menu  F1: help]\n");

    expect_window_shows_the_screenshot(base);
}

INSTANTIATE_TEST_SUITE_P(presenters, game_window, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "opengl" : "renderer";
                         });

// Board B: Skyloft from its data folder, with the sound going to a file through SDL's disk
// driver.
TEST(game_window_osprey, starts_skyloft_shows_the_test_screen_and_plays_the_tone) {
    if (!have("xvfb-run") || !have("xdotool") || !have("import"))
        GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick's import";

    temp_folder folder;
    const fs::path base = folder.path();
    fs::copy_file(fs::path(DUNKORA_BINARY_DIR) / "dunkora_recomp", base / "dunkora_recomp");
    std::vector<uint8_t> u2;
    const board_b_images images = system_test_images::build_osprey(
        fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test_osprey", &u2);
    const fs::path data = base / "data" / "skyloft";
    write_file(data / "program.bin", images.program);
    write_file(data / "gfx.bin", images.graphics);
    write_file(data / "sound" / "u2.bin", u2);
    write_text(base / "dunkora_recomp.ini", "shader=0\naspect=0\ninteger_scale=1\nopengl=0\nlanguage=en\n");
    std::string script = session_script;
    const std::string dummy = "SDL_AUDIODRIVER=dummy";
    script.replace(script.find(dummy), dummy.size(), "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw");
    write_text(base / "session.sh", script);

    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' bash '" + (base / "session.sh").string() +
                                "' '" + base.string() + "' > '" + (base / "session.log").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        const std::vector<uint8_t> log = read_bytes(base / "session.log");
        FAIL() << std::string(log.begin(), log.end());
    }
    std::vector<uint8_t> title = read_bytes(base / "title.txt");
    EXPECT_EQ(std::string(title.begin(), title.end()), "Dunkora Recomp - Skyloft   [Esc: menu  F1: help]\n");
    expect_window_shows_the_screenshot(base);

    // 48 kHz mono floats: the tone of 10 MHz / (2 x 8 x 16) / 32 samples, at the volume the
    // settings give. The device is paced in real time, so a late frame on a loaded machine
    // leaves a gap: the period is the median distance between rising zero crossings.
    const std::vector<uint8_t> raw = read_bytes(base / "audio.raw");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    std::vector<size_t> periods;
    size_t last_rise = 0;
    float peak = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (last_rise) periods.push_back(i - last_rise);
            last_rise = i;
        }
    }
    ASSERT_GT(periods.size(), 500u) << "about half a second of the tone";
    std::nth_element(periods.begin(), periods.begin() + long(periods.size() / 2), periods.end());
    EXPECT_NEAR(48000.0 / double(periods[periods.size() / 2]), 10e6 / 256 / 32, 31.0);
    EXPECT_GT(peak, 0.2f);
}
