// Where the picture goes in the window: the worked values and the edge cases of the
// destination rectangle rule both presenters share.
#include <gtest/gtest.h>

#include "video/video_modes.h"

namespace {

// out_w and out_h are the window, src_h is the picture height, an aspect of 0 means fill the
// window, and expected is x, y, w, h.
struct rect_case {
    const char* name;
    int32_t out_w, out_h, src_h;
    bool integer;
    float aspect;
    dest_rect expected;
};

constexpr float four_three = 4.0f / 3.0f;
constexpr float sixteen_nine = 16.0f / 9.0f;

// With integer scaling the height is the largest whole multiple of src_h that fits, at least one:
// 720 / 256 gives 512, 512 * 4 / 3 rounds down to 682, and (1280 - 682) / 2 = 299. At 300 by 200,
// 256 rows overflow the window, so y is negative and the width stops at 300.
const rect_case cases[] = {
    {"1280x720 at 4:3: bars left and right", 1280, 720, 256, false, four_three, {160, 0, 960, 720}},
    {"1280x720 at 4:3 with integer scaling", 1280, 720, 256, true, four_three, {299, 104, 682, 512}},
    {"1280x720 at 16:9 fills exactly", 1280, 720, 256, false, sixteen_nine, {0, 0, 1280, 720}},
    {"fill the window with integer scaling keeps the full width", 1280, 720, 256, true, 0.0f, {0, 104, 1280, 512}},
    {"window shorter than the picture: one times, cropped above", 300, 200, 256, true, four_three, {0, -28, 300, 256}},
    {"narrow window: bars above and below", 600, 900, 254, false, four_three, {0, 225, 600, 450}},
    {"fill the window covers everything", 1000, 500, 254, false, 0.0f, {0, 0, 1000, 500}},
    {"integer scaling ignored for an empty picture", 1280, 720, 0, true, four_three, {160, 0, 960, 720}},
    {"16:10", 1600, 1200, 254, false, 1.6f, {0, 100, 1600, 1000}},
};

}  // namespace

TEST(compute_dest_rect, worked_values_and_edge_cases) {
    for (const rect_case& c : cases) {
        dest_rect r = compute_dest_rect(c.out_w, c.out_h, c.src_h, c.integer, c.aspect);
        EXPECT_EQ(r, c.expected) << c.name << ": got (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
    }
}

// Modes 0 to 3 give 4:3, 16:9, 16:10 and fill; an index below 0 clamps to mode 0 and one above 3
// clamps to fill.
TEST(aspect_ratio, table_values_and_clamping) {
    EXPECT_FLOAT_EQ(aspect_ratio(0), 1.3333334f);
    EXPECT_FLOAT_EQ(aspect_ratio(1), 1.7777778f);
    EXPECT_FLOAT_EQ(aspect_ratio(2), 1.6f);
    EXPECT_FLOAT_EQ(aspect_ratio(3), 0.0f);
    EXPECT_FLOAT_EQ(aspect_ratio(9), 0.0f);
    EXPECT_FLOAT_EQ(aspect_ratio(-1), 1.3333334f);
}
