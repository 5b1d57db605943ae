// Screenshots: the file names within one second, the folder, the picture saved (the clean
// game frame, or the menu as presented), the PNG format, and the failure notices.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/headless_app.h"
#include "ui/canvas.h"
#include "video/png_encode.h"

namespace fs = std::filesystem;

namespace {

const std::string saved_prefix = "Screenshot saved: screenshots/";

class screenshots : public headless_app {
protected:
    fs::path folder_path() const { return folder.path() / "screenshots"; }

    // The file name the last notice reports, or "" when it reports no saved file.
    std::string saved_name() const {
        if (app->notice.rfind(saved_prefix, 0) != 0) return "";
        return app->notice.substr(saved_prefix.size());
    }

    std::vector<uint32_t> decoded(const std::string& name, int32_t& width, int32_t& height) const {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(decode_png(read_file(folder_path() / name), pixels, width, height)) << name;
        return pixels;
    }

    // A picture whose neighbouring pixels differ in all three channels, so a swapped channel
    // or a shifted row shows.
    static std::vector<uint32_t> test_picture(int32_t w, int32_t h) {
        std::vector<uint32_t> p(size_t(w) * size_t(h));
        for (size_t i = 0; i < p.size(); ++i) p[i] = rgb(uint8_t(i * 7), uint8_t(i * 13 + 1), uint8_t(255 - i));
        return p;
    }
};

// A file name without its ".png"; for the first shot of a second, prefix_YYYYMMDD_HHMMSS.
std::string stem(const std::string& name) { return name.substr(0, name.size() - 4); }

}  // namespace

TEST_F(screenshots, two_in_the_same_second_get_suffix_1_in_a_new_folder) {
    ASSERT_FALSE(fs::exists(folder_path()));
    const auto picture = test_picture(16, 8);
    // Retried when the clock's second turns between the two shots.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) fs::remove_all(folder_path());
        app->take_screenshot(picture.data(), 16, 8);
        const std::string first = saved_name();
        app->take_screenshot(picture.data(), 16, 8);
        const std::string second = saved_name();
        ASSERT_TRUE(std::regex_match(first, std::regex(R"(menu_\d{8}_\d{6}\.png)"))) << app->notice;
        if (second.rfind(stem(first), 0) != 0) continue;
        EXPECT_EQ(second, stem(first) + "_1.png");
        EXPECT_TRUE(fs::is_regular_file(folder_path() / first));
        EXPECT_TRUE(fs::is_regular_file(folder_path() / second));
        EXPECT_FALSE(app->screenshot_requested);
        return;
    }
    FAIL() << "the clock kept turning over between screenshots";
}

TEST_F(screenshots, after_99_taken_names_the_last_one_is_replaced) {
    const auto picture = test_picture(4, 4);
    for (int attempt = 0; attempt < 3; ++attempt) {
        fs::remove_all(folder_path());
        app->take_screenshot(picture.data(), 4, 4);
        const std::string base = stem(saved_name());
        ASSERT_FALSE(base.empty()) << app->notice;
        for (int n = 1; n <= 99; ++n)
            write_file(folder_path() / (base + "_" + std::to_string(n) + ".png"), {'o', 'l', 'd'});
        app->take_screenshot(picture.data(), 4, 4);
        if (saved_name().rfind(base, 0) != 0) continue;
        EXPECT_EQ(saved_name(), base + "_99.png");
        int32_t w = 0, h = 0;
        EXPECT_EQ(decoded(base + "_99.png", w, h), picture);
        EXPECT_FALSE(fs::exists(folder_path() / (base + "_100.png")));
        return;
    }
    FAIL() << "the clock kept turning over between screenshots";
}

TEST_F(screenshots, a_running_game_saves_its_clean_frame_as_8_bit_rgb) {
    fake_board& board = run_fake_game(3);
    board.pixels = test_picture(board.width, board.height);
    app->show_help = true;
    app->paused = true;
    app->notify("Volume 70%", 60000);
    app->screenshot_requested = true;
    app->step_frame();

    const std::string name = saved_name();
    ASSERT_TRUE(std::regex_match(name, std::regex(R"(skyloft_\d{8}_\d{6}(_\d+)?\.png)"))) << app->notice;
    EXPECT_FALSE(app->screenshot_requested);
    int32_t w = 0, h = 0;
    EXPECT_EQ(decoded(name, w, h), board.pixels);  // no help page, caption or notice
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 254);
    // The window did get the overlay.
    EXPECT_TRUE(frame.in_game);
    EXPECT_NE(frame.pixels, board.pixels);

    // IHDR: bit depth 8, colour type 2 (RGB, no alpha).
    const auto bytes = read_file(folder_path() / name);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);
}

TEST_F(screenshots, a_menu_screenshot_is_the_presented_picture_with_its_notice_bar) {
    english = true;
    app->background_ticks = [] { return uint32_t(4500); };  // no stripe at the left edge
    app->notify("A notice that is showing", 60000);
    app->screenshot_requested = true;
    app->main_menu();
    ASSERT_EQ(frame.count, 1);
    const std::string name = saved_name();
    ASSERT_TRUE(std::regex_match(name, std::regex(R"(menu_\d{8}_\d{6}(_\d+)?\.png)"))) << app->notice;
    int32_t w = 0, h = 0;
    const auto saved = decoded(name, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(saved, frame.pixels);
    // The bar is in the file: at (1, 270), away from text and stripes, dark red at alpha 200
    // over the gradient's (47, 29, 94).
    EXPECT_EQ(saved[size_t(270) * 400 + 1], rgb(110, 6, 20));
}

TEST_F(screenshots, failures_are_told_and_not_retried) {
    english = false;
    // Nothing to encode: no file, no folder.
    app->screenshot_requested = true;
    app->take_screenshot(nullptr, 0, 0);
    EXPECT_EQ(app->notice, "No se pudo crear la captura");
    EXPECT_FALSE(app->screenshot_requested);
    EXPECT_FALSE(fs::exists(folder_path()));

    // A plain file where the folder should be.
    write_file(folder_path(), {'x'});
    english = true;
    const auto picture = test_picture(2, 2);
    app->screenshot_requested = true;
    timed([&] { app->take_screenshot(picture.data(), 2, 2); });
    const std::string start = "Could not save " + folder.base() + "screenshots/menu_";
    EXPECT_EQ(app->notice.rfind(start, 0), 0u) << app->notice;
    EXPECT_EQ(app->notice.substr(app->notice.size() - 4), ".png");
    EXPECT_FALSE(app->screenshot_requested);
    EXPECT_TRUE(notice_lasts(3000));
}
