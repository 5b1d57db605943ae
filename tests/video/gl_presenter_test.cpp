// The OpenGL presenter on a real driver: Mesa's software OpenGL under a virtual X display.
// Each test re-runs itself inside xvfb-run (the test suite's own environment is headless) and
// reads the picture back from the back buffer after the presenter's swap: Mesa's software
// driver swaps by copying, so the back buffer still holds the frame just shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/host_tools.h"
#include "support/headless_app.h"
#include "video/gl_functions.h"
#include "video/gl_presenter.h"
#include "video/video_modes.h"

namespace {

// In the parent: runs the current test in a child process under xvfb-run and returns true, so
// the caller stops; the child's result is the test's result. In the child: returns false.
bool ran_under_virtual_display() {
    if (std::getenv("DUNKORA_GL_CHILD")) return false;
    if (!have("xvfb-run")) {
        ADD_FAILURE() << "xvfb-run is needed to test the OpenGL presenter";
        return true;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "cannot find this test program";
        return true;
    }
    // Under the leak checker (the sanitizer run), Mesa's drivers are unloaded before it looks, so
    // their own allocations would be reported as leaks of an unknown module: not in this child.
    const std::string command = std::string("DUNKORA_GL_CHILD=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" "
                                            "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' '") +
                                self + "' --gtest_filter=" + info->test_suite_name() + "." + info->name() +
                                " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the test failed under the virtual display; run "
                                                << command << " without the redirection to see why";
    return true;
}

using read_pixels_fn = void(GLAPIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
using read_buffer_fn = void(GLAPIENTRY*)(GLenum);

// A window with an OpenGL 2.1 context and an initialised presenter.
class gl_window : public ::testing::Test {
protected:
    // With `es`, an OpenGL ES 2.0 context, whose compiler takes only the GLSL ES version line.
    void open(int w, int h, bool es = false) {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        if (es) SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("gl test", 0, 0, w, h, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(gl.init(window, error)) << error;
        EXPECT_EQ(gl.program_count, 5);
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
    void TearDown() override {
        gl.shutdown();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // The window as 0xFFRRGGBB words, top row first.
    std::vector<uint32_t> window_pixels() {
        auto read_buffer = reinterpret_cast<read_buffer_fn>(SDL_GL_GetProcAddress("glReadBuffer"));
        auto read_pixels = reinterpret_cast<read_pixels_fn>(SDL_GL_GetProcAddress("glReadPixels"));
        read_buffer(GL_BACK);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        gl_api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        read_pixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
                out[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
        return out;
    }
    uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) const {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }

    SDL_Window* window = nullptr;
    GlPresenter gl;
    int width = 0, height = 0;
};

int channel_distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// A 40 x 30 picture in which every pixel differs from its neighbours.
std::vector<uint32_t> test_picture() {
    std::vector<uint32_t> picture(40 * 30);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            picture[y * 40 + x] = 0x00000000u | ((x * 6) << 16) | ((y * 8) << 8) | (((x + y) & 1) ? 0xF0u : 0x10u);
    return picture;  // top byte 0: the presenter must make it opaque itself
}

}  // namespace

TEST_F(gl_window, sharp_mode_shows_every_picture_pixel_as_a_solid_block_between_black_bars) {
    if (ran_under_virtual_display()) return;
    open(1000, 600);
    if (HasFatalFailure()) return;
    // at 4:3 with integer scaling: (100, 0, 800, 600), 20 window pixels per picture pixel
    // A menu-sized picture first: the texture must be re-specified for the smaller one.
    const std::vector<uint32_t> menu(400 * 300, 0xFF204080u);
    gl.draw(menu.data(), 400, 300, 0, false, 0.6f, aspect_ratio(0));
    const std::vector<uint32_t> picture = test_picture();
    gl.draw(picture.data(), 40, 30, 0, true, 0.6f, aspect_ratio(0));
    EXPECT_EQ(gl.texture_width, 40);
    EXPECT_EQ(gl.texture_height, 30);
    const std::vector<uint32_t> shown = window_pixels();

    int worst = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 100; x < 900; ++x)
            worst = std::max(worst, channel_distance(at(shown, x, y), picture[size_t(y / 20) * 40 + size_t((x - 100) / 20)]));
    EXPECT_LE(worst, 1) << "sharp pixels";
    for (int y = 0; y < 600; y += 50) {
        EXPECT_EQ(at(shown, 50, y), 0xFF000000u);
        EXPECT_EQ(at(shown, 950, y), 0xFF000000u);
    }
}

TEST_F(gl_window, an_opengl_es_2_driver_builds_every_program_with_the_es_version_line) {
    if (ran_under_virtual_display()) return;
    open(1000, 600, true);
    if (HasFatalFailure()) return;
    const std::vector<uint32_t> picture = test_picture();
    gl.draw(picture.data(), 40, 30, 0, true, 0.6f, aspect_ratio(0));
    const std::vector<uint32_t> shown = window_pixels();
    EXPECT_LE(channel_distance(at(shown, 110, 10), picture[0]), 1);
    EXPECT_LE(channel_distance(at(shown, 890, 590), picture[30 * 40 - 1]), 1);
}

TEST_F(gl_window, scanlines_at_a_whole_3x_scale_follow_the_beam_profile_and_strength) {
    if (ran_under_virtual_display()) return;
    open(120, 90);  // 3x in both directions
    if (HasFatalFailure()) return;
    const std::vector<uint32_t> grey(40 * 30, 0xFF666666u);  // 0.4 in every channel
    const double c = 0x66 / 255.0;

    gl.draw(grey.data(), 40, 30, 2, true, 0.0f, aspect_ratio(0));
    std::vector<uint32_t> shown = window_pixels();
    for (int y = 0; y < 90; ++y) EXPECT_LE(channel_distance(at(shown, 60, y), 0xFF666666u), 1) << "row " << y;

    gl.draw(grey.data(), 40, 30, 2, true, 1.0f, aspect_ratio(0));
    shown = window_pixels();
    const double edge_weight = std::exp(-(1.0 / 9.0) * 14.0);
    const double bloom = c * 0.35;  // luma of a grey is the grey
    const auto expected = [&](double w) { return int(std::lround(c * (w + (1.0 - w) * bloom) * 1.25 * 255.0)); };
    for (int row = 0; row < 30; ++row) {
        EXPECT_NEAR(int(at(shown, 60, 3 * row) & 0xFF), expected(edge_weight), 2) << "upper row of picture row " << row;
        EXPECT_NEAR(int(at(shown, 60, 3 * row + 1) & 0xFF), expected(1.0), 2) << "middle row of picture row " << row;
        EXPECT_NEAR(int(at(shown, 60, 3 * row + 2) & 0xFF), expected(edge_weight), 2) << "lower row of picture row " << row;
    }
}

TEST_F(gl_window, curved_crt_has_black_corners_flat_crt_fills_and_out_of_range_modes_clamp) {
    if (ran_under_virtual_display()) return;
    open(400, 300);
    if (HasFatalFailure()) return;
    const std::vector<uint32_t> white(40 * 30, 0xFFFFFFFFu);
    struct mode_case {
        int32_t mode;
        bool black_corners;
    };
    for (const mode_case& m : {mode_case{3, false}, mode_case{4, true}, mode_case{9, true}}) {
        gl.draw(white.data(), 40, 30, m.mode, false, 0.6f, aspect_ratio(0));
        const std::vector<uint32_t> shown = window_pixels();
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{398, 1}, std::pair{1, 298}, std::pair{398, 298}}) {
            if (m.black_corners)
                EXPECT_EQ(at(shown, x, y), 0xFF000000u) << "mode " << m.mode << " at " << x << "," << y;
            else
                EXPECT_NE(at(shown, x, y) & 0xFFFFFFu, 0u) << "mode " << m.mode << " at " << x << "," << y;
        }
        EXPECT_GT(at(shown, 200, 150) & 0xFF00u, 0x8000u) << "mode " << m.mode << " lights the centre";
    }
}

TEST_F(gl_window, the_app_uses_the_opengl_presenter_when_it_comes_up) {
    if (ran_under_virtual_display()) return;
    temp_folder folder;
    write_file(folder.path() / "dunkora_recomp.ini", {'o', 'p', 'e', 'n', 'g', 'l', '=', '1', '\n'});
    App app(folder.base());
    app.allow_software_opengl = true;  // Mesa's software driver stands in for a graphics chip
    ASSERT_TRUE(app.startup());
    EXPECT_TRUE(app.gl.active);
    EXPECT_EQ(app.presenter.renderer, nullptr);
    EXPECT_EQ(app.notice.find("OpenGL"), std::string::npos) << app.notice;
    app.shutdown();
}

// Mesa's software driver (llvmpipe under the virtual display) would spend more than a frame
// period on the shaders, and several milliseconds even on SDL's OpenGL renderer: with OpenGL
// on, the app says why it does without and takes SDL's software renderer; with OpenGL off it
// takes that renderer too, silently.
TEST_F(gl_window, on_software_opengl_the_app_takes_the_sdl_software_renderer) {
    if (ran_under_virtual_display()) return;
    for (const char* opengl : {"1", "0"}) {
        temp_folder folder;
        const std::string ini = std::string("language=en\nopengl=") + opengl + "\n";
        write_file(folder.path() / "dunkora_recomp.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        App app(folder.base());
        ASSERT_TRUE(app.startup());
        EXPECT_FALSE(app.gl.active);
        ASSERT_NE(app.presenter.renderer, nullptr);
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(app.presenter.renderer, &info), 0);
        EXPECT_STREQ(info.name, "software") << "opengl=" << opengl;
        if (opengl[0] == '1')
            EXPECT_EQ(app.notice.rfind("OpenGL not available: no shaders (software rendering: llvmpipe", 0), 0u)
                << app.notice;
        else
            EXPECT_EQ(app.notice, "");
        app.shutdown();
    }
}

// Under SDL's dummy video driver no OpenGL window can be made: the fall-back notice has
// nothing between its parentheses and the renderer takes over.
TEST_F(headless_app, without_an_opengl_window_the_renderer_takes_over_with_an_empty_reason) {
    app->shutdown();
    app.reset();
    write_file(folder.path() / "dunkora_recomp.ini", {'l', 'a', 'n', 'g', 'u', 'a', 'g', 'e', '=', 'e', 'n', '\n'});
    app = std::make_unique<App>(folder.base());
    ASSERT_TRUE(app->startup());
    EXPECT_FALSE(app->gl.active);
    EXPECT_NE(app->presenter.renderer, nullptr);
    EXPECT_EQ(app->notice, "OpenGL not available: no shaders ()");
}
