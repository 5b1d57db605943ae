// Pixel-processing instructions are decoded (their extension words included) but reported
// as not yet implemented, once per mnemonic, instead of being executed.
#include "rig.h"

namespace {

TEST(Tms34010Graphics, PixelInstructionsAreReportedAndSkipped) {
    tms34010_rig rig;
    rig.load(
        "  movk 1, a0\n"
        "  pixt a0, *a1\n  pixt a0, *a1\n"
        "  fill L\n  line 1\n  pixblt B, XY\n  cpw a0, a1\n  cvxyl a0, a1\n  drav a0, a1\n"
        "  movk 2, a0\n"
        "done: jruc done\n");
    testing::internal::CaptureStderr();
    rig.run_to("done");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rig.a(0), 2u);
    EXPECT_EQ(rig.cpu.unimplemented_count(), 8u);
    size_t first = log.find("PIXT Rs,*Rd");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("PIXT Rs,*Rd", first + 1), std::string::npos);
    for (const char* mnemonic : {"FILL L", "LINE", "PIXBLT B,XY", "CPW", "CVXYL", "DRAV"})
        EXPECT_NE(log.find(std::string(mnemonic) + " ("), std::string::npos) << mnemonic;
    EXPECT_NE(log.find("not yet implemented"), std::string::npos);
}

}  // namespace
