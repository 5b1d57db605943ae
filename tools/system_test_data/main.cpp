// Builds a board's system-test program into a data folder the program and the headless
// runner load like a game's own images:
//
//   system_test_data SOURCE_DIR BASE_DIR [SHORTNAME]
//
// The images go to BASE_DIR/data/SHORTNAME/ (default "dunkora") as program.bin and gfx.bin.
// For a board A game SOURCE_DIR is tests/boards/system_test (or busy_test) and the sound ROMs go to
// sound/u3.bin, u12.bin, u13.bin; for a board B game (skyloft, maxloft) it is
// tests/boards/system_test_osprey and the first sound ROM goes to sound/u2.bin.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "roms/game_catalogue.h"
#include "system_test_images.h"

namespace fs = std::filesystem;

namespace {
void write_image(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: system_test_data SOURCE_DIR BASE_DIR [SHORTNAME]\n");
        return 2;
    }
    const std::string short_name = argc == 4 ? argv[3] : "dunkora";
    const fs::path folder = fs::path(argv[2]) / "data" / short_name;
    const int game = find_game(short_name);
    try {
        if (game >= 0 && game_catalogue()[size_t(game)].board == board_kind::osprey) {
            std::vector<uint8_t> u2;
            const board_b_images images = system_test_images::build_osprey(argv[1], &u2);
            write_image(folder / "program.bin", images.program);
            write_image(folder / "gfx.bin", images.graphics);
            write_image(folder / "sound" / "u2.bin", u2);
            return 0;
        }
        const board_a_images images = system_test_images::build(argv[1]);
        write_image(folder / "program.bin", images.program);
        write_image(folder / "gfx.bin", images.graphics);
        write_image(folder / "sound" / "u3.bin", images.sound_program);
        write_image(folder / "sound" / "u12.bin", images.sound_u12);
        write_image(folder / "sound" / "u13.bin", images.sound_u13);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
