// The window modes against every instruction that draws at XY addresses: what is drawn, V,
// the pending window violation (WV in INTPEND) and the trap it raises once interrupts are on.
//
// W=1 (hit detection) never draws: it only tells whether something would land inside the
// window. W=2 draws only what lies wholly inside and reports anything outside. W=3 clips
// silently, with V telling that something was left out.
#include <set>
#include <utility>

#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// The window is (2,1)-(5,3); every shape is drawn in colour 7 over a clear 10 x 6 picture.
constexpr int window_x0 = 2, window_y0 = 1, window_x1 = 5, window_y1 = 3;

enum class shape { pixel, array, line };  // one pixel; 3 x 2 pixels; 4 pixels to the right
enum class placement { inside, partly, outside };

struct instruction_case {
    const char* name;
    shape kind;
    // Code drawing the shape with its upper left pixel at (x, y).
    std::string (*code)(int x, int y);
};

const instruction_case instructions[] = {
    {"pixt Rs, *Rd.XY", shape::pixel,
     [](int x, int y) { return "  movi 0x77, a2\n  movi " + xy(x, y) + ", a3\n  pixt a2, *a3.XY\n"; }},
    {"pixt *Rs.XY, *Rd.XY", shape::pixel,  // the source pixel is at (0, 8), outside the picture
     [](int x, int y) { return "  movi " + xy(0, 8) + ", a2\n  movi " + xy(x, y) + ", a3\n  pixt *a2.XY, *a3.XY\n"; }},
    {"drav", shape::pixel, [](int x, int y) { return "  movi " + xy(x, y) + ", a3\n  drav a1, a3\n"; }},
    {"line", shape::line,
     [](int x, int y) {
         return "  movi " + xy(x, y) + ", b2\n  movi " + xy(3, 0) + ", b7\n  movi -3, b0\n  movk 4, b10\n"
                "  movi " + xy(1, 1) + ", b11\n  movi " + xy(1, 0) + ", b12\n  line 0\n";
     }},
    {"fill XY", shape::array,
     [](int x, int y) { return "  movi " + xy(x, y) + ", b2\n  movi 0x00020003, b7\n  fill XY\n"; }},
    {"pixblt L, XY", shape::array,  // the sheet is all 7s
     [](int x, int y) {
         return "  movi " + hex(graphics_rig::sheet.base) + ", b0\n  movi " + xy(x, y) +
                ", b2\n  movi 0x00020003, b7\n  pixblt L, XY\n";
     }},
    {"pixblt XY, XY", shape::array,  // from (0, 8): rows 8 and 9 are all 7s
     [](int x, int y) {
         return "  movi " + xy(0, 8) + ", b0\n  movi " + xy(x, y) + ", b2\n  movi 0x00020003, b7\n  pixblt XY, XY\n";
     }},
    {"pixblt B, XY", shape::array,  // the sheet's bits are all ones: COLOR1 everywhere
     [](int x, int y) {
         return "  movi " + hex(graphics_rig::sheet.base) + ", b0\n  movi " + xy(x, y) +
                ", b2\n  movi 0x00020003, b7\n  pixblt B, XY\n";
     }},
};

// What the mode does with a shape placed so: which of its pixels are drawn, V afterwards and
// whether a window violation is requested.
enum class drawn { all, none, inside };
struct outcome {
    drawn pixels;
    bool v;
    bool violation;
};
outcome expected(int mode, placement where, shape kind) {
    switch (mode) {
        case 0: return {drawn::all, false, false};
        case 1: return {drawn::none, where != placement::outside, where != placement::outside};
        case 2:
            if (where == placement::inside) return {drawn::all, false, false};
            // A line draws up to the first pixel outside and stops there; an array is refused whole.
            return {kind == shape::line ? drawn::inside : drawn::none, true, true};
        default: return {drawn::inside, where != placement::inside, false};
    }
}

std::set<std::pair<int, int>> pixels_of(shape kind, int x, int y) {
    std::set<std::pair<int, int>> pixels;
    if (kind == shape::pixel) pixels.insert({x, y});
    if (kind == shape::line)
        for (int i = 0; i < 4; ++i) pixels.insert({x + i, y});
    if (kind == shape::array)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) pixels.insert({x + c, y + r});
    return pixels;
}

bool in_window(int x, int y) { return x >= window_x0 && x <= window_x1 && y >= window_y0 && y <= window_y1; }

TEST(Tms34010GraphicsWindow, EachModeDrawsAndReportsAsTheManualSays) {
    struct place_case {
        placement where;
        int x, y;
    };
    const place_case single[] = {{placement::inside, 3, 2}, {placement::outside, 7, 2}};
    // Lines start inside when partly in, so that W=2 has something to draw before it stops.
    const place_case spread[] = {{placement::inside, 2, 1}, {placement::partly, 4, 2}, {placement::outside, 6, 4}};
    for (const instruction_case& ins : instructions) {
        const bool one_pixel = ins.kind == shape::pixel;
        for (const place_case& at : one_pixel ? std::vector<place_case>(std::begin(single), std::end(single))
                                              : std::vector<place_case>(std::begin(spread), std::end(spread))) {
            for (int mode = 0; mode < 4; ++mode) {
                const outcome want = expected(mode, at.where, ins.kind);
                SCOPED_TRACE(std::string(ins.name) + " W=" + std::to_string(mode) + " at " + xy(at.x, at.y));
                graphics_rig rig;
                // Interrupts stay off across the instruction so WV can be seen pending; turning
                // them on afterwards takes the trap.
                std::string program = rig.setup(8, ctl_w(mode)) + "  movi " + xy(window_x0, window_y0) +
                                      ", b5\n  movi " + xy(window_x1, window_y1) + ", b6\n" +
                                      "  movi 0x0800, a0\n  move a0, @" + hex(io_intenb) + ", 0\n" +
                                      "  clr a9\n  movi 0x77777777, b9\n  movi " + xy(1, 0) + ", a1\n" +
                                      "  move a1, a1\n" +  // V clear
                                      ins.code(at.x, at.y) + "  getst a8\n  move @" + hex(io_intpend) +
                                      ", a7, 0\n  eint\n  nop\n"
                                      "done: jruc done\n"
                                      "wv: addk 1, a9\n  clr a0\n  move a0, @" + hex(io_intpend) + ", 0\n  reti\n";
                rig.clear(graphics_rig::sheet, 0, 0, 4, 2, '7');
                rig.clear(graphics_rig::frame, 0, 8, 4, 2, '7');
                rig.load(program);
                rig.set_vector(trap_wv, rig.label("wv"));
                rig.run_to("done");

                const auto shape_pixels = pixels_of(ins.kind, at.x, at.y);
                std::string picture;
                for (int y = 0; y < 6; ++y) {
                    if (y) picture += '\n';
                    for (int x = 0; x < 10; ++x) {
                        const bool in_shape = shape_pixels.count({x, y}) > 0;
                        const bool shown = in_shape && (want.pixels == drawn::all ||
                                                        (want.pixels == drawn::inside && in_window(x, y)));
                        picture += shown ? '7' : '.';
                    }
                }
                EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 10, 6), picture);
                EXPECT_EQ((rig.a(8) & st_v) != 0, want.v);
                EXPECT_EQ((rig.a(7) & int_wv) != 0, want.violation);
                EXPECT_EQ(rig.a(9), want.violation ? 1u : 0u);
            }
        }
    }
}

// Hit detection along a line: nothing is drawn, and the line stops on the first pixel inside
// the window with DADDR and COUNT there, as a program uses it to find where a path enters.
TEST(Tms34010GraphicsWindow, HitDetectionStopsALineWhereItEntersTheWindow) {
    graphics_rig rig;
    rig.load(rig.setup(8, ctl_w(1)) + "  movi " + xy(window_x0, window_y0) + ", b5\n  movi " +
             xy(window_x1, window_y1) + ", b6\n  movi 0x77777777, b9\n"
             "  movi " + xy(0, 2) + ", b2\n  movi " + xy(5, 0) + ", b7\n  movi -5, b0\n  movk 6, b10\n"
             "  movi " + xy(1, 1) + ", b11\n  movi " + xy(1, 0) + ", b12\n  line 0\n  getst a8\n"
             "done: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 8, 4), lines({"........", "........", "........", "........"}));
    EXPECT_EQ(rig.b(DADDR), uint32_t(2 << 16 | 2));
    EXPECT_EQ(rig.b(COUNT), 4u);
    EXPECT_NE(rig.a(8) & st_v, 0u);
}

}  // namespace
