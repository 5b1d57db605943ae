// Online play with the real program: two and four copies under one virtual X display, each
// from its own folder with board A's system-test program as the game, driven by keys as
// users would (online_session.sh). Checked in the window captures: the game runs on every
// copy, a memory poke in one copy raises the desync warning on all of them, and killing a
// client ends the game on the others after the 10 s silence with the right notice.
//
// With DUNKORA_CAPTURES naming a folder, the captures are also copied there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "roms/language.h"
#include "support/host_tools.h"
#include "support/temp_folder.h"
#include "system_test_data/system_test_images.h"
#include "ui/canvas.h"
#include "ui/menu_chrome.h"
#include "video/png_encode.h"
#include "video/video_modes.h"

namespace fs = std::filesystem;

namespace {

struct picture {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000u; }
};

picture capture(const fs::path& path) {
    picture p;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!decode_png(bytes, p.pixels, p.width, p.height)) p.width = p.height = 0;
    return p;
}

// The menu's notice bar in a capture of a menu screen (drawn 1:1 into the 400 x 300 window)
// holds exactly the white letters of the text.
::testing::AssertionResult shows_menu_notice(const picture& shot, const std::string& text) {
    if (shot.width != 400 || shot.height != 300) return ::testing::AssertionFailure() << "no menu capture";
    Canvas want(400, 300);
    draw_notification_bar(want, text);
    const uint32_t white = rgb(255, 255, 255);
    int32_t letters = 0;
    for (int32_t y = 300 - 46; y < 300 - 23; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            const bool expected = want.at(x, y) == white;
            letters += expected;
            if (expected != (shot.at(x, y) == white))
                return ::testing::AssertionFailure() << "the notice bar does not read \"" << text << "\" at (" << x
                                                     << ", " << y << ")";
        }
    }
    return letters > 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "empty text";
}

// The game frame (400 x 254) scaled into the window as the settings below ask: the dark red
// band of the desync warning fills the frame's rows 12 to 23 and carries white letters.
::testing::AssertionResult shows_desync_warning(const picture& shot) {
    constexpr int32_t fw = 400, fh = 254;
    if (shot.width == 0) return ::testing::AssertionFailure() << "no capture";
    const dest_rect r = compute_dest_rect(shot.width, shot.height, fh, true, aspect_ratio(0));
    auto window_x = [&](int32_t x) { return r.x + int32_t((int64_t(2 * x + 1) * r.w) / (2 * fw)); };
    auto window_y = [&](int32_t y) { return r.y + y * (r.h / fh) + (r.h / fh) / 2; };
    int32_t red = 0, samples = 0, letters = 0;
    for (int32_t x = 0; x < fw; x += 2) {
        const uint32_t c = shot.at(window_x(x), window_y(23));
        ++samples;
        red += ((c >> 16) & 0xFF) >= 100 && ((c >> 8) & 0xFF) <= 60 && (c & 0xFF) <= 60;
        for (int32_t y = 14; y < 22; ++y) letters += shot.at(window_x(x), window_y(y)) == 0xFFFFFFFFu;
    }
    if (red * 10 >= samples * 9 && letters > 20) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << red << " of " << samples << " points of the band are dark red, "
                                         << letters << " letter points";
}

struct online_run {
    temp_folder folder;
    fs::path shots;
    std::string log;
    int status = -1;

    // `poke` arms program `poked`'s memory poke ("frame:address:value"); slot 1 is killed.
    online_run(int32_t count, uint16_t port, int32_t poked = -1, const std::string& poke = "") {
        const fs::path work = folder.path();
        shots = work / "shots";
        const board_a_images images =
            system_test_images::build(fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test");
        for (int32_t i = 0; i < count; ++i) {
            const fs::path base = work / ("p" + std::to_string(i));
            fs::create_directories(base);
            fs::copy_file(fs::path(DUNKORA_BINARY_DIR) / "dunkora_recomp", base / "dunkora_recomp");
            const fs::path data = base / "data" / "dunkora";
            write_file(data / "program.bin", images.program);
            write_file(data / "gfx.bin", images.graphics);
            write_file(data / "sound" / "u3.bin", images.sound_program);
            write_file(data / "sound" / "u12.bin", images.sound_u12);
            write_file(data / "sound" / "u13.bin", images.sound_u13);
            // Small windows side by side; the sharp picture at 4:3 with integer scaling.
            std::ofstream(base / "dunkora_recomp.ini")
                << "scale=1\nopengl=0\nshader=0\naspect=0\ninteger_scale=1\nlanguage=en\ninput_delay=4\nport="
                << port << "\n";
            if (i == poked) std::ofstream(base / "poke") << poke;
        }
        const fs::path script = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "app_window" / "online_session.sh";
        const std::string command = "timeout 240 xvfb-run -a -s '-screen 0 1280x1024x24' bash '" + script.string() +
                                    "' '" + work.string() + "' " + std::to_string(count) + " '" + shots.string() +
                                    "' 1 > '" + (work / "session.log").string() + "' 2>&1";
        status = std::system(command.c_str());
        log = read_text(work / "session.log");
        if (const char* keep = std::getenv("DUNKORA_CAPTURES")) {
            const fs::path to = fs::path(keep) / (std::to_string(count) + "_programs");
            fs::create_directories(to);
            for (const auto& entry : fs::directory_iterator(shots))
                fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    picture shot(const std::string& name) const { return capture(shots / (name + ".png")); }
    std::string title(const std::string& name) const { return read_text(shots / (name + ".txt")); }
};

class online_window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have("xvfb-run") || !have("xdotool") || !have("import"))
            GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick's import";
        saved_english_ = english;
        english = true;
    }
    void TearDown() override { english = saved_english_; }
    // A port of its own for each run, so that runs in parallel do not meet.
    static uint16_t port(int32_t offset) { return uint16_t(20000 + (getpid() * 2 + offset) % 40000); }

private:
    bool saved_english_ = true;
};

}  // namespace

TEST_F(online_window, two_programs_play_in_step_and_the_host_gives_up_a_killed_client_after_10_s) {
    const online_run run(2, port(0));
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char* name : {"online_menu", "lobby_host", "lobby_client", "playing_0", "playing_1"})
        EXPECT_GT(run.shot(name).width, 0) << name;
    // The captures are taken some seconds into the game, after many hash comparisons.
    EXPECT_FALSE(shows_desync_warning(run.shot("playing_0")));
    EXPECT_FALSE(shows_desync_warning(run.shot("playing_1")));

    // 8 s after the kill the host still waits; at 11.5 s it is back in the menu, saying why.
    EXPECT_EQ(run.title("title_before_10s_0"), "Dunkora Recomp - Dunkora   [ONLINE]\n");
    EXPECT_EQ(run.title("title_after_kill_0"), "Dunkora Recomp\n");
    EXPECT_TRUE(shows_menu_notice(run.shot("after_kill_0"), "Network: lost the connection with P2"));
}

TEST_F(online_window, four_programs_all_show_the_desync_of_one_and_end_together_when_a_client_dies) {
    // Program 2 (player 3) writes a word at the top of main RAM after frame 300.
    const online_run run(4, port(1), 2, "300:13FFFF0:5A5A");
    ASSERT_EQ(run.status, 0) << run.log;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(shows_desync_warning(run.shot("playing_" + std::to_string(i)))) << "program " << i;

    EXPECT_TRUE(shows_menu_notice(run.shot("after_kill_0"), "Network: lost the connection with P2"));
    // The goodbye carries no reason: the other clients learn only that the host closed.
    for (int32_t i : {2, 3}) {
        EXPECT_EQ(run.title("title_before_10s_" + std::to_string(i)), "Dunkora Recomp - Dunkora   [ONLINE]\n");
        EXPECT_TRUE(shows_menu_notice(run.shot("after_kill_" + std::to_string(i)),
                                      "Network: the host has closed the game"))
            << "program " << i;
    }
}
