// The main processor's PIXBLT and FILL reach video RAM a row at a time (the board's
// read_words and write_words); each word must land in the cells exactly as a single write
// would put it, in both bank modes, and mark its block for the state hash.
#include <gtest/gtest.h>

#include "boards/machine_state.h"
#include "kestrel_fixture.h"

namespace {

// 8-bit pixels on a 4096-bit pitch: pixel (x, y) is cell y * 512 + x. PALETTE is 0x0102, so
// with bank select set even cells take bank 0x02 and odd cells bank 0x01.
const char* const program =
    "start: movi 0x01100000, sp\n"
    "  movk 8, a0\n  move a0, @0xC0000150, 0\n"                     // PSIZE
    "  movi 0x1000, a1\n  lmo a1, a0\n  move a0, @0xC0000140, 0\n  move a0, @0xC0000130, 0\n"
    "  clr b4\n"
    "  movi 0x0102, a0\n  move a0, @0x01A80080, 0\n"                 // PALETTE
    "  movi 0x20, a0\n  move a0, @0x01B00000, 0\n"                   // bank select on
    "  movi 0x5A5A5A5A, b9\n  movi 0x0005000B, b2\n  movi 0x00010005, b7\n  fill XY\n"  // (11,5), 5 wide
    "  movi 0x20, a0\n  move a0, @0xC00000B0, 0\n"                   // CONTROL: transparency
    "  movi 0x0005000A, b0\n  movi 0x00070014, b2\n  movi 0x00010008, b7\n  pixblt XY, XY\n"  // to (20,7)
    "  clr a0\n  move a0, @0xC00000B0, 0\n  move a0, @0x01B00000, 0\n"  // bank select off
    "  movi 0x00090003, b2\n  movi 0x00010002, b7\n  fill XY\n"      // (3,9), 2 wide
    "done: jruc done\n"
    "  .org 0xFFFFFFE0\n  .long start\n";

TEST(KestrelVramRows, PixelArraysStoreCellsAsSingleWritesWould) {
    auto board = make_kestrel(program);
    board->reset();
    machine_state_hash(*board);  // from here on only marked blocks are read again
    board->run_frame();
    const uint16_t* cells = board->blitter().vram();
    auto row = [&](int y, int x0, int count) {
        return std::vector<uint16_t>(cells + y * 512 + x0, cells + y * 512 + x0 + count);
    };
    // The fill starts on an odd pixel: its first word is written through the high lane only.
    EXPECT_EQ(row(5, 10, 7), (std::vector<uint16_t>{0, 0x015A, 0x025A, 0x015A, 0x025A, 0x015A, 0}));
    // The copy of pixels 10-17 of row 5 leaves the transparent ones (10, 16, 17) alone.
    EXPECT_EQ(row(7, 20, 9), (std::vector<uint16_t>{0, 0x015A, 0x025A, 0x015A, 0x025A, 0x015A, 0, 0, 0}));
    // Bank select clear: only the high bytes take the pixels.
    EXPECT_EQ(row(9, 2, 4), (std::vector<uint16_t>{0, 0x5A00, 0x5A00, 0}));
    // Every block written was marked: the per-frame hash agrees with hashing everything.
    EXPECT_EQ(machine_state_hash(*board), machine_state_hash(*board, false));
}

}  // namespace
