// Screen timing on board A's raw video timing: frame, line and pixel times, beam position,
// waiting times, lazy rendering and the VBLANK timer.
#include <gtest/gtest.h>

#include <vector>

#include "emu/running_machine.h"
#include "emu/screen.h"
#include "emu/time_helpers.h"

namespace {

// 8 MHz pixel clock, 506 x 289 total, columns 100-499 and lines 20-273 visible.
void configure_board_a(screen_device& screen) { screen.set_video_timing(8'000'000, 506, 100, 500, 289, 20, 274); }

constexpr int64_t frame_as = 18'279'250'000'000'000;
constexpr int64_t scan_as = 63'250'000'000'000;
constexpr int64_t pixel_as = 125'000'000'000;
constexpr emu_time frame{0, frame_as};

TEST(Screen, BoardATimingInAttoseconds) {
    running_machine m;
    screen_device& screen = m.screen();
    EXPECT_EQ(screen.frame_period(), (emu_time{0, 16'666'666'666'666'666}));  // 1/60 s until configured
    EXPECT_EQ(screen.bitmap().width, 0);

    configure_board_a(screen);
    EXPECT_EQ(screen.visible_area(), (rectangle{100, 499, 20, 273}));
    EXPECT_EQ(screen.width(), 506);
    EXPECT_EQ(screen.height(), 289);
    EXPECT_EQ(screen.frame_period(), frame);
    EXPECT_EQ(screen.scan_time(), scan_as);
    EXPECT_EQ(screen.pixel_time(), pixel_as);
    EXPECT_EQ(screen.bitmap().width, 506);
    EXPECT_EQ(screen.bitmap().height, 289);

    screen.set_video_timing(0, 506, 100, 500, 289, 20, 274);  // no pixel clock: never
    EXPECT_EQ(screen.frame_period(), time_never);
}

TEST(Screen, BeamPositionAndWaitsCountFromVblank) {
    struct beam_case {
        int64_t since_vblank;  // attoseconds after the first VBLANK
        int32_t line, pixel;
        int32_t wait_line, wait_pixel;
        int64_t wait;  // time_until(wait_line, wait_pixel) in attoseconds
    };
    const beam_case cases[] = {
        {0, 274, 0, 274, 0, frame_as},  // VBLANK itself: the next one is a whole frame away
        {0, 274, 0, 20, 100, 35 * scan_as + 100 * pixel_as},
        {0, 274, 0, 273, 0, 288 * scan_as},
        {scan_as - pixel_as / 2, 275, 0, 275, 0, frame_as + pixel_as / 2},  // within half a pixel counts as passed
        {scan_as - pixel_as / 2 - 1, 274, 505, 275, 0, pixel_as / 2 + 1},
        {15 * scan_as, 0, 0, 0, 0, frame_as},  // the count wraps after the last line
        {35 * scan_as + 100 * pixel_as, 20, 100, 20, 101, pixel_as},
        {35 * scan_as + 100 * pixel_as, 20, 100, 20, 99, frame_as - pixel_as},
        {35 * scan_as + 100 * pixel_as, 20, 100, 274, 0, frame_as - 35 * scan_as - 100 * pixel_as},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since_vblank);
        running_machine m;
        screen_device& screen = m.screen();
        configure_board_a(screen);
        m.run_until(frame + emu_time{0, c.since_vblank});
        ASSERT_EQ(screen.frame_number(), 1);
        ASSERT_EQ(screen.vblank_start(), frame);
        EXPECT_EQ(screen.line_now(), c.line);
        EXPECT_EQ(screen.pixel_now(), c.pixel);
        EXPECT_EQ(screen.time_until(c.wait_line, c.wait_pixel), (emu_time{0, c.wait}));
    }
}

TEST(Screen, RenderingIsLazyAndDrawsEachVisibleLineOncePerFrame) {
    running_machine m;
    screen_device& screen = m.screen();
    configure_board_a(screen);
    std::vector<int32_t> lines;
    std::vector<rectangle> clips;
    screen.set_update_callback([&](screen_device&, bitmap_t<uint16_t>& bitmap, const rectangle& clip) {
        EXPECT_EQ(&bitmap, &screen.bitmap());
        lines.push_back(clip.min_y);
        clips.push_back(clip);
    });
    std::vector<size_t> lines_at_vblank;
    screen.set_vblank_callback([&] { lines_at_vblank.push_back(lines.size()); });

    screen.render_to_line(30);  // lines 0-19 are blanking and are not drawn
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), 20);
    EXPECT_EQ(clips.front(), (rectangle{100, 499, 20, 20}));
    screen.render_to_line(30);
    screen.render_to_line(25);
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(screen.next_line(), 31);

    m.run_until(frame);  // VBLANK draws the rest before telling the board
    EXPECT_EQ(lines_at_vblank, (std::vector<size_t>{254}));
    EXPECT_EQ(screen.next_line(), 0);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], int32_t(20 + i));

    screen.render_to_line(5000);  // clamped to the last line of the frame
    EXPECT_EQ(screen.next_line(), 289);
    m.run_until(frame + frame + frame);
    EXPECT_EQ(lines_at_vblank, (std::vector<size_t>{254, 2 * 254, 3 * 254}));
    EXPECT_EQ(screen.frame_number(), 3);
}

TEST(Screen, BitmapOnlyGrowsAndDrawingStaysInsideIt) {
    running_machine m;
    screen_device& screen = m.screen();
    configure_board_a(screen);
    screen.bitmap().pix(10, 10) = 0x1234;

    screen.set_frame(300, 200, rectangle{0, 299, 0, 199}, frame);
    EXPECT_EQ(screen.bitmap().width, 506);  // large enough: kept with its contents
    EXPECT_EQ(screen.bitmap().pix(10, 10), 0x1234);

    screen.set_frame(600, 300, rectangle{0, 599, 0, 299}, frame);
    EXPECT_EQ(screen.bitmap().width, 600);
    EXPECT_EQ(screen.bitmap().height, 300);
    EXPECT_EQ(screen.bitmap().pix(10, 10), 0);

    // A game can program blanking past the total: the renderer still gets columns that exist.
    screen.set_frame(700, 310, rectangle{-4, 900, 0, 400}, frame);
    std::vector<rectangle> clips;
    screen.set_update_callback([&](screen_device&, bitmap_t<uint16_t>&, const rectangle& clip) { clips.push_back(clip); });
    screen.render_to_line(1000);
    ASSERT_EQ(clips.size(), 310u);
    EXPECT_EQ(clips.back(), (rectangle{0, 699, 309, 309}));

    // Sixteen-bit totals at their largest would need a 16 GiB bitmap: it stops at 4096 x 4096,
    // the renderer gets only rows and columns that exist, and the beam keeps the full frame.
    screen.set_frame(131072, 65536, rectangle{0, 131071, 0, 65535}, frame);
    EXPECT_EQ(screen.bitmap().width, 4096);
    EXPECT_EQ(screen.bitmap().height, 4096);
    EXPECT_EQ(screen.height(), 65536);
    clips.clear();
    screen.render_to_line(65535);
    ASSERT_EQ(clips.size(), size_t(4096 - 310));
    EXPECT_EQ(clips.back(), (rectangle{0, 4095, 4095, 4095}));
    EXPECT_EQ(screen.next_line(), 65536);
}

TEST(Screen, ReprogrammingTheTimingMovesTheVblank) {
    running_machine m;
    screen_device& screen = m.screen();
    configure_board_a(screen);
    int vblanks = 0;
    screen.set_vblank_callback([&] { ++vblanks; });
    m.run_until(frame + microseconds(100));
    ASSERT_EQ(vblanks, 1);

    // Half the lines at the same line time: the next VBLANK comes a (new) frame after the last.
    const emu_time half_frame{0, frame_as / 2};
    screen.set_frame(506, 144, rectangle{100, 499, 10, 133}, half_frame);
    EXPECT_EQ(m.next_due()->due(), frame + half_frame);
    m.run_until(frame + half_frame);
    EXPECT_EQ(vblanks, 2);
    EXPECT_EQ(screen.vblank_start(), frame + half_frame);
    EXPECT_EQ(screen.line_now(), 134);
}

TEST(Screen, ZeroLengthFrameNeverReachesVblank) {
    running_machine m;
    screen_device& screen = m.screen();
    int vblanks = 0;
    screen.set_vblank_callback([&] { ++vblanks; });
    screen.set_frame(400, 254, rectangle{0, 399, 0, 253}, time_zero);
    EXPECT_EQ(screen.time_until(0, 0), time_never);
    m.run_until(microseconds(100));  // returns instead of firing VBLANK forever at time zero
    EXPECT_EQ(vblanks, 0);
    EXPECT_EQ(screen.line_now(), 0);
}

}  // namespace
