// Long pixel instructions give way when the cycle budget runs out and resume where they
// were: PIXBLT and FILL through PBX and COUNT, LINE through its own registers. An interrupt
// can be taken in between and the instruction carries on after RETI.
#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

TEST(Tms34010GraphicsSuspend, InterruptTakenInsideAFillReturnsToFinishIt) {
    graphics_rig rig;
    std::string program = rig.setup(8);
    program +=
        "  movi 0x0002, a0\n  move a0, @" + hex(io_intenb) + ", 0\n  eint\n  clr a9\n"
        "  movi " + xy(0, 0) + ", b2\n  movi 0x000A0010, b7\n  movi 0xDDDDDDDD, b9\n"
        "fill: fill XY\n"
        "  getst a8\n"
        "done: jruc done\n"
        "int1: movi " + xy(5, 9) + ", a1\n  pixt *a1.XY, a5\n"  // the last row, not drawn yet
        "  addk 1, a9\n  reti\n";
    rig.load(program);
    rig.set_vector(trap_int1, rig.label("int1"));
    rig.step_to("fill");
    rig.step();
    EXPECT_EQ(rig.cpu.pc(), rig.label("fill"));
    EXPECT_NE(rig.st() & st_p, 0u);
    EXPECT_EQ(rig.b(COUNT), 9u);
    rig.a(5) = 0xFFFF;
    rig.cpu.set_line(0, line_hold);
    rig.run_to("done");
    EXPECT_EQ(rig.a(9), 1u);
    EXPECT_EQ(rig.a(5), 0u);
    EXPECT_EQ(rig.a(8) & st_p, 0u);
    std::string filled;
    for (int r = 0; r < 10; ++r) filled += std::string(r ? "\n" : "") + std::string(16, 'd');
    EXPECT_EQ(rig.picture(graphics_rig::frame, 0, 0, 16, 10), filled);
}

// The same instruction run in one go and in one-cycle budgets (a row or a pixel at a time)
// leaves the same pixels and registers.
TEST(Tms34010GraphicsSuspend, SteppedInstructionsMatchUninterruptedOnes) {
    struct suspend_case {
        const char* name;
        int size;
        uint16_t control;
        std::string body;
    };
    const suspend_case cases[] = {
        {"pixblt XY, XY reversed and clipped", 4, uint16_t(ctl_pbh | ctl_pbv | ctl_w(3)),
         "  movi " + xy(2, 30) + ", b0\n  movi " + xy(1, 3) + ", b2\n  movi 0x000C0009, b7\n  pixblt XY, XY\n"},
        {"pixblt B, XY clipped", 8, ctl_w(3),
         "  movi " + hex(graphics_rig::sheet.base + 5) + ", b0\n  movi " + xy(0, 0) + ", b2\n"
         "  movi 0x000E000B, b7\n  movi 0x11111111, b8\n  movi 0xEEEEEEEE, b9\n  pixblt B, XY\n"},
        {"fill L with xor", 16, ctl_ppop(10),
         "  movi " + hex(graphics_rig::frame.base + 3 * 16) + ", b2\n  movi 0x00070005, b7\n"
         "  movi 0x12345678, b9\n  fill L\n"},
        {"line", 2, 0,
         "  movi " + xy(1, 1) + ", b2\n  movi " + xy(11, 4) + ", b7\n  movi " + hex(uint32_t(2 * 4 - 11)) +
         ", b0\n  movi 12, b10\n  movi " + xy(1, 1) + ", b11\n  movi " + xy(1, 0) + ", b12\n"
         "  movi 0xFFFFFFFF, b9\n  line 1\n"},
    };
    for (const suspend_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> memory[2];
        std::array<uint32_t, 32> registers[2];
        for (int stepped = 0; stepped < 2; ++stepped) {
            graphics_rig rig;
            std::string program = rig.setup(c.size, c.control) + "  movi " + xy(2, 2) + ", b5\n  movi " + xy(9, 8) +
                                  ", b6\n" + "start: " + c.body + "done: jruc done\n";
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 16; ++x) rig.set_pixel(graphics_rig::frame, x, y, uint32_t(x * 7 + y * 3));
            for (int y = 0; y < 16; ++y)  // binary source rows
                rig.poke(graphics_rig::sheet.base + y * graphics_rig::sheet.pitch, uint16_t(0x5A3C * (y + 1)));
            rig.load(program);
            if (stepped) {
                rig.step_to("start");
                int steps = 0;
                while (rig.cpu.pc() != rig.label("done")) {
                    ASSERT_LT(steps, 1000);
                    rig.step();
                    ++steps;
                }
                EXPECT_GT(steps, 3);  // it really was cut into pieces
            } else {
                rig.run_to("done");
            }
            memory[stepped].assign(rig.bus.low.begin() + (graphics_rig::frame.base >> 4),
                                   rig.bus.low.begin() + ((graphics_rig::frame.base + 40 * graphics_rig::frame.pitch) >> 4));
            registers[stepped] = rig.cpu.state().r;
        }
        EXPECT_EQ(memory[0], memory[1]);
        EXPECT_EQ(registers[0], registers[1]);
    }
}

}  // namespace
