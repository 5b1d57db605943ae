// Single-pixel graphics: PIXT in its six forms, DRAV, CPW, CVXYL, and the pixel-processing
// path every pixel write takes (operations, transparency, plane mask); window modes are in
// graphics_window_test.cpp.
#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

TEST(Tms34010GraphicsPixel, PixtWritesAndReadsLinearAndXyAddressesAtEverySize) {
    for (int size : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE("pixel size " + std::to_string(size));
        graphics_rig rig;
        std::string program = rig.setup(size);
        rig.paint(graphics_rig::frame, 0, 0, {"..3.", "...."});
        rig.paint(graphics_rig::sheet, 0, 0, {".5"});
        // 0x99999999 has 9 in every nibble, so whatever low bits a pixel size keeps, PIXT writes
        // the digit 9 as shown() maps it.
        program +=
            "  movi 0x99999999, a2\n"
            "  movi " + hex(rig.address(graphics_rig::frame, 1, 1)) + ", a3\n"
            "  pixt a2, *a3\n"                                                      // (1,1) = 9
            "  movi " + xy(3, 1) + ", a4\n  pixt a2, *a4.XY\n"                      // (3,1) = 9
            "  movi " + xy(2, 0) + ", a5\n  pixt *a5.XY, a6\n"                      // a6 = (2,0)
            "  movi " + hex(rig.address(graphics_rig::sheet, 1, 0)) + ", a7\n"
            "  pixt *a7, a8\n"                                                      // a8 = sheet (1,0)
            "  movi " + hex(rig.address(graphics_rig::frame, 0, 1)) + ", a9\n"
            "  pixt *a7, *a9\n"                                                     // (0,1) = 5
            "  movi " + xy(1, 0) + ", a10\n  pixt *a5.XY, *a10.XY\n"                // (1,0) = (2,0)
            "done: jruc done\n";
        rig.load(program);
        rig.run_to("done");
        // The digits as this pixel size shows them (1-bit pixels keep only bit 0, and so on).
        auto shown = [&](std::string text) {
            // Every character is mapped here, which is why the check below maps each row
            // separately and joins the rows with "\n" itself.
            for (char& c : text) c = rig.char_of(rig.value_of(c));
            return text;
        };
        // Row 0 shows (1, 0) copied from the painted 3 at (2, 0). Row 1 shows the sheet's 5 at (0,
        // 1) and the two 9s at (1, 1) and (3, 1).
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 5, 2), shown(".33..") + "\n" + shown("59.9."));
        EXPECT_EQ(rig.a(6), rig.value_of('3'));
        EXPECT_EQ(rig.a(8), rig.value_of('5'));
    }
}

// Source and destination XY addresses use their own pitch (CONVSP, CONVDP) over one OFFSET.
TEST(Tms34010GraphicsPixel, PixtXyToXyConvertsTheSourceWithConvspAndTheDestinationWithConvdp) {
    graphics_rig rig;
    // CONVSP is set from LMO of the pitch 0x800. CONVDP keeps the value setup gave it for the
    // frame's own pitch.
    std::string program = rig.setup(8) +
        "  movi 0x800, a1\n  lmo a1, a0\n  move a0, @" + hex(io_convsp) + ", 0\n"
        "  movi " + xy(3, 2) + ", a2\n  movi " + xy(1, 1) + ", a3\n"
        "  pixt *a2.XY, *a3.XY\n"
        "  movi " + xy(3, 2) + ", a4\n  cvxyl a4, a5\n"
        "done: jruc done\n";
    rig.set_pixel(graphics_rig::frame, 3, 4, 0x77);  // row 2 at pitch 0x800 is row 4 at 0x400
    // This pixel is a decoy. If the source were converted with the destination pitch, (1, 1) would
    // receive 0x22 instead of 0x77.
    rig.set_pixel(graphics_rig::frame, 3, 2, 0x22);
    rig.load(program);
    rig.run_to("done");
    EXPECT_EQ(rig.pixel(graphics_rig::frame, 1, 1), 0x77u);
    EXPECT_EQ(rig.a(5), graphics_rig::frame.base + 2 * 0x400 + 3 * 8);  // CVXYL: destination pitch
}

// Every PPOP code, as FILL L with COLOR1 = 0x5A over the destination pixels 00 33 5A C0.
TEST(Tms34010GraphicsPixel, PixelProcessingOperations) {
    struct op_case {
        int ppop;
        const char* name;
        uint32_t expected[4];
    };
    // Each expected value is the operation applied to S = 0x5A and each D. For example, S and ~D
    // on 0x33 is 0x5A & 0xCC = 0x48. Adding to 0xC0 gives 0x11A, which wraps to 0x1A, or saturates
    // to 0xFF. D - S on 0x00 wraps to 0xA6, or saturates to 0x00.
    const op_case cases[] = {
        {0, "replace", {0x5A, 0x5A, 0x5A, 0x5A}},  {1, "S and D", {0x00, 0x12, 0x5A, 0x40}},
        {2, "S and ~D", {0x5A, 0x48, 0x00, 0x1A}}, {3, "zero", {0x00, 0x00, 0x00, 0x00}},
        {4, "S or ~D", {0xFF, 0xDE, 0xFF, 0x7F}},  {5, "S xnor D", {0xA5, 0x96, 0xFF, 0x65}},
        {6, "~D", {0xFF, 0xCC, 0xA5, 0x3F}},       {7, "S nor D", {0xA5, 0x84, 0xA5, 0x25}},
        {8, "S or D", {0x5A, 0x7B, 0x5A, 0xDA}},   {9, "D", {0x00, 0x33, 0x5A, 0xC0}},
        {10, "S xor D", {0x5A, 0x69, 0x00, 0x9A}}, {11, "~S and D", {0x00, 0x21, 0x00, 0x80}},
        {12, "ones", {0xFF, 0xFF, 0xFF, 0xFF}},    {13, "~S or D", {0xA5, 0xB7, 0xFF, 0xE5}},
        {14, "S nand D", {0xFF, 0xED, 0xA5, 0xBF}}, {15, "~S", {0xA5, 0xA5, 0xA5, 0xA5}},
        {16, "add", {0x5A, 0x8D, 0xB4, 0x1A}},     {17, "add saturated", {0x5A, 0x8D, 0xB4, 0xFF}},
        {18, "D - S", {0xA6, 0xD9, 0x00, 0x66}},   {19, "D - S saturated", {0x00, 0x00, 0x00, 0x66}},
        {20, "max", {0x5A, 0x5A, 0x5A, 0xC0}},     {21, "min", {0x00, 0x33, 0x5A, 0x5A}},
    };
    for (const op_case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics_rig rig;
        // The FILL covers one row of four pixels starting at (1, 0), exactly the four preset
        // destination pixels.
        std::string program = rig.setup(8, ctl_ppop(c.ppop)) +
            "  movi " + hex(rig.address(graphics_rig::frame, 1, 0)) + ", b2\n"
            "  movi 0x00010004, b7\n  movi 0x5A5A5A5A, b9\n"
            "  fill L\n"
            "done: jruc done\n";
        const uint32_t before[4] = {0x00, 0x33, 0x5A, 0xC0};
        for (int i = 0; i < 4; ++i) rig.set_pixel(graphics_rig::frame, 1 + i, 0, before[i]);
        // The 0x11 pixels on either side of the row must survive, showing that no operation writes
        // past the four pixels.
        rig.set_pixel(graphics_rig::frame, 0, 0, 0x11);
        rig.set_pixel(graphics_rig::frame, 5, 0, 0x11);
        rig.load(program);
        rig.run_to("done");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.pixel(graphics_rig::frame, 1 + i, 0), c.expected[i]) << "pixel " << i;
        EXPECT_EQ(rig.pixel(graphics_rig::frame, 0, 0), 0x11u);
        EXPECT_EQ(rig.pixel(graphics_rig::frame, 5, 0), 0x11u);
    }
}

// Arithmetic keeps each pixel to itself: no carry or borrow crosses into the neighbour.
TEST(Tms34010GraphicsPixel, ArithmeticStaysWithinFourBitPixels) {
    struct arith_case {
        int ppop;
        const char* result;  // over destination "19f0" with source 9
    };
    // Source 9 over digits 1, 9, f, 0: adding gives a, 0x12 kept as 2, 0x18 kept as 8, and 9.
    // Subtracting gives 1 - 9 = 8, 0, 6, and 0 - 9 = 7. No carry or borrow reaches the next digit.
    const arith_case cases[] = {{16, "a289"}, {17, "aff9"}, {18, "8.67"}, {19, "..6."}, {20, "99f9"}, {21, "199."}};
    for (const arith_case& c : cases) {
        SCOPED_TRACE(c.ppop);
        graphics_rig rig;
        std::string program = rig.setup(4, ctl_ppop(c.ppop)) +
            "  movi " + hex(rig.address(graphics_rig::frame, 0, 0)) + ", b2\n"
            "  movi 0x00010004, b7\n  movi 0x99999999, b9\n  fill L\n"
            "done: jruc done\n";
        rig.paint(graphics_rig::frame, 0, 0, {"19f0"});
        rig.load(program);
        rig.run_to("done");
        EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 4, 1), c.result);
    }
}

TEST(Tms34010GraphicsPixel, TransparencySkipsResultsOfZero) {
    graphics_rig rig;
    std::string program = rig.setup(8, ctl_ppop(10) | ctl_t) +  // XOR with transparency
        "  movi " + hex(rig.address(graphics_rig::frame, 0, 0)) + ", b2\n"
        "  movi 0x00010004, b7\n  movi 0x5A5A5A5A, b9\n  fill L\n"
        "  movi " + hex(rig.address(graphics_rig::frame, 0, 1)) + ", a3\n"
        "  clr a2\n  pixt a2, *a3\n"  // replace with 0 under T: nothing written
        "done: jruc done\n";
    const uint32_t before[4] = {0x00, 0x33, 0x5A, 0xC0};
    for (int i = 0; i < 4; ++i) rig.set_pixel(graphics_rig::frame, i, 0, before[i]);
    rig.set_pixel(graphics_rig::frame, 0, 1, 0x44);
    rig.load(program);
    rig.run_to("done");
    const uint32_t expected[4] = {0x5A, 0x69, 0x5A, 0x9A};  // 5A xor 5A = 0 leaves 5A
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.pixel(graphics_rig::frame, i, 0), expected[i]) << i;
    EXPECT_EQ(rig.pixel(graphics_rig::frame, 0, 1), 0x44u);
}

// A 1 in PMASK protects that bit of every pixel from writes and reads it as 0.
TEST(Tms34010GraphicsPixel, PlaneMaskProtectsBitsOnWriteAndHidesThemOnRead) {
    graphics_rig rig;
    // PMASK 0x0F0F protects the low nibble of every 8-bit pixel. For example, filling 0x5A over
    // 0x33 keeps 3 and gives 0x53, and PIXT reads 0x33 back as 0x30.
    std::string program = rig.setup(8, 0, 0x0F0F) +
        "  movi " + hex(rig.address(graphics_rig::frame, 0, 0)) + ", b2\n"
        "  movi 0x00010004, b7\n  movi 0x5A5A5A5A, b9\n  fill L\n"
        "  movi " + hex(rig.address(graphics_rig::frame, 0, 1)) + ", a3\n"
        "  pixt *a3, a4\n"
        "  movi 0xFF, a5\n  movi " + hex(rig.address(graphics_rig::frame, 1, 1)) + ", a6\n  pixt a5, *a6\n"
        "  move *a3, a7, 0\n"  // MOVE is not masked
        "done: jruc done\n";
    const uint32_t before[4] = {0x00, 0x33, 0x5A, 0xC0};
    for (int i = 0; i < 4; ++i) rig.set_pixel(graphics_rig::frame, i, 0, before[i]);
    rig.set_pixel(graphics_rig::frame, 0, 1, 0x33);
    rig.set_pixel(graphics_rig::frame, 1, 1, 0x00);
    rig.load(program);
    rig.run_to("done");
    const uint32_t expected[4] = {0x50, 0x53, 0x5A, 0x50};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.pixel(graphics_rig::frame, i, 0), expected[i]) << i;
    EXPECT_EQ(rig.a(4), 0x30u);
    EXPECT_EQ(rig.pixel(graphics_rig::frame, 1, 1), 0xF0u);
    // The 16-bit MOVE reads pixels (0, 1) and (1, 1) together, unmasked: 0x33 in the low byte and
    // 0xF0 in the high byte.
    EXPECT_EQ(rig.a(7), 0xF033u);
}

// DRAV draws COLOR1 at Rd and steps Rd by Rs; clipped pixels still step.
TEST(Tms34010GraphicsPixel, DravDrawsAndStepsThroughTheWindow) {
    graphics_rig rig;
    // The window covers x 0 to 4. Starting at (1, 0) and stepping by (2, 1), the four DRAVs draw
    // at (1, 0) and (3, 1). The pixels at (5, 2) and (7, 3) are clipped, yet A1 still steps on to
    // (9, 4).
    std::string program = rig.setup(4, ctl_w(3)) +
        "  movi " + xy(0, 0) + ", b5\n  movi " + xy(4, 9) + ", b6\n"
        "  movi 0x77777777, b9\n"
        "  movi " + xy(1, 0) + ", a1\n  movi " + xy(2, 1) + ", a2\n"
        "  movk 4, a0\n"
        "loop: drav a2, a1\n  dsjs a0, loop\n"
        "done: jruc done\n";
    rig.load(program);
    rig.run_to("done");
    EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 8, 4), lines({".7......", "...7....", "........", "........"}));
    EXPECT_EQ(rig.a(1), uint32_t(4 << 16 | 9));
}

TEST(Tms34010GraphicsPixel, CpwGivesTheOutcodeAndV) {
    struct cpw_case {
        int x, y;
        uint32_t code;
    };
    // The window is (2, 1)-(8, 5). x < 2 gives 0x20, x > 8 gives 0x40, y < 1 gives 0x80 and y > 5
    // gives 0x100, and corners OR two bits together. (2, 5) lies on the window's edge and counts
    // as inside.
    const cpw_case cases[] = {{3, 3, 0},     {1, 3, 0x20},  {9, 3, 0x40},  {3, 0, 0x80},
                              {3, 7, 0x100}, {1, 0, 0xA0},  {9, 7, 0x140}, {2, 5, 0}};
    for (const cpw_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        graphics_rig rig;
        rig.load(rig.setup(8) + "  movi " + xy(2, 1) + ", b5\n  movi " + xy(8, 5) + ", b6\n"
                 "  movi " + xy(c.x, c.y) + ", a1\n  movi -1, a2\n  cpw a1, a2\n  getst a3\n"
                 "done: jruc done\n");
        rig.run_to("done");
        EXPECT_EQ(rig.a(2), c.code);
        EXPECT_EQ((rig.a(3) & st_v) != 0, c.code != 0);
    }
}

}  // namespace
