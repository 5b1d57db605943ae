// Board A's frame conversion keeps rows whose pixels did not change: a palette change must
// still recolour the whole picture, and a changed row must be converted again.
#include <gtest/gtest.h>

#include "kestrel_fixture.h"

namespace {

constexpr uint32_t palette = 0x01800000;

TEST(KestrelFrame, UnchangedRowsFollowPaletteChangesAndChangedRowsAreConverted) {
    auto board = make_kestrel();
    const int pixels = 400 * 254;
    board->poke(palette, 0x001F, 0xFFFF);  // colour 0 blue: the blank picture shows it
    board->run_frame();
    ASSERT_EQ(board->frame_buffer()[0], 0xFF0000FFu);

    // Same pixels, colour 0 rewritten unchanged and then changed: every row recoloured.
    board->poke(palette, 0x001F, 0xFFFF);
    board->run_frame();
    EXPECT_EQ(board->frame_buffer()[pixels - 1], 0xFF0000FFu);
    board->poke(palette, 0x7C00, 0xFFFF);
    board->run_frame();
    for (int i = 0; i < pixels; ++i) ASSERT_EQ(board->frame_buffer()[i], 0xFFFF0000u) << i;

    // One pixel of one row changed in the screen bitmap: that row alone differs, and is
    // converted again when the next frame draws it blank once more.
    board->poke(palette + 16 * 5, 0x03E0, 0xFFFF);  // colour 5 green
    board->run_frame();
    screen_device& screen = board->machine().screen();
    const rectangle visible = screen.visible_area();
    screen.render_to_line(visible.max_y);  // this frame's lines drawn now, then one changed
    screen.bitmap().row(visible.min_y + 100)[visible.min_x + 7] = 5;
    board->run_frame();
    EXPECT_EQ(board->frame_buffer()[100 * 400 + 7], 0xFF00FF00u);
    EXPECT_EQ(board->frame_buffer()[100 * 400 + 8], 0xFFFF0000u);
    EXPECT_EQ(board->frame_buffer()[99 * 400 + 7], 0xFFFF0000u);
    board->run_frame();
    EXPECT_EQ(board->frame_buffer()[100 * 400 + 7], 0xFFFF0000u);
}

}  // namespace
