// PIXBLT and FILL move whole rows where memory allows (a direct page, or memory the bus moves a
// row at a time) and go word by word elsewhere. Both ways must leave the same memory,
// registers, status and cycle count, make the same word writes (data and byte-lane mask, which
// matter to video RAM), and resume alike when cut into one-cycle pieces.
#include <algorithm>
#include <array>
#include <tuple>

#include "graphics_rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// How memory answers, and whether the instruction runs in one go or in one-cycle pieces (a
// row each) whose cycles are recorded.
enum class memory_path { words, rows, direct_page, rows_in_one_go };

struct outcome {
    std::vector<uint16_t> memory;
    std::array<uint32_t, 32> registers{};
    uint32_t st = 0;
    std::vector<uint64_t> piece_cycles;
    std::vector<std::tuple<uint32_t, uint16_t, uint16_t>> writes;  // sorted
};

struct rows_case {
    const char* name;
    int size;
    uint16_t control;
    uint16_t pmask;
    std::string body;
};

outcome run(const rows_case& c, memory_path path) {
    graphics_rig rig;
    std::string program = rig.setup(c.size, c.control, c.pmask) + "  movi " + xy(2, 2) + ", b5\n  movi " +
                          xy(60, 30) + ", b6\n  movi 0x12345678, b8\n  movi 0x9ABCDEF1, b9\n" + "start:\n" + c.body +
                          "done: jruc done\n";
    // Frame and sheet full of varied pixels, so every operation and lane shows.
    uint32_t seed = 12345;
    for (uint32_t a = graphics_rig::frame.base >> 4; a < (graphics_rig::sheet.base >> 4) + 0x8000; ++a) {
        seed = seed * 1103515245u + 12345u;
        rig.bus.low[a] = uint16_t(seed >> 16);
    }
    rig.load(program);
    if (path == memory_path::direct_page) {
        EXPECT_TRUE(rig.cpu.set_direct_window(0, uint32_t(rig.bus.low.size()), rig.bus.low.data(), rig.bus.low.data()));
    }
    rig.bus.row_moves = path == memory_path::rows || path == memory_path::rows_in_one_go;
    rig.step_to("start");
    rig.bus.log_writes = true;
    outcome result;
    if (path == memory_path::rows_in_one_go) {
        rig.run_to("done");
    } else {
        while (rig.cpu.pc() != rig.label("done") && result.piece_cycles.size() < 10000)
            result.piece_cycles.push_back(rig.step());
    }
    result.memory = rig.bus.low;
    result.registers = rig.cpu.state().r;
    result.st = rig.st();
    for (const auto& w : rig.bus.writes) result.writes.emplace_back(w.address, w.data, w.mask);
    std::sort(result.writes.begin(), result.writes.end());
    return result;
}

TEST(Tms34010GraphicsRows, RowMovesMatchWordByWord) {
    const std::string sheet = hex(graphics_rig::sheet.base);
    const rows_case cases[] = {
        {"fill L, 16-bit pixels", 16, 0, 0,
         "  movi " + hex(graphics_rig::frame.base + 5 * 16) + ", b2\n  movi 0x00090021, b7\n  fill L\n"},
        {"fill XY, 4-bit xor with transparency, unaligned", 4, uint16_t(ctl_ppop(10) | ctl_t), 0,
         "  movi " + xy(3, 1) + ", b2\n  movi 0x000C0035, b7\n  fill XY\n"},
        {"pixblt L, L, 8-bit add under a plane mask", 8, ctl_ppop(16), 0x0F03,
         "  movi " + sheet + ", b0\n  movi " + hex(graphics_rig::frame.base + 24) + ", b2\n"
         "  movi 0x00070013, b7\n  pixblt L, L\n"},
        {"pixblt L, XY, 2-bit replace with transparency", 2, ctl_t, 0,
         "  movi " + hex(graphics_rig::sheet.base + 6) + ", b0\n  movi " + xy(5, 3) + ", b2\n"
         "  movi 0x000A0047, b7\n  pixblt L, XY\n"},
        {"pixblt XY, L, 16-bit max", 16, ctl_ppop(20), 0,
         "  movi " + xy(1, 20) + ", b0\n  movi " + hex(graphics_rig::frame.base + 3 * 0x400) + ", b2\n"
         "  movi 0x0005000B, b7\n  pixblt XY, L\n"},
        {"pixblt XY, XY, 4-bit clipped and reversed, rows overlapping", 4, uint16_t(ctl_pbh | ctl_pbv | ctl_w(3)), 0,
         "  movi " + xy(1, 1) + ", b0\n  movi " + xy(4, 3) + ", b2\n  movi 0x0014003C, b7\n  pixblt XY, XY\n"},
        {"pixblt XY, XY, 8-bit within the same rows, right to left", 8, ctl_pbh, 0,
         "  movi " + xy(1, 4) + ", b0\n  movi " + xy(6, 4) + ", b2\n  movi 0x00060030, b7\n  pixblt XY, XY\n"},
        {"pixblt XY, XY, 8-bit within the same rows, left to right", 8, 0, 0,
         "  movi " + xy(6, 4) + ", b0\n  movi " + xy(1, 4) + ", b2\n  movi 0x00060030, b7\n  pixblt XY, XY\n"},
        {"pixblt B, L, 1-bit", 1, ctl_ppop(10), 0,
         "  movi " + hex(graphics_rig::sheet.base + 3) + ", b0\n  movi " + hex(graphics_rig::frame.base + 7) + ", b2\n"
         "  movi 0x000800A1, b7\n  pixblt B, L\n"},
        {"pixblt B, XY, 8-bit transparent and clipped", 8, uint16_t(ctl_t | ctl_w(3)), 0,
         "  movi " + hex(graphics_rig::sheet.base + 5) + ", b0\n  clr b8\n  movi " + xy(0, 1) + ", b2\n"
         "  movi 0x000E0040, b7\n  pixblt B, XY\n"},
        {"fill L, a row longer than the row buffers", 16, ctl_ppop(18), 0,
         "  movi " + hex(graphics_rig::frame.base + 16) + ", b2\n  movi 0x4000, b3\n  movi 0x00030258, b7\n  fill L\n"},
    };
    for (const rows_case& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome words = run(c, memory_path::words);
        EXPECT_GT(words.writes.size(), 0u);
        EXPECT_GT(words.piece_cycles.size(), 2u);
        for (memory_path path : {memory_path::rows, memory_path::direct_page, memory_path::rows_in_one_go}) {
            SCOPED_TRACE(path == memory_path::rows          ? "rows"
                         : path == memory_path::direct_page ? "direct page"
                                                            : "rows in one go");
            const outcome other = run(c, path);
            EXPECT_TRUE(words.memory == other.memory);
            EXPECT_EQ(words.registers, other.registers);
            EXPECT_EQ(words.st, other.st);
            if (path != memory_path::rows_in_one_go) {
                EXPECT_EQ(words.piece_cycles, other.piece_cycles);
            }
            if (path == memory_path::rows) {
                EXPECT_TRUE(words.writes == other.writes);
            }
        }
    }
}

}  // namespace
