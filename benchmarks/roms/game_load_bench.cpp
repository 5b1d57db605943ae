// The slowest game loads: board B's Skyloft from deflated ZIP archives (16 image ROMs arranged
// into the 32 MiB graphics image, the program pair and the sound ROMs), and Dunkora T.E. with
// its 12 MiB graphics built from the source repository's four image files (deflated in the
// repository's ZIP, records covering the whole image); only the ROM store's loading
// of the images is measured, not the building of the board. "cold" includes the first scan of roms/ (a new
// store), "warm" is a load from a store that has scanned already, as in the running program.
// An online game's session hears nothing from a program while it loads (its silence limit is
// 10 s), so this figure must stay well below that.

#include <benchmark/benchmark.h>

#include <memory>

#include "roms/rom_fixtures.h"
#include "roms/repository_graphics.h"
#include "roms/rom_store.h"

namespace {

const temp_folder& skyloft_folder() {
    static std::unique_ptr<temp_folder> folder;
    if (!folder) {
        folder = std::make_unique<temp_folder>();
        zip_builder images;
        add_skyloft_images(images);
        images.write(folder->path() / "roms" / "skyloft_images.zip");
        zip_builder program;
        add_version(program, skyloft_versions[0]);
        program.write(folder->path() / "roms" / "skyloft.zip");
        zip_builder sound;
        for (size_t k = 0; k < skyloft_sound.size(); ++k)
            sound.add("sound" + std::to_string(k) + ".bin", rom_data(skyloft_sound[k], 1 * MiB));
        sound.write(folder->path() / "roms" / "skyloft_sound.zip");
    }
    return *folder;
}

// Four image files whose records fill the 12 MiB image in 64 KiB pieces, CRC-32 forged to
// the table's values, in the repository's archive; the program and sound ROMs beside it.
const temp_folder& repository_folder() {
    static std::unique_ptr<temp_folder> folder;
    if (!folder) {
        folder = std::make_unique<temp_folder>();
        zip_builder repository;
        constexpr size_t piece = 64 * KiB, per_file = 12 * MiB / 4;
        for (size_t f = 0; f < 4; ++f) {
            std::vector<uint8_t> file;
            for (size_t offset = f * per_file; offset < (f + 1) * per_file; offset += piece) {
                const size_t at = file.size();
                file.resize(at + irw_header_size + piece, 0);
                const uint32_t destination = graphics_bit_base + uint32_t(8 * offset);
                for (int i = 0; i < 4; ++i) {
                    file[at + 44 + size_t(i)] = uint8_t(destination >> (8 * i));
                    file[at + 48 + size_t(i)] = uint8_t(piece >> (8 * i));
                }
                for (size_t i = 0; i < piece; ++i) file[at + irw_header_size + i] = uint8_t((offset + i) * 2654435761u >> 24);
            }
            file.resize(file.size() + 4, 0);  // room for the forged CRC-32
            forge_crc(file, repository_images[f].crc, file.size() - 4);
            repository.add("dunkora-tournament-edition-main/ROMKIT/IMAGE" + std::to_string(f) + ".IRW", file);
        }
        repository.write(folder->path() / "roms" / "dunkora-tournament-edition-main.zip");
        zip_builder rest;
        rest.add("even", rom_data(dunkorate_program[0], 512 * KiB));
        rest.add("odd", rom_data(dunkorate_program[1], 512 * KiB));
        rest.add("u3", rom_data(dunkorate_sound[0], 128 * KiB));
        rest.add("u12", rom_data(dunkorate_sound[1], 512 * KiB));
        rest.add("u13", rom_data(dunkorate_sound[2], 512 * KiB));
        rest.write(folder->path() / "roms" / "dunkorate.zip");
    }
    return *folder;
}

constexpr int dunkorate = 1, skyloft = 3;

void load_repository_build(benchmark::State& state) {
    const std::string base = repository_folder().base();
    for (auto _ : state) {
        std::string status;
        auto images = rom_store(base).load_images(dunkorate, status);
        if (!images) state.SkipWithError(status.c_str());
    }
}

void load_cold(benchmark::State& state) {
    const std::string base = skyloft_folder().base();
    for (auto _ : state) {
        std::string status;
        auto images = rom_store(base).load_images(skyloft, status);
        if (!images) state.SkipWithError(status.c_str());
    }
}

void load_warm(benchmark::State& state) {
    rom_store store(skyloft_folder().base());
    std::string status;
    store.load_images(skyloft, status);
    for (auto _ : state) {
        auto images = store.load_images(skyloft, status);
        if (!images) state.SkipWithError(status.c_str());
    }
}

}  // namespace

BENCHMARK(load_cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(load_warm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(load_repository_build)->Unit(benchmark::kMillisecond)->Iterations(3);
