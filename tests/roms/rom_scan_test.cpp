#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "roms/file_io.h"
#include "roms/rom_index.h"
#include "hostile_archives.h"
#include "rom_fixtures.h"
#include "roms/rom_store.h"

namespace fs = std::filesystem;

namespace {

// Distinct CRC-32 values for synthetic files that belong to no table.
constexpr uint32_t crc_a = 0x11111111, crc_b = 0x22222222, crc_c = 0x33333333;

std::set<uint32_t> crcs_of(const rom_index& index) {
    std::set<uint32_t> crcs;
    for (const auto& [crc, source] : index) crcs.insert(crc);
    return crcs;
}

}  // namespace

TEST(rom_scan, finds_roms_by_crc_down_to_four_folder_levels) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    struct placement { const char* relative_path; uint32_t crc; bool found; };
    const placement cases[] = {
        {"top.bin", 0x10000001, true},
        {"a/one.rom", 0x10000002, true},
        {"a/b/c/d/level4.x", 0x10000004, true},
        {"a/b/c/d/e/level5.x", 0x10000005, false},
        {".hidden/secret.bin", 0x10000006, false},
        {"a/.git/objects.bin", 0x10000007, false},
        {".dotfile.bin", 0x10000008, true},  // only folders are skipped for a leading dot
    };
    for (const placement& p : cases) write_file(roms / p.relative_path, rom_data(p.crc, 128 * KiB));
    zip_builder().add("x.bin", rom_data(0x10000009, 4)).write(roms / "a/b/c/d/deep.zip");
    zip_builder().add("x.bin", rom_data(0x1000000A, 4)).write(roms / "a/b/c/d/e/deeper.zip");

    const rom_index index = build_rom_index(roms.string());
    for (const placement& p : cases)
        EXPECT_EQ(index.contains(p.crc), p.found) << p.relative_path;
    EXPECT_TRUE(index.contains(0x10000009));
    EXPECT_FALSE(index.contains(0x1000000A));
}

TEST(rom_scan, zip_members_come_from_the_central_directory) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    zip_builder()
        .add("set/first.bin", rom_data(crc_a, 1000))
        .add_directory("set/empty/")
        .add("second", rom_data(crc_b, 3 * KiB + 7), /*stored=*/true)
        .write(roms / "GAME.ZIP");  // capital extension
    zip_builder().add("third.bin", rom_data(crc_c, 10)).write(roms / "other.Zip");

    const rom_index index = build_rom_index(roms.string());
    ASSERT_EQ(index.size(), 3u) << "directories are not members";
    const rom_source& a = index.find(crc_a)->second;
    EXPECT_EQ(a.container_path, (roms / "GAME.ZIP").string());
    EXPECT_EQ(a.member_name, "set/first.bin");
    EXPECT_EQ(a.size, 1000u);
    EXPECT_EQ(index.find(crc_b)->second.size, 3 * KiB + 7);
    EXPECT_TRUE(index.contains(crc_c));
}

TEST(rom_scan, loose_files_count_only_at_rom_sizes_or_as_image_files) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    struct loose_case { const char* name; size_t size; bool indexed; };
    const loose_case cases[] = {
        {"a.bin", 128 * KiB, true},
        {"b.bin", 512 * KiB, true},
        {"c", 1 * MiB, true},
        {"d.u54", 2 * MiB, true},
        {"e.bin", 256 * KiB, false},
        {"f.bin", 512 * KiB + 1, false},
        {"g.bin", 4 * MiB, false},
        {"h.irw", 12345, true},
        {"i.IRW", 16 * MiB - 1, true},
        {"j.irw", 16 * MiB, false},
        {"k.zipx", 100, false},
    };
    uint32_t crc = 0x20000000;
    for (const loose_case& c : cases) write_file(roms / c.name, rom_data(++crc, c.size));
    write_file(roms / "empty.bin", {});

    const rom_index index = build_rom_index(roms.string());
    crc = 0x20000000;
    for (const loose_case& c : cases) {
        ++crc;
        ASSERT_EQ(index.contains(crc), c.indexed) << c.name;
        if (!c.indexed) continue;
        const rom_source& s = index.find(crc)->second;
        EXPECT_EQ(s.container_path, (roms / c.name).string());
        EXPECT_TRUE(s.member_name.empty());
        EXPECT_EQ(s.size, c.size);
    }
    EXPECT_EQ(index.size(), 6u) << "the zero-length file is ignored too";
}

TEST(rom_scan, broken_archives_links_and_folders_are_skipped_without_harm) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    zip_builder().add("good.bin", rom_data(crc_a, 5000)).write(roms / "good.zip");
    // The same archive cut short: its central directory (at the end) is gone.
    std::vector<uint8_t> truncated = read_file(roms / "good.zip");
    truncated.resize(truncated.size() - 30);
    write_file(roms / "truncated.zip", truncated);
    // An archive whose central directory entry has lost its signature.
    zip_builder().add("x.bin", rom_data(crc_b, 5000)).write(roms / "bad_directory.zip");
    std::vector<uint8_t> bad = read_file(roms / "bad_directory.zip");
    const uint8_t entry_signature[] = {'P', 'K', 1, 2};
    auto entry = std::search(bad.begin(), bad.end(), std::begin(entry_signature), std::end(entry_signature));
    ASSERT_NE(entry, bad.end());
    entry[2] = 9;
    write_file(roms / "bad_directory.zip", bad);
    write_file(roms / "empty.zip", {});
    write_file(roms / "text.zip", std::vector<uint8_t>(512 * KiB, 'x'));
    fs::create_directories(roms / "sub");
    // Links: a loop, a dangling link, a link back to the top (not scanned again) and a link to
    // a real ROM elsewhere, which is found.
    fs::create_symlink("loop_b", roms / "loop_a");
    fs::create_symlink("loop_a", roms / "loop_b");
    fs::create_symlink(tmp.path() / "nowhere", roms / "dangling.bin");
    fs::create_symlink(roms, roms / "sub" / "back_to_top");
    write_file(tmp.path() / "elsewhere" / "rom.bin", rom_data(crc_c, 128 * KiB));
    fs::create_symlink(tmp.path() / "elsewhere" / "rom.bin", roms / "linked.bin");
    fs::create_directory_symlink(tmp.path() / "elsewhere", roms / "linked_folder");

    const rom_index index = build_rom_index(roms.string());
    EXPECT_EQ(crcs_of(index), (std::set<uint32_t>{crc_a, crc_c}));
    // The link back to the top leads to a folder already scanned: its ROMs are listed once.
    EXPECT_EQ(index.count(crc_a), 1u);
}

TEST(rom_scan, a_missing_roms_folder_gives_an_empty_index) {
    temp_folder tmp;
    EXPECT_TRUE(build_rom_index((tmp.path() / "roms").string()).empty());
    write_file(tmp.path() / "roms_file", {1, 2, 3});
    EXPECT_TRUE(build_rom_index((tmp.path() / "roms_file").string()).empty());
}

// A thousand members claiming the wanted CRC-32 with other data are each tried and refused
// (one opening of their archive for all), and the real one after them is found; links back into
// the folder list its ROMs once.
TEST(rom_scan, many_false_candidates_and_links_back_cost_one_pass_each) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    constexpr uint32_t wanted = 0x13572468;
    const std::vector<uint8_t> rom = write_same_crc_archive(roms / "hostile.zip", wanted, 1000);
    link_back(roms, 8);
    rom_store store(tmp.path().string());
    EXPECT_EQ(store.index().count(wanted), 1001u);
    std::vector<uint8_t> read;
    ASSERT_TRUE(store.read_rom(wanted, read));
    EXPECT_EQ(read, rom);

    // Without the real one nothing is taken for it.
    write_same_crc_archive(roms / "hostile.zip", wanted, 50, false);
    rom_store again(tmp.path().string());
    EXPECT_FALSE(again.read_rom(wanted, read));
}
