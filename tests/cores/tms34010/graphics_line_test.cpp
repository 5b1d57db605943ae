// LINE 0 and LINE 1: Bresenham steps from registers the program sets up (DADDR the start,
// DYDX b:a, SADDR 2b - a, COUNT a + 1, INC1 the diagonal and INC2 the straight step).
#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// The set-up the User's Guide has the program compute for a line between two points.
std::string line_setup(int x0, int y0, int x1, int y1) {
    int dx = x1 - x0, dy = y1 - y0;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int a = std::max(std::abs(dx), std::abs(dy)), b = std::min(std::abs(dx), std::abs(dy));
    bool x_major = std::abs(dx) >= std::abs(dy);
    return "  movi " + xy(x0, y0) + ", b2\n  movi " + xy(a, b) + ", b7\n  movi " + hex(uint32_t(2 * b - a)) +
           ", b0\n  movi " + hex(uint32_t(a + 1)) + ", b10\n  movi " + xy(sx, sy) + ", b11\n  movi " +
           (x_major ? xy(sx, 0) : xy(0, sy)) + ", b12\n  movi 0x77777777, b9\n";
}

TEST(Tms34010GraphicsLine, LinesCoverTheSamePixelsInBothDirections) {
    struct line_case {
        const char* name;
        int variant;
        int x0, y0, x1, y1;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> shallow = {"........", ".77.....", "...77...", ".....77.", "........", "........"};
    const std::vector<std::string> steep = {"..7.....", "..7.....", "..7.....", "...7....", "...7....", "...7...."};
    const line_case cases[] = {
        {"shallow right", 0, 1, 1, 6, 3, shallow},
        {"shallow left", 0, 6, 3, 1, 1, shallow},
        {"steep down", 0, 2, 0, 3, 5, steep},
        {"steep up", 0, 3, 5, 2, 0, steep},
        // On a tie (d = 0) LINE 0 steps diagonally and LINE 1 straight.
        {"tie, line 0", 0, 0, 0, 4, 2, {"7.......", ".77.....", "...77...", "........", "........", "........"}},
        {"tie, line 1", 1, 0, 0, 4, 2, {"77......", "..77....", "....7...", "........", "........", "........"}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics_rig rig;
        rig.load(rig.setup(8) + line_setup(c.x0, c.y0, c.x1, c.y1) + "  line " + std::to_string(c.variant) +
                 "\ndone: jruc done\n");
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 8, 6), lines(c.expected));
        EXPECT_EQ(rig.b(COUNT), 0u);
    }
}

TEST(Tms34010GraphicsLine, EndsOnePixelPastTheLastWithTheDecisionVariable) {
    graphics_rig rig;
    rig.load(rig.setup(4) + line_setup(1, 1, 6, 3) + "  line 0\ndone: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.b(DADDR), uint32_t(3 << 16 | 7));
    EXPECT_EQ(rig.b(SADDR), 3u);
    EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 8, 4), lines({"........", ".77.....", "...77...", ".....77."}));
}

// W=3 leaves out the pixels outside the window and carries on; W=2 stops at the first one,
// with DADDR and COUNT there and the WV trap taken.
TEST(Tms34010GraphicsLine, WindowClipsOrStopsTheLine) {
    struct window_case {
        int mode;
        std::vector<std::string> expected;
        uint32_t count, daddr;
        int traps;
    };
    const window_case cases[] = {
        {3, {"........", ".77.....", "...7....", "........"}, 0, uint32_t(3 << 16 | 7), 0},
        {2, {"........", ".77.....", "...7....", "........"}, 3, uint32_t(2 << 16 | 4), 1},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(c.mode);
        graphics_rig rig;
        rig.load(rig.setup(8, ctl_w(c.mode)) + "  movi " + xy(0, 0) + ", b5\n  movi " + xy(3, 9) + ", b6\n" +
                 "  movi 0x0800, a0\n  move a0, @" + hex(io_intenb) + ", 0\n  eint\n  clr a9\n" +
                 line_setup(1, 1, 6, 3) + "  line 0\ndone: jruc done\n" +
                 "wv: addk 1, a9\n  clr a0\n  move a0, @" + hex(io_intpend) + ", 0\n  reti\n");
        rig.set_vector(trap_wv, rig.label("wv"));
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 8, 4), lines(c.expected));
        EXPECT_EQ(rig.b(COUNT), c.count);
        EXPECT_EQ(rig.b(DADDR), c.daddr);
        EXPECT_EQ(rig.a(9), uint32_t(c.traps));
    }
}

}  // namespace
