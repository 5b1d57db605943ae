// Video timing: the timing registers re-program the host's screen, the display interrupt
// comes at DPYINT, VCOUNT follows the beam, each visible line is rendered once with its
// display parameters, and the shift-register transfer mode turns memory cycles into
// callbacks.
#include "rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// Board A's timing at 4 MHz and 2 pixels per clock: 506 x 289, visible 100-499 x 20-273.
constexpr const char* timing_program =
    "  movi 0x100000, sp\n"
    "  movi 50, a0\n  move a0, @0xC0000010, 0\n"    // HEBLNK
    "  movi 250, a0\n  move a0, @0xC0000020, 0\n"   // HSBLNK
    "  movi 252, a0\n  move a0, @0xC0000030, 0\n"   // HTOTAL
    "  movi 20, a0\n  move a0, @0xC0000050, 0\n"    // VEBLNK
    "  movi 274, a0\n  move a0, @0xC0000060, 0\n"   // VSBLNK
    "  movi 288, a0\n  move a0, @0xC0000070, 0\n";  // VTOTAL

emu_time milliseconds(int ms) { return emu_time{0, int64_t(ms) * 1'000'000'000'000'000}; }

TEST(Tms34010Display, TimingRegistersProgramTheScreen) {
    tms34010_rig rig;
    rig.load(std::string(timing_program) + "done: jruc done\n");
    rig.run_to("done");
    const screen_device& screen = rig.machine.screen();
    EXPECT_EQ(screen.width(), 506);
    EXPECT_EQ(screen.height(), 289);
    EXPECT_EQ(screen.visible_area(), (rectangle{100, 499, 20, 273}));
    EXPECT_EQ(screen.frame_period(), (emu_time{0, 18'279'250'000'000'000}));
}

TEST(Tms34010Display, IncompleteTimingLeavesTheScreenAlone) {
    tms34010_rig rig;
    rig.machine.screen().set_video_timing(8000000, 506, 100, 500, 289, 20, 274);
    rig.load(
        "  movi 300, a0\n  move a0, @0xC0000010, 0\n"  // HEBLNK beyond HSBLNK = 0
        "  movi 252, a0\n  move a0, @0xC0000030, 0\n"  // HTOTAL
        "done: jruc done\n");
    rig.run_to("done");
    EXPECT_EQ(rig.machine.screen().visible_area(), (rectangle{100, 499, 20, 273}));
}

TEST(Tms34010Display, DisplayInterruptAtTheProgrammedLine) {
    tms34010_rig rig;
    rig.load(std::string(timing_program) +
             "  movi 100, a0\n  move a0, @0xC00000A0, 0\n"   // DPYINT
             "  movi 0x0400, a0\n  move a0, @0xC0000110, 0\n" // INTENB: DI
             "  clr a2\n  eint\n"
             "wait: jruc wait\n"
             "di: move @0xC00001C0, a1, 0\n"                  // VCOUNT
             "  addk 1, a2\n"
             "  clr a3\n  move a3, @0xC0000120, 0\n"          // acknowledge: DI written 0
             "  reti\n");
    rig.set_vector(trap_di, rig.label("di"));
    // The board configured the same timing after the reset: the core must still count lines.
    rig.machine.screen().set_video_timing(8000000, 506, 100, 500, 289, 20, 274);
    rig.machine.run_until(milliseconds(40));  // a little over two frames
    EXPECT_EQ(rig.a(1), 100u);
    EXPECT_GE(rig.a(2), 2u);
    EXPECT_LE(rig.a(2), 3u);
    EXPECT_EQ(rig.cpu.io_read(INTPEND) & int_di, 0);
}

struct rendered_line {
    int32_t line;
    tms34010_display_params params;
};

struct display_rig : tms34010_rig {
    std::vector<rendered_line> lines;
    display_rig() {
        machine.screen().set_update_callback(
            [this](screen_device& s, bitmap_t<uint16_t>& b, const rectangle& r) { cpu.scanline_update(s, b, r); });
        // A careless renderer that paints the whole row: the core blanks what it must.
        cpu.set_scanline_callback([this](screen_device&, bitmap_t<uint16_t>& bitmap, int32_t line,
                                         const tms34010_display_params& params) {
            lines.push_back({line, params});
            for (int32_t x = 0; x < bitmap.width; ++x) bitmap.pix(line, x) = 0x7FFF;
        });
    }
};

// DPYSTRT 0xFFFC addresses row 0 (the address is kept complemented) and DUDATE 0x10 moves
// one row per line.
TEST(Tms34010Display, EachVisibleLineIsRenderedOnceWithItsRow) {
    display_rig rig;
    rig.load(std::string(timing_program) +
             "  movi 0xFFFC, a0\n  move a0, @0xC0000090, 0\n"  // DPYSTRT
             "  movi 0xC010, a0\n  move a0, @0xC0000080, 0\n"  // DPYCTL: ENV, NIL, DUDATE 0x10
             "done: jruc done\n");
    rig.run_to("done");
    int64_t first_frame = rig.machine.screen().frame_number();
    while (rig.machine.screen().frame_number() < first_frame + 2)
        rig.machine.run_until(rig.machine.base_time() + milliseconds(1));
    // Keep the last complete frame.
    std::vector<rendered_line> frame;
    for (const auto& l : rig.lines)
        if (l.line == 20) frame.clear(), frame.push_back(l);
        else if (!frame.empty()) frame.push_back(l);
    ASSERT_EQ(frame.size(), 254u);
    for (int i = 0; i < 254; ++i) {
        const auto& [line, p] = frame[size_t(i)];
        SCOPED_TRACE(line);
        EXPECT_EQ(line, 20 + i);
        EXPECT_EQ(p.vcount, 20 + i);
        EXPECT_EQ(p.rowaddr, i);
        EXPECT_EQ(p.coladdr, 0);
        EXPECT_EQ(p.heblnk, 100);
        EXPECT_EQ(p.hsblnk, 500);
        EXPECT_EQ(p.veblnk, 20);
        EXPECT_EQ(p.vsblnk, 274);
        EXPECT_TRUE(p.enabled);
    }
}

TEST(Tms34010Display, PixelsOutsideTheBlankingBoundsAndDisabledVideoAreBlack) {
    display_rig rig;
    rig.load(std::string(timing_program) + "done: jruc done\n");
    rig.run_to("done");
    bitmap_t<uint16_t> bitmap;
    bitmap.allocate(506, 289);
    rectangle whole_row{0, 505, 30, 30};

    rig.cpu.io_write(DPYCTL, dpyctl_env | dpyctl_nil, 0xFFFF);
    rig.cpu.scanline_update(rig.machine.screen(), bitmap, whole_row);
    EXPECT_EQ(bitmap.pix(30, 99), 0);
    EXPECT_EQ(bitmap.pix(30, 100), 0x7FFF);
    EXPECT_EQ(bitmap.pix(30, 499), 0x7FFF);
    EXPECT_EQ(bitmap.pix(30, 500), 0);
    EXPECT_EQ(bitmap.pix(30, 505), 0);

    rig.lines.clear();
    rig.cpu.io_write(DPYCTL, dpyctl_nil, 0xFFFF);
    rig.cpu.scanline_update(rig.machine.screen(), bitmap, whole_row);
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(bitmap.pix(30, 300), 0);
}

// The bounds and the video enable the renderer is told follow the registers however they
// change: written, cleared by a reset, or brought back with a saved state.
TEST(Tms34010Display, LineParametersFollowResetAndLoadedState) {
    display_rig rig;
    rig.load(std::string(timing_program) + "done: jruc done\n");
    rig.run_to("done");
    bitmap_t<uint16_t> bitmap;
    bitmap.allocate(506, 289);
    const rectangle whole_row{0, 505, 30, 30};
    rig.cpu.io_write(DPYCTL, dpyctl_env | dpyctl_nil, 0xFFFF);
    std::vector<uint8_t> saved;
    state_io saver = state_io::saver(saved);
    rig.cpu.visit_state(saver);
    saver.finish();

    rig.cpu.reset();
    rig.cpu.scanline_update(rig.machine.screen(), bitmap, whole_row);
    EXPECT_TRUE(rig.lines.empty()) << "video is off after a reset";

    state_io loader = state_io::loader(saved.data(), saved.size());
    rig.cpu.visit_state(loader);
    loader.finish();
    rig.cpu.scanline_update(rig.machine.screen(), bitmap, whole_row);
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_TRUE(rig.lines[0].params.enabled);
    EXPECT_EQ(rig.lines[0].params.heblnk, 100);
    EXPECT_EQ(rig.lines[0].params.hsblnk, 500);
    EXPECT_EQ(rig.lines[0].params.veblnk, 20);
    EXPECT_EQ(rig.lines[0].params.vsblnk, 274);
    EXPECT_EQ(bitmap.pix(30, 99), 0);
    EXPECT_EQ(bitmap.pix(30, 100), 0x7FFF);
}

TEST(Tms34010Display, InterlaceIsReportedOnce) {
    tms34010_rig rig;
    testing::internal::CaptureStderr();
    rig.cpu.io_write(DPYCTL, dpyctl_env, 0xFFFF);
    rig.cpu.io_write(DPYCTL, dpyctl_env | 0x10, 0xFFFF);
    std::string log = testing::internal::GetCapturedStderr();
    const std::string message = "Interlaced video configured on the TMS34010 (unsupported)";
    ASSERT_NE(log.find(message), std::string::npos);
    EXPECT_EQ(log.find(message, log.find(message) + 1), std::string::npos);
}

TEST(Tms34010Display, ShiftRegisterTransfersReplaceMemoryCycles) {
    tms34010_rig rig;
    std::vector<std::pair<char, uint32_t>> transfers;
    rig.cpu.set_to_shiftreg_callback([&](uint32_t address, uint16_t*) { transfers.push_back({'<', address}); });
    rig.cpu.set_from_shiftreg_callback([&](uint32_t address, uint16_t*) { transfers.push_back({'>', address}); });
    rig.load(
        "  movi 0x4800, a0\n  move a0, @0xC0000080, 0\n"  // DPYCTL: NIL, SRT
        "  movi 0x40000, a1\n  movi 0x42000, a2\n"
        "  move *a1, a3, 0\n"                              // memory to shift register
        "  move a3, *a2, 0\n"                              // shift register to memory
        "  move *a1+, a3, 0\n  move a3, *a2+, 0\n"         // the same, by the run loop's own moves
        "  movi 0x4000, a0\n  move a0, @0xC0000080, 0\n"  // SRT off
        "  movk 5, a4\n  move a4, *a2+, 0\n"
        "done: jruc done\n");
    // Low memory as a direct page, so that the run loop runs the program.
    ASSERT_TRUE(rig.cpu.set_direct_window(0, uint32_t(rig.bus.low.size()), rig.bus.low.data(), rig.bus.low.data()));
    rig.run_to("done");
    EXPECT_EQ(transfers, (std::vector<std::pair<char, uint32_t>>{
                             {'<', 0x40000}, {'>', 0x42000}, {'<', 0x40000}, {'>', 0x42000}}));
    EXPECT_EQ(rig.peek(0x42010), 5);
}

}  // namespace
