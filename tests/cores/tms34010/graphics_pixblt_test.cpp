// PIXBLT in its six forms and FILL: pixel sizes, unaligned arrays, directions and corner
// adjust, binary expansion, windows, and suspension by interrupts.
#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// The digits as the rig's current pixel size shows them.
std::string shown(const graphics_rig& rig, std::string text) {
    // Each digit other than a newline is mapped through value_of and back through char_of, so an
    // expected picture written in full digits prints the way the rig's current pixel size stores
    // it. Newlines are kept, so multi-row pictures built by lines() or written with "\n" compare
    // directly with picture().
    for (char& c : text)
        if (c != '\n') c = rig.char_of(rig.value_of(c));
    return text;
}

// Three rows of five pixels that include '.' cells. The copy, window and clipping tests all move
// this same array, so their expected pictures can be checked against one another.
const std::vector<std::string> source_image = {"1.345", "6789a", "bcde."};

// The operand text goes straight into the assembled PIXBLT. The two flags choose whether the test
// names each side by XY coordinates or by a linear bit address.
struct form_case {
    const char* form;
    bool src_xy, dst_xy;
};
// The four pixel-to-pixel forms. The binary-source forms need a one-bit source and their own
// colours, so they have their own test below.
const form_case pixel_forms[] = {{"L, L", false, false}, {"L, XY", false, true}, {"XY, L", true, false}, {"XY, XY", true, true}};

// A source with a 0 pixel, at addresses that straddle words, copied into a framed
// destination: the frame must survive and the copy must be exact.
TEST(Tms34010GraphicsPixblt, PixelFormsCopyExactlyAtEveryPixelSize) {
    // At 1, 2 and 4 bits a source at x = 3 and a destination at x = 7 start partway into a word.
    // At 8 and 16 bits the five-pixel rows run across word boundaries.
    for (int size : {1, 2, 4, 8, 16}) {
        for (const form_case& f : pixel_forms) {
            SCOPED_TRACE("pixblt " + std::string(f.form) + " at " + std::to_string(size) + " bits");
            graphics_rig rig;
            std::string program = rig.setup(size);
            // XY sources are painted in the frame at (2, 8), below the five rows the check reads.
            // Linear sources sit in the sheet at (3, 1) and are named by their bit address.
            if (f.src_xy) {
                program += "  movi " + xy(2, 8) + ", b0\n";
                rig.paint(graphics_rig::frame, 2, 8, source_image);
            } else {
                program += "  movi " + hex(rig.address(graphics_rig::sheet, 3, 1)) + ", b0\n";
                rig.paint(graphics_rig::sheet, 3, 1, source_image);
            }
            // Both branches name the same pixel (7, 1), so all four forms must produce one
            // picture.
            program += f.dst_xy ? "  movi " + xy(7, 1) + ", b2\n"
                                : "  movi " + hex(rig.address(graphics_rig::frame, 7, 1)) + ", b2\n";
            // DYDX holds 3 rows in the high half and 5 pixels in the low half, the size of
            // source_image.
            program += "  movi 0x00030005, b7\n  pixblt " + std::string(f.form) + "\ndone: jruc done\n";
            // The '5' border is one pixel wider than the 5 x 3 destination on every side. A write
            // outside the array shows up as a changed border digit.
            rig.clear(graphics_rig::frame, 6, 0, 7, 5, '5');
            rig.load(program);
            rig.run_to("done");
            // The '.' cells arrive as '.', so zero pixels are copied like any other value and are
            // not skipped.
            EXPECT_EQ(rig.picture(graphics_rig::frame, 6, 0, 7, 5),
                      shown(rig, lines({"5555555", "51.3455", "56789a5", "5bcde.5", "5555555"})));
            // COUNT is expected to be zero and the ST P bit clear once the transfer has run to its
            // end.
            EXPECT_EQ(rig.b(COUNT), 0u);
            EXPECT_EQ(rig.st() & st_p, 0u);
        }
    }
}

// Binary source bits (1 per pixel) become COLOR1 and COLOR0; with transparency a COLOR0 of 0
// leaves the background.
TEST(Tms34010GraphicsPixblt, BinaryFormsExpandThroughColor0AndColor1) {
    // The expected field is one newline-joined string, passed to shown() without lines(). The
    // control field goes to setup() together with the pixel size.
    struct binary_case {
        const char* form;
        int size;
        uint16_t control;
        const char* expected;
    };
    const binary_case cases[] = {
        {"B, L", 4, 0, "5555555\n5d22dd5\n52dddd5\n5555555"},
        {"B, XY", 8, 0, "5555555\n5d22dd5\n52dddd5\n5555555"},
        {"B, XY", 2, 0, "5555555\n5d22dd5\n52dddd5\n5555555"},
        {"B, L", 1, 0, "5555555\n5d22dd5\n52dddd5\n5555555"},
        {"B, XY", 16, ctl_t, "5555555\n5d55dd5\n55dddd5\n5555555"},
        {"B, L", 4, ctl_t, "5555555\n5d55dd5\n55dddd5\n5555555"},
    };
    for (const binary_case& c : cases) {
        SCOPED_TRACE("pixblt " + std::string(c.form) + " at " + std::to_string(c.size));
        graphics_rig rig;
        // Painting at psize 1 stores the source at one bit per pixel, which is the layout the B
        // forms read. The destination's pixel size comes from setup(c.size) below.
        rig.psize = 1;
        rig.paint(graphics_rig::sheet, 13, 0, {"1..11", ".1111"});
        std::string program = rig.setup(c.size, c.control);
        bool xy_dest = std::string(c.form) == "B, XY";
        // Bit 13 of the sheet is where paint put x = 13 at one bit per pixel, so the binary source
        // starts partway into a word.
        program += "  movi " + hex(graphics_rig::sheet.base + 13) + ", b0\n";
        program += xy_dest ? "  movi " + xy(1, 1) + ", b2\n"
                           : "  movi " + hex(rig.address(graphics_rig::frame, 1, 1)) + ", b2\n";
        // B8 is loaded with the digit '2' and B9 with 'd'. In row "1..11" the 1 bits become 'd'
        // and the 0 bits become '2', which gives "d22dd".
        program += "  movi 0x00020005, b7\n"
                   "  movi " + hex(rig.pattern('2')) + ", b8\n"
                   "  movi " + hex(rig.pattern('d')) + ", b9\n";
        // Under transparency, COLOR0 is cleared, so every 0 source bit produces a 0 result. T
        // skips those pixels and the '5' background stays, giving "d55dd".
        if (c.control & ctl_t) program += "  clr b8\n";
        program += "  pixblt " + std::string(c.form) + "\ndone: jruc done\n";
        rig.clear(graphics_rig::frame, 0, 0, 7, 4, '5');
        rig.load(program);
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 7, 4), shown(rig, c.expected));
    }
}

// Overlapping moves: PBH copies each row from its right end, PBV starts with the bottom
// row; the addresses still name the upper left corners, whatever the direction.
TEST(Tms34010GraphicsPixblt, DirectionBitsMakeOverlappingMovesCopy) {
    // dx and dy are kept small, so the destination block overlaps the source it is copied from.
    struct direction_case {
        const char* form;
        uint16_t control;
        int size;
        int dx, dy;  // where the 6 x 3 block moves, from (1, 1)
        std::vector<std::string> expected;
    };
    // In the first case the 6-wide block moves right by 3. A copy from the left end would read
    // pixels it had already overwritten, so row 1 would repeat "123" instead of ending in "456".
    // The second case does the same with rows and PBV, and the third with both bits set on linear
    // addresses.
    const direction_case cases[] = {
        {"XY, XY", ctl_pbh, 8, 3, 0,
         {"...........", ".123123456.", ".789789.3a.", ".cdecdef12.", "...........", "..........."}},
        {"XY, XY", ctl_pbv, 4, 0, 2,
         {"...........", ".123456....", ".789.3a....", ".123456....", ".789.3a....", ".cdef12...."}},
        {"L, L", ctl_pbh | ctl_pbv, 16, 1, 1,
         {"...........", ".123456....", ".7123456...", ".c789.3a...", "..cdef12...", "..........."}},
    };
    for (const direction_case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " by " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        graphics_rig rig;
        std::string program = rig.setup(c.size, c.control);
        bool linear = std::string(c.form) == "L, L";
        // Linear forms get the frame bit address of (x, y) and XY forms get the coordinates, so
        // one case list drives both kinds of addressing.
        auto where = [&](int x, int y) { return linear ? hex(rig.address(graphics_rig::frame, x, y)) : xy(x, y); };
        program += "  movi " + where(1, 1) + ", b0\n  movi " + where(1 + c.dx, 1 + c.dy) + ", b2\n";
        if (linear) program += "  move b3, b1\n";  // both arrays in the frame
        program += "  movi 0x00030006, b7\n  pixblt " + std::string(c.form) + "\ndone: jruc done\n";
        // The block is painted at (1, 1) before loading. Each case's destination overlaps it, so
        // copying in the wrong order would change the expected digits.
        rig.paint(graphics_rig::frame, 1, 1, {"123456", "789.3a", "cdef12"});
        rig.load(program);
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 11, 6), shown(rig, lines(c.expected)));
    }
}

// The window program shared by the window tests: WSTART/WEND from the case, WV enabled,
// and a handler for trap 11 that counts in A9 and acknowledges.
std::string window_program(graphics_rig& rig, int size, uint16_t control, int x0, int y0, int x1, int y1) {
    // Callers append their own body, the done label and window_handler to this text. A9 is cleared
    // here so it counts handler runs from zero.
    return rig.setup(size, control) + "  movi " + xy(x0, y0) + ", b5\n  movi " + xy(x1, y1) + ", b6\n" +
           "  movi 0x0800, a0\n  move a0, @" + hex(io_intenb) + ", 0\n  eint\n  clr a9\n";
}
// Callers must point trap_wv at the "wv" label with set_vector after loading. The zero write
// acknowledges the request before RETI returns to the interrupted program.
const char* window_handler =
    "wv: addk 1, a9\n"
    "  clr a0\n  move a0, @0xC0000120, 0\n"
    "  reti\n";

// PIXBLT L,XY of a 5 x 3 array at (1, 0) under each window mode.
TEST(Tms34010GraphicsPixblt, WindowModesOnArrays) {
    // v is the V bit that GETST reads straight after the PIXBLT. daddr and dydx are the register
    // values left once the instruction ends.
    struct window_case {
        int mode;
        int x0, y0, x1, y1;  // window
        std::vector<std::string> expected;
        bool v;
        int traps;
        uint32_t daddr, dydx;  // after
    };
    const std::vector<std::string> untouched = {"5555555", "5555555", "5555555", "5555555"};
    const std::vector<std::string> whole = {"51.3455", "56789a5", "5bcde.5", "5555555"};
    // With window (2, 1)-(5, 2), the array at (1, 0) loses its first column and first row. Under
    // W=3 that clipped part is drawn, V is set, DYDX becomes 2 rows by 4 pixels, and DADDR ends
    // one row below it at y = 3, x = 2. Under W=1 nothing is drawn and the trap is taken, but
    // DADDR (1, 2) and DYDX still hold that clipped rectangle. Under W=2 the trap is taken with
    // DADDR and DYDX unchanged.
    const window_case cases[] = {
        {0, 2, 1, 5, 2, whole, false, 0, 0x00030001, 0x00030005},
        {3, 2, 1, 5, 2, {"5555555", "55789a5", "55cde.5", "5555555"}, true, 0, 0x00030002, 0x00020004},
        {3, 0, 0, 9, 9, whole, false, 0, 0x00030001, 0x00030005},
        {3, 7, 0, 9, 9, untouched, true, 0, 0x00000001, 0x00030005},
        {2, 2, 1, 5, 2, untouched, true, 1, 0x00000001, 0x00030005},
        {2, 1, 0, 5, 2, whole, false, 0, 0x00030001, 0x00030005},
        {1, 2, 1, 5, 2, untouched, true, 1, 0x00010002, 0x00020004},
        {1, 7, 0, 9, 9, untouched, false, 0, 0x00000001, 0x00030005},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE("W=" + std::to_string(c.mode) + " window " + std::to_string(c.x0) + "," + std::to_string(c.y0) +
                     "-" + std::to_string(c.x1) + "," + std::to_string(c.y1));
        graphics_rig rig;
        // GETST comes right after the PIXBLT, so A8 holds V as the instruction left it, before the
        // done loop runs.
        std::string program = window_program(rig, 8, ctl_w(c.mode), c.x0, c.y0, c.x1, c.y1) +
            "  movi " + hex(rig.address(graphics_rig::sheet, 0, 0)) + ", b0\n"
            "  movi " + xy(1, 0) + ", b2\n  movi 0x00030005, b7\n"
            "  pixblt L, XY\n  getst a8\n"
            "done: jruc done\n" + window_handler;
        rig.paint(graphics_rig::sheet, 0, 0, source_image);
        rig.clear(graphics_rig::frame, 0, 0, 7, 4, '5');
        rig.load(program);
        // The handler's address is only known once the program is assembled, so the vector is set
        // after load.
        rig.set_vector(trap_wv, rig.label("wv"));
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 7, 4), lines(c.expected));
        EXPECT_EQ((rig.a(8) & st_v) != 0, c.v);
        EXPECT_EQ(rig.a(9), uint32_t(c.traps));
        EXPECT_EQ(rig.b(DADDR), c.daddr);  // one row past the array when drawn
        EXPECT_EQ(rig.b(DYDX), c.dydx);
    }
}

// Clipping moves the source start with the destination: by pixels for XY and pixel
// sources, by bits for binary ones, by rows through the source pitch.
TEST(Tms34010GraphicsPixblt, ClippingOffsetsEachKindOfSource) {
    struct clip_case {
        const char* instruction;
        int size;
        std::vector<std::string> expected;
    };
    // Each case uses window (2, 1)-(5, 2) with W=3, so the drawn part starts one pixel right and
    // one row down. For the B form the second row "1.11" of the clipped rows becomes "d2d2". FILL
    // has no source, so the only change it shows is the clipped rectangle.
    const clip_case cases[] = {
        {"pixblt XY, XY", 4, {"5555555", "55789a5", "55cde.5", "5555555"}},
        {"pixblt L, XY", 16, {"5555555", "55789a5", "55cde.5", "5555555"}},
        {"pixblt B, XY", 8, {"5555555", "55dddd5", "55d2d25", "5555555"}},
        {"fill XY", 2, {"5555555", "55dddd5", "55dddd5", "5555555"}},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(std::string(c.instruction) + " at " + std::to_string(c.size));
        graphics_rig rig;
        std::string program = window_program(rig, c.size, ctl_w(3), 2, 1, 5, 2);
        std::string form = c.instruction;
        // Each kind of source sits at a different place: x = 3 in the frame, (2, 3) in the sheet,
        // and bit 7 of row 2 for binary. A start offset in the wrong unit, or one without the row
        // pitch, reads pixels from outside the array.
        if (form == "pixblt XY, XY") {
            rig.paint(graphics_rig::frame, 3, 10, source_image);
            program += "  movi " + xy(3, 10) + ", b0\n";
        } else if (form == "pixblt L, XY") {
            rig.paint(graphics_rig::sheet, 2, 3, source_image);
            program += "  movi " + hex(rig.address(graphics_rig::sheet, 2, 3)) + ", b0\n";
        } else if (form == "pixblt B, XY") {
            // The pixel size goes back to c.size after painting, so the later shown() check maps
            // digits at the destination's size rather than at one bit.
            rig.psize = 1;
            rig.paint(graphics_rig::sheet, 7, 2, {"1..11", ".1111", "11.1."});
            rig.psize = c.size;
            program += "  movi " + hex(graphics_rig::sheet.base + 2 * graphics_rig::sheet.pitch + 7) + ", b0\n";
        }
        // No vector is set here. W=3 clips without trapping, matching the trap count of 0 in
        // WindowModesOnArrays.
        program += "  movi " + xy(1, 0) + ", b2\n  movi 0x00030005, b7\n"
                   "  movi " + hex(rig.pattern('2')) + ", b8\n  movi " + hex(rig.pattern('d')) + ", b9\n  " +
                   form + "\ndone: jruc done\n" + window_handler;
        rig.clear(graphics_rig::frame, 0, 0, 7, 4, '5');
        rig.load(program);
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 7, 4), shown(rig, lines(c.expected)));
    }
}

// FILL L draws rows at DPTCH from any pixel address, leaving the pixels around untouched.
TEST(Tms34010GraphicsPixblt, FillLinearCoversUnalignedRows) {
    // The 19-pixel rows start at x = 3. At 1 and 4 bits per pixel they start and end partway into
    // words, and at 16 bits they cover whole words.
    for (int size : {1, 4, 16}) {
        SCOPED_TRACE(size);
        graphics_rig rig;
        std::string program = rig.setup(size);
        program += "  movi " + hex(rig.address(graphics_rig::frame, 3, 1)) + ", b2\n" +
                              "  movi 0x00020013, b7\n  movi " + hex(rig.pattern('7')) + ", b9\n  fill L\n" +
                              "done: jruc done\n";
        // The 'a' border catches any write before x = 3, after x = 21, or outside rows 1 and 2.
        rig.clear(graphics_rig::frame, 0, 0, 24, 4, 'a');
        rig.load(program);
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 24, 4),
                  shown(rig, lines({"aaaaaaaaaaaaaaaaaaaaaaaa", "aaa7777777777777777777aa", "aaa7777777777777777777aa",
                                    "aaaaaaaaaaaaaaaaaaaaaaaa"})));
    }
}

// With DPYCTL SRT set, reads load and writes store the video shift register: a PIXBLT
// copies rows through it and memory itself is never written.
TEST(Tms34010GraphicsPixblt, ShiftRegisterModeTurnsRowsIntoTransfers) {
    graphics_rig rig;
    std::vector<std::pair<char, uint32_t>> transfers;
    // '<' records each transfer into the shift register made in place of a read, and '>' each
    // transfer out of it made in place of a write. Both record the address used.
    rig.cpu.set_to_shiftreg_callback([&](uint32_t address, uint16_t*) { transfers.push_back({'<', address}); });
    rig.cpu.set_from_shiftreg_callback([&](uint32_t address, uint16_t*) { transfers.push_back({'>', address}); });
    // The source lies 0x2000 bits past the destination. At the frame's row pitch of 0x400 that is
    // eight rows away, clear of destination rows 0, 1 and 5.
    const uint32_t src = graphics_rig::frame.base + 0x2000, dst = graphics_rig::frame.base;
    std::string program = rig.setup(16);
    program += "  movi 0x4800, a0\n  move a0, @0xC0000080, 0\n"  // DPYCTL: NIL, SRT
               "  movi " + hex(src) + ", b0\n  move b3, b1\n  movi " + hex(dst) + ", b2\n"
               "  movi 0x00020040, b7\n  pixblt L, L\n"
               "  movi " + xy(0, 5) + ", b2\n  movi 0x00010040, b7\n  fill XY\n"
               "  movi " + hex(src) + ", a1\n  pixt *a1, a2\n  pixt a2, *a1\n"
               "  movi 0x4000, a0\n  move a0, @0xC0000080, 0\n"
               "done: jruc done\n";
    rig.load(program);
    // Logging starts only after load, so writes made while placing the program are not counted.
    // Only register writes at 0xC0000000 and above, such as the two DPYCTL moves, may appear.
    rig.bus.log_writes = true;
    rig.run_to("done");
    // Each row becomes exactly one transfer, whatever its 0x40-pixel width. The PIXBLT gives a
    // read and a write for rows 0 and 1, 0x400 apart. The FILL gives only a write, for row 5. The
    // PIXT pair gives one of each at src.
    const std::vector<std::pair<char, uint32_t>> expected = {
        {'<', src}, {'>', dst}, {'<', src + 0x400}, {'>', dst + 0x400}, {'>', dst + 5 * 0x400}, {'<', src}, {'>', src}};
    EXPECT_EQ(transfers, expected);
    for (const auto& write : rig.bus.writes) EXPECT_GE(write.address, 0xC0000000u) << std::hex << write.address;
}

}  // namespace
