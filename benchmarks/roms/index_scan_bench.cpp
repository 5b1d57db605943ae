// The start-up scan of roms/: 200 archives of 20 members each. The scan reads only the
// central directories, so its cost follows the number of archives and members, not the
// size of their data; the second benchmark (members ten times larger) shows that.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "roms/rom_index.h"
#include "support/crc_forge.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"

namespace {

constexpr int archive_count = 200;
constexpr int members_per_archive = 20;

// Builds the folder once per member size and keeps it for the whole run.
const temp_folder& roms_folder(size_t member_size) {
    static std::map<size_t, std::unique_ptr<temp_folder>> folders;
    auto& folder = folders[member_size];
    if (!folder) {
        folder = std::make_unique<temp_folder>();
        uint32_t crc = 0x40000000;
        for (int a = 0; a < archive_count; ++a) {
            zip_builder zip;
            for (int m = 0; m < members_per_archive; ++m, ++crc)
                zip.add("rom" + std::to_string(m) + ".bin", forged_rom(member_size, crc, crc), true);
            zip.write(folder->path() / ("set" + std::to_string(a / 50)) / ("game" + std::to_string(a) + ".zip"));
        }
    }
    return *folder;
}

void scan(benchmark::State& state) {
    const size_t member_size = static_cast<size_t>(state.range(0));
    const std::string path = roms_folder(member_size).path().string();
    size_t members = 0;
    for (auto _ : state) {
        const rom_index index = build_rom_index(path);
        members = index.size();
        benchmark::DoNotOptimize(members);
    }
    state.counters["members"] = static_cast<double>(members);
    state.counters["archives/s"] = benchmark::Counter(static_cast<double>(archive_count),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(scan)->Arg(16 * 1024)->Arg(160 * 1024)->Unit(benchmark::kMillisecond);
