// Loading the board-B games: program version preference, placed image ROMs, and the sound
// image of one byte per 16-bit word.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "roms/rom_store.h"
#include "rom_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Game numbers as the rom store takes them.
enum game_number { skyloft = 3, maxloft = 4 };

// Loose files keep this quick: 24 MiB of image and sound ROMs need no compressing.
void write_images_and_sound(const fs::path& roms, size_t sound_size = 1 * MiB) {
    // The store finds files by CRC-32, so the names u0, u1 and so on are arbitrary; rom_data
    // returns the same bytes on every call, so the tests can compare against it later.
    for (size_t i = 0; i < skyloft_images.size(); ++i)
        write_file(roms / "images" / ("u" + std::to_string(i)), rom_data(skyloft_images[i].file, 1 * MiB));
    // The sound ROMs are written at sound_size; passing a smaller size leaves part of each quarter
    // to be padded.
    for (size_t k = 0; k < skyloft_sound.size(); ++k)
        write_file(roms / "sound" / ("s" + std::to_string(k)), rom_data(skyloft_sound[k], sound_size));
}

// One archive per version, holding its even and odd halves at 512 KiB each.
void write_version(const fs::path& zip_path, const program_version& version) {
    zip_builder zip;
    add_version(zip, version);
    zip.write(zip_path);
}

}  // namespace

TEST(osprey_load, skyloft_arranged_for_the_board) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    write_images_and_sound(roms);
    write_version(roms / "l13.zip", skyloft_versions[0]);
    // Both versions are present, so the load must choose between them.
    write_version(roms / "l11.zip", skyloft_versions[1]);

    captured_boards boards;
    std::string status;
    // status carries the reason for a failed load into the assertion message.
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), skyloft, status)) << status;
    ASSERT_TRUE(boards.osprey.has_value());
    EXPECT_FALSE(boards.kestrel.has_value());
    const board_b_images& images = *boards.osprey;

    // The preferred version wins when both are there.
    const auto& even = rom_data(skyloft_versions[0].even, 512 * KiB);
    const auto& odd = rom_data(skyloft_versions[0].odd, 512 * KiB);
    ASSERT_EQ(images.program.size(), 1 * MiB);
    for (size_t i : {size_t{0}, size_t{77}, 512 * KiB - 1}) {
        // The program interleaves the two halves: byte 2i comes from even[i] and byte 2i + 1 from
        // odd[i], so i = 77 checks bytes 154 and 155.
        EXPECT_EQ(images.program[2 * i], even[i]);
        EXPECT_EQ(images.program[2 * i + 1], odd[i]);
    }

    ASSERT_EQ(images.graphics.size(), 32 * MiB);
    for (const placed_rom_file& entry : skyloft_images) {
        const auto& rom = rom_data(entry.file, 1 * MiB);
        for (size_t k : {size_t{0}, size_t{3}, size_t{65536}, 1 * MiB - 1})
            ASSERT_EQ(images.graphics[entry.placement + 4 * k], rom[k]) << entry.file.name << " byte " << k;
    }
    auto all_zero = [&](size_t from, size_t to) {
        return std::all_of(images.graphics.begin() + from, images.graphics.begin() + to,
                           [](uint8_t b) { return b == 0; });
    };
    // No image ROM is placed in these two ranges, so they must stay zero.
    EXPECT_TRUE(all_zero(16 * MiB, 20 * MiB)) << "the block without ROMs";
    EXPECT_TRUE(all_zero(24 * MiB, 32 * MiB));

    // Sound is stored as 16-bit words, one ROM byte per word, in four quarters of 1 Mi words; word
    // k * MiB + j must equal byte j of sound ROM k.
    ASSERT_EQ(images.sound.size(), 4 * MiB);
    for (size_t k = 0; k < 4; ++k) {
        const auto& rom = rom_data(skyloft_sound[k], 1 * MiB);
        for (size_t j : {size_t{0}, size_t{1}, 1 * MiB - 1})
            EXPECT_EQ(images.sound[k * MiB + j], rom[j]) << "quarter " << k << " byte " << j;
    }
}

TEST(osprey_load, maxloft_falls_back_to_the_mame_version_and_pads_short_sound) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    // 512 KiB sound ROMs: the second half of each quarter keeps the 0x00FF fill.
    write_images_and_sound(roms, 512 * KiB);
    write_version(roms / "maxloft.zip", maxloft_versions[1]);
    // A complete version of the other game is present as well and must not be taken for maxloft.
    write_version(roms / "skyloft_program.zip", skyloft_versions[0]);  // not maxloft's

    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), maxloft, status)) << status;
    const board_b_images& images = *boards.osprey;
    EXPECT_EQ(images.program[0], rom_data(maxloft_versions[1].even, 512 * KiB)[0]);
    EXPECT_EQ(images.program[1], rom_data(maxloft_versions[1].odd, 512 * KiB)[0]);
    // Word 1000 of the program: its odd byte sits at 2 * 1000 + 1 = 2001.
    EXPECT_EQ(images.program[2 * 1000 + 1], rom_data(maxloft_versions[1].odd, 512 * KiB)[1000]);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(images.sound[k * MiB + 512 * KiB - 1], rom_data(skyloft_sound[k], 512 * KiB).back());
        // The first word after the 512 KiB of ROM data is already fill.
        EXPECT_EQ(images.sound[k * MiB + 512 * KiB], 0x00FF);
        EXPECT_EQ(images.sound[(k + 1) * MiB - 1], 0x00FF);
    }
}

TEST(osprey_load, an_unreadable_sound_rom_leaves_its_quarter_silent) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    write_images_and_sound(roms);
    write_version(roms / "skyloft.zip", skyloft_versions[1]);
    rom_store store(tmp.base());
    std::string status;
    // The store's index is built here; the overwrite below comes after it, so the index still
    // lists the old contents.
    ASSERT_TRUE(store.check_game(skyloft, status));
    // The third sound ROM changes after the scan, so it can no longer be read.
    write_file(roms / "sound" / "s2", std::vector<uint8_t>(1 * MiB, 0x42));

    captured_boards boards;
    // The load succeeds even though one sound ROM no longer matches its CRC-32.
    ASSERT_TRUE(boards.load(store, skyloft, status)) << status;
    const std::vector<uint16_t>& sound = boards.osprey->sound;
    EXPECT_TRUE(std::all_of(sound.begin() + 2 * MiB, sound.begin() + 3 * MiB,
                            [](uint16_t w) { return w == 0x00FF; }));
    // The following quarter still holds its ROM data.
    EXPECT_EQ(sound[3 * MiB], rom_data(skyloft_sound[3], 1 * MiB)[0]);
}

TEST(osprey_load, a_missing_image_rom_ends_the_load_with_its_name) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    write_images_and_sound(roms);
    write_version(roms / "skyloft.zip", skyloft_versions[0]);
    rom_store store(tmp.base());
    std::string status;
    ASSERT_TRUE(store.check_game(skyloft, status));
    // The eighteenth image ROM is overwritten after the scan, so its contents no longer match the
    // index.
    write_file(roms / "images" / "u17", std::vector<uint8_t>(1 * MiB, 0));

    captured_boards boards;
    // English, so the status text can be compared.
    language_scope language(true);
    EXPECT_FALSE(boards.load(store, skyloft, status));
    EXPECT_EQ(status, "missing l1.0_skyloft_u_112_image_rom.u112");
    // A failed load leaves no images behind.
    EXPECT_FALSE(boards.osprey.has_value());
}
