// The scan and loading against hostile folders: an archive of N members that all claim the
// CRC-32 of a wanted ROM (each is tried and refused before the real one at its end), and a
// folder with eight links back to itself. Both must stay far below a second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "roms/hostile_archives.h"
#include "roms/rom_store.h"

namespace {

constexpr uint32_t wanted = 0x13572468;

const temp_folder& folder_with(int members, int links) {
    static std::map<std::pair<int, int>, std::unique_ptr<temp_folder>> folders;
    auto& folder = folders[{members, links}];
    if (!folder) {
        folder = std::make_unique<temp_folder>();
        write_same_crc_archive(folder->path() / "roms" / "hostile.zip", wanted, members);
        link_back(folder->path() / "roms", links);
    }
    return *folder;
}

// Scan and load, as a start-up and a game start do.
void scan_and_read(benchmark::State& state) {
    const std::string base = folder_with(int(state.range(0)), int(state.range(1))).path().string();
    for (auto _ : state) {
        rom_store store(base);
        std::vector<uint8_t> rom;
        if (!store.read_rom(wanted, rom)) state.SkipWithError("the real ROM was not found");
    }
}
BENCHMARK(scan_and_read)
    ->ArgNames({"members", "links"})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({1000, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
