// Blitter throughput in destination pixels per second. A frame of a busy game scene is about
// 200 000 sprite pixels at 8 bits per pixel; that must cost well under a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "boards/dma_blitter.h"
#include "emu/running_machine.h"

namespace {

constexpr int sprite_size = 64;
constexpr int sprites_per_frame = 49;  // 49 x 64 x 64 = 200 704 pixels

// A 64 x 64 sprite at 8 bits per pixel with a transparent (zero) border and holes, stored
// plainly at byte 0 and skip-coded after it.
std::vector<uint8_t> sprite_rom(uint32_t& coded_bit_address) {
    std::vector<uint8_t> rom;
    for (int y = 0; y < sprite_size; ++y)
        for (int x = 0; x < sprite_size; ++x) {
            const bool transparent = x < 6 || x >= 58 || ((x * 7 + y * 3) % 5 == 0);
            rom.push_back(transparent ? 0 : uint8_t(1 + (x * 13 + y * 29) % 255));
        }
    coded_bit_address = uint32_t(rom.size()) * 8;
    for (int y = 0; y < sprite_size; ++y) {
        rom.push_back(0x66);  // 6 pixels missing at each end
        for (int x = 6; x < 58; ++x) rom.push_back(uint8_t(1 + (x * 13 + y * 29) % 255));
    }
    return rom;
}

struct bench_rig {
    running_machine machine;
    dma_blitter blitter;
    uint32_t coded_source = 0;

    bench_rig() {
        blitter.build(machine, sprite_rom(coded_source));
        blitter.register_write(15, 0x0020, 0xFFFF);  // direct layout: slots 12, 13 = top, bottom
        blitter.register_write(12, 0, 0xFFFF);
        blitter.register_write(13, 511, 0xFFFF);
        blitter.register_write(15, 0x0000, 0xFFFF);  // slots 12, 13 = left, right
        blitter.register_write(12, 0, 0xFFFF);
        blitter.register_write(13, 1023, 0xFFFF);
        blitter.register_write(8, 0x0300, 0xFFFF);
    }

    // One frame of sprites; returns the destination pixels drawn.
    int64_t frame(uint32_t source, uint16_t width, uint16_t control, uint16_t scale) {
        const uint16_t height = width;
        blitter.register_write(2, uint16_t(source), 0xFFFF);
        blitter.register_write(3, uint16_t(source >> 16), 0xFFFF);
        blitter.register_write(6, width, 0xFFFF);
        blitter.register_write(7, height, 0xFFFF);
        blitter.register_write(10, scale, 0xFFFF);
        blitter.register_write(11, scale, 0xFFFF);
        for (int i = 0; i < sprites_per_frame; ++i) {
            blitter.register_write(4, uint16_t(20 + (i % 7) * 52), 0xFFFF);
            blitter.register_write(5, uint16_t(10 + (i / 7) * 34), 0xFFFF);
            blitter.register_write(1, uint16_t(0x8000 | control), 0xFFFF);
        }
        const int64_t out = scale ? int64_t(width) * 256 / scale : width;
        return out * out * sprites_per_frame;
    }
};

void run_frames(benchmark::State& state, bool coded, uint16_t width, uint16_t scale, uint16_t flip) {
    bench_rig rig;
    const uint32_t source = coded ? rig.coded_source : 0;
    const uint16_t control = uint16_t(2 | flip | (coded ? 0x80 : 0));  // copy non-zero pixels, 8 bpp
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels += rig.frame(source, width, control, scale);
        benchmark::DoNotOptimize(rig.blitter.vram());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
}

void BM_blit_unscaled_8bpp(benchmark::State& state) { run_frames(state, false, 64, 0, 0); }
void BM_blit_unscaled_8bpp_flipped(benchmark::State& state) { run_frames(state, false, 64, 0, 0x10); }
void BM_blit_skip_coded_8bpp(benchmark::State& state) { run_frames(state, true, 64, 0, 0); }
// 48 source pixels enlarged by 4/3 to 64.
void BM_blit_scaled_up_8bpp(benchmark::State& state) { run_frames(state, false, 48, 0xC0, 0); }
// 64 source pixels shrunk by 3/4 to 48 per side.
void BM_blit_scaled_down_8bpp(benchmark::State& state) { run_frames(state, false, 64, 0x155, 0); }

BENCHMARK(BM_blit_unscaled_8bpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blit_unscaled_8bpp_flipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blit_skip_coded_8bpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blit_scaled_up_8bpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blit_scaled_down_8bpp)->Unit(benchmark::kMicrosecond);

}  // namespace
