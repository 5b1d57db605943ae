// The second source of a game: data / short name, holding already arranged images that are
// handed to the board as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "roms/rom_store.h"
#include "rom_fixtures.h"

namespace fs = std::filesystem;

namespace {

// The values are indexes into the game catalogue: 0, 1 and 3 follow its menu order.
enum game_number { dunkora = 0, dunkorate = 1, skyloft = 3 };

// Byte i is i * 13 + seed, cut to 8 bits, so seed 1 gives 1, 14, 27 and so on. The pattern repeats
// every 256 bytes.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 13 + seed);
    return out;
}

// Only the two images check_data_folder asks for are written. Their sizes, 1000 and 3000, are not
// ROM sizes, so any padding or rearranging by the loader would change them.
void write_data_images(const fs::path& folder) {
    write_file(folder / "program.bin", pattern(1000, 1));
    write_file(folder / "gfx.bin", pattern(3000, 2));
}

}  // namespace

// The data folder counts only when program.bin and gfx.bin both lead to regular files. A directory
// named gfx.bin fails and a symlink to a regular file passes. The check is made per game folder,
// and index 7, past the five catalogue entries, gives false.
TEST(data_folder, needs_program_and_graphics_as_regular_files) {
    temp_folder tmp;
    const fs::path folder = tmp.path() / "data" / "dunkora";
    rom_store store(tmp.base());
    EXPECT_FALSE(store.check_data_folder(dunkora));
    fs::create_directories(folder / "gfx.bin");
    write_file(folder / "program.bin", {1});
    EXPECT_FALSE(store.check_data_folder(dunkora)) << "gfx.bin is a folder";
    fs::remove(folder / "gfx.bin");
    write_file(tmp.path() / "elsewhere.bin", {2});
    fs::create_symlink(tmp.path() / "elsewhere.bin", folder / "gfx.bin");
    EXPECT_TRUE(store.check_data_folder(dunkora)) << "links are followed";
    EXPECT_FALSE(store.check_data_folder(dunkorate)) << "each game has its own folder";
    EXPECT_FALSE(store.check_data_folder(7));

    // check_game passes through the data folder but keeps the romset help text.
    language_scope language(true);
    // check_rom_set fails because roms/ holds nothing. check_game still succeeds through the data
    // folder, yet it writes the romset hint into status.
    std::string status;
    EXPECT_FALSE(store.check_rom_set(dunkora, status));
    status.clear();
    EXPECT_TRUE(store.check_game(dunkora, status));
    EXPECT_EQ(status, "Copy the MAME romset dunkora.zip to the roms/ folder");
}

// Program and graphics are copied unchanged. Each sound file is fitted to its slot: u3 at 200 KiB
// is cut to 128 KiB, u12 at 256 KiB is padded with zeros to 512 KiB, and u13 already has the 512
// KiB size.
TEST(data_folder, board_a_images_as_they_are_with_the_sound_folder) {
    temp_folder tmp;
    const fs::path folder = tmp.path() / "data" / "dunkorate";
    write_data_images(folder);
    write_file(folder / "sound" / "u3.bin", pattern(200 * KiB, 3));  // cut to 128 KiB
    write_file(folder / "sound" / "u12.bin", pattern(256 * KiB, 4));  // padded with zeros
    write_file(folder / "sound" / "u13.bin", pattern(512 * KiB, 5));

    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorate, status)) << status;
    const board_a_images& images = *boards.kestrel;
    EXPECT_EQ(images.program, pattern(1000, 1)) << "not arranged, not padded";
    EXPECT_EQ(images.graphics, pattern(3000, 2));
    std::vector<uint8_t> u3 = pattern(200 * KiB, 3);
    u3.resize(128 * KiB);
    EXPECT_EQ(images.sound_program, u3);
    std::vector<uint8_t> u12 = pattern(256 * KiB, 4);
    u12.resize(512 * KiB, 0);
    EXPECT_EQ(images.sound_u12, u12);
    EXPECT_EQ(images.sound_u13, pattern(512 * KiB, 5));
}

// With no sound folder in the data folder, all three sound ROMs are taken from roms/. Here the 64
// KiB u3 is padded with 0xFF up to 128 KiB.
TEST(data_folder, board_a_sound_comes_from_the_roms_when_they_are_all_there) {
    temp_folder tmp;
    const fs::path folder = tmp.path() / "data" / "dunkorate";
    write_data_images(folder);
    // dunkorate's own sound ROMs are not there, so the SE ones serve; a short u3 is padded.
    zip_builder zip;
    zip.add("u3", rom_data(dunkorase_sound[0], 64 * KiB));
    zip.add("u12", rom_data(dunkorase_sound[1], 512 * KiB));
    zip.add("u13", rom_data(dunkorase_sound[2], 512 * KiB));
    zip.write(tmp.path() / "roms" / "se_sound.zip");

    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorate, status)) << status;
    std::vector<uint8_t> u3 = rom_data(dunkorase_sound[0], 64 * KiB);
    u3.resize(128 * KiB, 0xFF);
    EXPECT_EQ(boards.kestrel->sound_program, u3);
    EXPECT_EQ(boards.kestrel->sound_u13, rom_data(dunkorase_sound[2], 512 * KiB));
}

// Each failure names a path: missing sound files name the sound folder, and an unreadable image
// names the game folder. Both messages are checked in both languages.
TEST(data_folder, failures_name_the_folder) {
    temp_folder tmp;
    const fs::path folder = tmp.path() / "data" / "dunkora";
    write_data_images(folder);
    write_file(folder / "sound" / "u3.bin", pattern(128 * KiB, 3));
    // Only u3 and u12 exist, so the missing u13 makes the whole sound folder count as missing.
    write_file(folder / "sound" / "u12.bin", pattern(512 * KiB, 4));

    captured_boards boards;
    rom_store store(tmp.base());
    std::string status;
    {
        language_scope language(true);
        EXPECT_FALSE(boards.load(store, dunkora, status));
        EXPECT_EQ(status, "sound ROMs missing in " + (folder / "sound").string());
    }
    {
        language_scope language(false);
        EXPECT_FALSE(boards.load(store, dunkora, status));
        EXPECT_EQ(status, "faltan las ROMs de sonido en " + (folder / "sound").string());
    }

    // A program image too large to be one (a sparse file: no disc space is used).
    write_file(folder / "sound" / "u13.bin", pattern(512 * KiB, 5));
    // Once u13 is written, the sound folder is complete, so the enlarged program.bin alone now
    // causes the failure.
    fs::resize_file(folder / "program.bin", 80 * MiB);
    {
        language_scope language(true);
        EXPECT_FALSE(boards.load(store, dunkora, status));
        EXPECT_EQ(status, "cannot read the files in " + folder.string());
    }
    {
        language_scope language(false);
        EXPECT_FALSE(boards.load(store, dunkora, status));
        EXPECT_EQ(status, "no se pueden leer los ficheros de " + folder.string());
    }
    // After every failed load, no board images have been captured.
    EXPECT_FALSE(boards.kestrel.has_value());
}

// A user's folder may hold anything under a sound file's name. A named pipe must not make
// the load wait for a writer that never comes, and neither it nor a folder counts as a file.
TEST(data_folder, a_pipe_or_folder_under_a_sound_files_name_is_unreadable) {
    // Each case puts something that is not a regular file where u13.bin should be. The other two
    // sound files are real, so only that entry can cause the failure.
    struct odd_file_case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const odd_file_case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const odd_file_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder tmp;
        const fs::path folder = tmp.path() / "data" / "dunkora";
        write_data_images(folder);
        write_file(folder / "sound" / "u3.bin", pattern(128 * KiB, 3));
        write_file(folder / "sound" / "u12.bin", pattern(512 * KiB, 4));
        const fs::path odd = folder / "sound" / "u13.bin";
        c.make(odd);

        captured_boards boards;
        language_scope language(true);
        rom_store store(tmp.base());
        std::string status;
        // The load runs on its own thread so that a blocked open can be noticed. If it has not
        // finished within 10 seconds, a failure is recorded and the pipe is opened for writing
        // without blocking, so a reader waiting in open can return and load.get ends. In the
        // folder case that open fails and nothing needs closing.
        auto load = std::async(std::launch::async, [&] { return boards.load(store, dunkora, status); });
        if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "the load is stuck opening " << odd;
            // Release the reader so the test can end.
            const int writer = open(odd.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
        }
        EXPECT_FALSE(load.get());
        // Either kind of entry must be reported exactly like an absent u13.
        EXPECT_EQ(status, "sound ROMs missing in " + (folder / "sound").string());
        EXPECT_FALSE(boards.kestrel.has_value());
    }
}

// The board-B sound image holds 4 Mi 16-bit words, one ROM byte per word, and ROM k fills the
// quarter that starts at k MiB. ROM 2 is absent, so its quarter is all 0x00FF. Quarters 1 and 3
// match their ROMs at the words checked.
TEST(data_folder, board_b_sound_comes_from_the_roms_quarter_by_quarter) {
    temp_folder tmp;
    write_data_images(tmp.path() / "data" / "skyloft");
    // Sound ROMs 0, 1 and 3 are in roms/; the quarter of ROM 2 stays silent.
    for (size_t k : {0, 1, 3})
        write_file(tmp.path() / "roms" / ("s" + std::to_string(k)), rom_data(skyloft_sound[k], 1 * MiB));

    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), skyloft, status)) << status;
    const board_b_images& images = *boards.osprey;
    EXPECT_EQ(images.program, pattern(1000, 1));
    EXPECT_EQ(images.graphics, pattern(3000, 2));
    ASSERT_EQ(images.sound.size(), 4 * MiB);
    EXPECT_EQ(images.sound[1 * MiB + 5], rom_data(skyloft_sound[1], 1 * MiB)[5]);
    EXPECT_TRUE(std::all_of(images.sound.begin() + 2 * MiB, images.sound.begin() + 3 * MiB,
                            [](uint16_t w) { return w == 0x00FF; }));
    EXPECT_EQ(images.sound[4 * MiB - 1], rom_data(skyloft_sound[3], 1 * MiB).back());
}
