// Which OpenGL renderer strings name a software rasteriser, the drivers the presenter avoids.
#include <gtest/gtest.h>

#include "video/software_gl.h"

TEST(software_gl, mesa_rasterisers_are_software_graphics_chips_are_not) {
    struct row {
        const char* renderer;
        bool software;
    } rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},  // LLVM, but a chip
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const row& r : rows) EXPECT_EQ(is_software_gl(r.renderer), r.software) << r.renderer;
}
