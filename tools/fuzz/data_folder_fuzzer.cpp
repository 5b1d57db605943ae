// The data-folder loader on any program image: the bytes become data/dunkora/program.bin (with
// a small graphics image and sound ROMs), the game is loaded through the ROM store as the
// program does, and a few frames run whatever the bytes make the processor do.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boards/board_factory.h"
#include "roms/game_catalogue.h"
#include "roms/rom_store.h"

namespace {
namespace fs = std::filesystem;

void write(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path base = fs::temp_directory_path() / ("dunkora_data_fuzz_" + std::to_string(::getpid()));
    static const bool ready = [] {
        const std::vector<uint8_t> small(64, 0x11);
        write(base / "data" / "dunkora" / "gfx.bin", small.data(), small.size());
        for (const char* name : {"u3.bin", "u12.bin", "u13.bin"})
            write(base / "data" / "dunkora" / "sound" / name, small.data(), small.size());
        return true;
    }();
    (void)ready;
    write(base / "data" / "dunkora" / "program.bin", data, size);
    rom_store store(base.string());
    std::string status;
    std::unique_ptr<arcade_machine> board = load_machine(store, find_game("dunkora"), status);
    if (!board) return 0;
    board->set_dips(dip_settings{});
    board->reset();
    std::vector<float> audio;
    for (int i = 0; i < 3; ++i) {
        board->run_frame();
        board->fetch_audio(audio);
    }
    return 0;
}
