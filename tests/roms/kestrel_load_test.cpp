// Loading the board-A games: program interleave, the 4x4 lane-interleaved graphics, the
// sound ROMs with their padding, the image-file route of dunkorate, and damaged archives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "roms/file_io.h"
#include "roms/rom_store.h"
#include "rom_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Catalogue indexes of the three board-A games.
enum game_number { dunkora = 0, dunkorate = 1, dunkorase = 2 };

// The defaults are the slot sizes of the board-A images. Single fields are shrunk or grown in
// tests to make the loader pad or cut.
struct kestrel_sizes {
    size_t program = 512 * KiB;
    size_t graphics = 512 * KiB;
    size_t u3 = 128 * KiB;
    size_t u12 = 512 * KiB;
    size_t u13 = 512 * KiB;
};

// The member names carry no meaning, since the store finds ROMs by CRC-32. An empty program table
// skips the even/odd pair, so the program can come from somewhere else, such as loose files.
void add_kestrel_program_and_sound(zip_builder& zip, std::span<const rom_file> program,
                                   std::span<const rom_file> sound, const kestrel_sizes& sizes) {
    if (!program.empty()) {
        zip.add("even", rom_data(program[0], sizes.program));
        zip.add("odd", rom_data(program[1], sizes.program));
    }
    zip.add("u3", rom_data(sound[0], sizes.u3));
    zip.add("u12", rom_data(sound[1], sizes.u12));
    zip.add("u13", rom_data(sound[2], sizes.u13));
}

// The 1 MiB program image interleaves the two ROMs: even byte i goes to 2i and odd byte i to 2i +
// 1. Only their common length n is used. For example, 512 KiB and 128 KiB give n = 128 KiB, which
// fills 256 KiB. Bytes 0, 1, n/2 and n-1 are sampled.
void expect_program(const std::vector<uint8_t>& image, const std::vector<uint8_t>& even,
                    const std::vector<uint8_t>& odd) {
    ASSERT_EQ(image.size(), 1 * MiB);
    const size_t n = std::min(even.size(), odd.size());
    for (size_t i : {size_t{0}, size_t{1}, n / 2, n - 1}) {
        EXPECT_EQ(image[2 * i], even[i]) << i;
        EXPECT_EQ(image[2 * i + 1], odd[i]) << i;
    }
    // Everything from 2n up to 1 MiB must be 0xFF.
    EXPECT_TRUE(std::all_of(image.begin() + 2 * n, image.end(), [](uint8_t b) { return b == 0xFF; }))
        << "what the program ROMs do not fill reads as erased EPROM";
}

// Each graphics ROM is one byte lane of a 32-bit bank: entry 4g+j, byte k -> g*2MiB + j + 4k.
void expect_graphics(const std::vector<uint8_t>& image, std::span<const rom_file> table) {
    // Sixteen 512 KiB ROMs fill four 2 MiB banks, 8 MiB in all, so the last 4 MiB of the 12 MiB
    // image must stay zero. For example, entry 6 is bank 1, lane 2, so its byte 4097 lands at 2
    // MiB + 2 + 16388 = 2113542.
    ASSERT_EQ(image.size(), 12 * MiB);
    for (size_t entry = 0; entry < 16; ++entry) {
        const std::vector<uint8_t>& rom = rom_data(table[entry], 512 * KiB);
        const size_t base = (entry / 4) * 2 * MiB + entry % 4;
        for (size_t k : {size_t{0}, size_t{1}, size_t{4097}, 512 * KiB - 1})
            ASSERT_EQ(image[base + 4 * k], rom[k]) << "entry " << entry << " byte " << k;
    }
    EXPECT_TRUE(std::all_of(image.begin() + 8 * MiB, image.end(), [](uint8_t b) { return b == 0; }));
}

// Writes program, sound and graphics into one zip. An empty program or graphics span leaves that
// part out.
void write_full_set(const fs::path& zip_path, std::span<const rom_file> program,
                    std::span<const rom_file> graphics, std::span<const rom_file> sound,
                    const kestrel_sizes& sizes = {}) {
    zip_builder zip;
    add_kestrel_program_and_sound(zip, program, sound, sizes);
    if (!graphics.empty()) add_table(zip, graphics, sizes.graphics, "gfx");
    zip.write(zip_path);
}

// Flips one byte inside a stored member's data, leaving the central directory intact.
void damage_member(const fs::path& zip_path, const std::vector<uint8_t>& member_data) {
    std::vector<uint8_t> bytes = read_file(zip_path);
    // The member is found by its first 64 bytes, which appear raw in the file only for a stored
    // member. Byte 1000 of it is then flipped, so its data no longer matches the CRC recorded for
    // it.
    auto at = std::search(bytes.begin(), bytes.end(), member_data.begin(), member_data.begin() + 64);
    ASSERT_NE(at, bytes.end());
    at[1000] ^= 0x40;
    write_file(zip_path, bytes);
}

}  // namespace

// The sizes cover every fitting rule. A 128 KiB program pair interleaves into 256 KiB. u3 at 100
// KiB is padded with 0xFF to 128 KiB, u12 at 256 KiB is padded with zeros to 512 KiB, and u13 at
// 600 KiB keeps only its first 512 KiB.
TEST(kestrel_load, dunkora_arranged_for_the_board) {
    temp_folder tmp;
    kestrel_sizes sizes;
    sizes.program = 128 * KiB;  // short program ROMs
    sizes.u3 = 100 * KiB;       // padded with 0xFF
    sizes.u12 = 256 * KiB;      // padded with zeros
    sizes.u13 = 600 * KiB;      // cut
    write_full_set(tmp.path() / "roms" / "dunkora.zip", dunkora_program, dunkora_graphics, dunkora_sound, sizes);
    captured_boards boards;
    rom_store store(tmp.base());
    // status starts as "unchanged" so the test can show a successful load leaves it untouched.
    std::string status = "unchanged";

    ASSERT_TRUE(boards.load(store, dunkora, status)) << status;
    EXPECT_EQ(status, "unchanged");
    ASSERT_TRUE(boards.kestrel.has_value());
    // Only the board-A images are set, never the board-B ones.
    EXPECT_FALSE(boards.osprey.has_value());
    const board_a_images& images = *boards.kestrel;

    expect_program(images.program, rom_data(dunkora_program[0], sizes.program),
                   rom_data(dunkora_program[1], sizes.program));
    expect_graphics(images.graphics, dunkora_graphics);

    const auto& u3 = rom_data(dunkora_sound[0], sizes.u3);
    const auto& u12 = rom_data(dunkora_sound[1], sizes.u12);
    const auto& u13 = rom_data(dunkora_sound[2], sizes.u13);
    ASSERT_EQ(images.sound_program.size(), 128 * KiB);
    EXPECT_TRUE(std::equal(u3.begin(), u3.end(), images.sound_program.begin()));
    EXPECT_TRUE(std::all_of(images.sound_program.begin() + sizes.u3, images.sound_program.end(),
                            [](uint8_t b) { return b == 0xFF; }));
    ASSERT_EQ(images.sound_u12.size(), 512 * KiB);
    EXPECT_TRUE(std::equal(u12.begin(), u12.end(), images.sound_u12.begin()));
    EXPECT_TRUE(std::all_of(images.sound_u12.begin() + 256 * KiB, images.sound_u12.end(),
                            [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(images.sound_u13.size(), 512 * KiB);
    EXPECT_TRUE(std::equal(images.sound_u13.begin(), images.sound_u13.end(), u13.begin()));
}

// The even ROM (512 KiB) and odd ROM (128 KiB) are loose files in roms/, and everything else sits
// in a zip with no program pair. Only the first 128 KiB of each ROM is interleaved, and the
// remaining 768 KiB of the image is 0xFF.
TEST(kestrel_load, uneven_program_roms_interleave_only_the_common_length) {
    temp_folder tmp;
    const std::vector<uint8_t>& even = rom_data(dunkorase_program[0], 512 * KiB);
    const std::vector<uint8_t>& odd = rom_data(dunkorase_program[1], 128 * KiB);
    write_file(tmp.path() / "roms" / "even.bin", even);
    write_file(tmp.path() / "roms" / "odd.bin", odd);
    write_full_set(tmp.path() / "roms" / "rest.zip", std::span<const rom_file>(), dunkorase_graphics,
                   dunkorase_sound);
    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorase, status)) << status;
    expect_program(boards.kestrel->program, even, odd);
    expect_graphics(boards.kestrel->graphics, dunkorase_graphics);
}

// The tournament set is written with the special edition's sound ROMs instead of its own. It still
// loads, and takes u12 and u13 from them.
TEST(kestrel_load, dunkorate_plays_with_the_special_edition_sound) {
    temp_folder tmp;
    write_full_set(tmp.path() / "roms" / "te.zip", dunkorate_program, dunkorate_graphics, dunkorase_sound);
    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorate, status)) << status;
    EXPECT_EQ(boards.kestrel->sound_u12, rom_data(dunkorase_sound[1], 512 * KiB));
    EXPECT_EQ(boards.kestrel->sound_u13, rom_data(dunkorase_sound[2], 512 * KiB));
    expect_graphics(boards.kestrel->graphics, dunkorate_graphics);
}

namespace {

// One record of an image file: where its bytes go in the graphics image, and the bytes themselves.
struct irw_record {
    uint32_t byte_offset;  // in the graphics image
    std::vector<uint8_t> data;
};

// An image file with the given records, whose CRC-32 is forged (in the first header's
// unused bytes) to the table entry's value.
std::vector<uint8_t> irw_file(const rom_file& entry, const std::vector<irw_record>& records,
                              size_t stray_bytes = 0, uint32_t destination_bias = 0) {
    std::vector<uint8_t> out;
    for (const irw_record& r : records) {
        const size_t at = out.size();
        out.resize(at + 68, 0);
        // Each record is a 68-byte header, zero except for the destination at offset 44 and the
        // length at offset 48, both low byte first, followed by its data. The destination counts
        // eight per graphics byte from 0x2000000, so byte offset 1000 becomes 0x2000000 + 8000.
        // destination_bias is subtracted from that value.
        const uint32_t destination = 0x2000000 + 8 * r.byte_offset - destination_bias;
        const uint32_t length = static_cast<uint32_t>(r.data.size());
        for (int i = 0; i < 4; ++i) {
            out[at + 44 + i] = static_cast<uint8_t>(destination >> (8 * i));
            out[at + 48 + i] = static_cast<uint8_t>(length >> (8 * i));
        }
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    // stray_bytes adds 0x77 filler after the last record. forge_crc then makes the whole file's
    // CRC-32 equal the table entry's, so the store recognizes the file as that image.
    out.resize(out.size() + stray_bytes, 0x77);
    forge_crc(out, entry.crc, 0);
    return out;
}

std::vector<uint8_t> filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

// The tournament set with no graphics ROMs, so its graphics can only come from image files.
void write_dunkorate_without_graphics(const fs::path& roms) {
    zip_builder zip;
    add_kestrel_program_and_sound(zip, dunkorate_program, dunkorate_sound, {});
    zip.write(roms / "dunkorate.zip");
}

}  // namespace

// Four image files are merged into one 12 MiB image. Three sit in a zip under nested folders, and
// one is loose in roms/romkit under a lowercase name. BB2's 16 bytes at offset 1000 lie inside
// BB's 4096 bytes of 0x11 and end up in the image. Bytes that no record covers stay zero. BB3's
// record ends exactly at 12 MiB, and its 10 stray bytes change nothing.
TEST(kestrel_load, dunkorate_graphics_built_from_the_repository_image_files) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    write_dunkorate_without_graphics(roms);
    zip_builder()
        .add("dunkora-tournament-edition-main/ROMKIT/BB.IRW",
             irw_file(repository_images[0], {{0, filled(4096, 0x11)}, {2 * MiB, filled(100, 0x12)}}))
        .add("dunkora-tournament-edition-main/ROMKIT/BB2.IRW",
             irw_file(repository_images[1], {{1000, filled(16, 0x22)}}))
        .add("dunkora-tournament-edition-main/ROMKIT/BB3.IRW",
             irw_file(repository_images[2], {{12 * MiB - 16, filled(16, 0x33)}}, 10))
        .write(roms / "dunkora-tournament-edition-main.zip");
    // The last one loose, too short to hold a record.
    write_file(roms / "romkit" / "bbmug.irw", irw_file(repository_images[3], {}, 67));

    // The loose file has 67 bytes, one short of a header, so it places nothing but does not stop
    // the load.
    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorate, status)) << status;
    const std::vector<uint8_t>& g = boards.kestrel->graphics;
    ASSERT_EQ(g.size(), 12 * MiB);
    struct span_check { size_t from, to; uint8_t value; };
    const span_check expected[] = {
        {0, 1000, 0x11}, {1000, 1016, 0x22}, {1016, 4096, 0x11}, {4096, 2 * MiB, 0},
        {2 * MiB, 2 * MiB + 100, 0x12}, {2 * MiB + 100, 12 * MiB - 16, 0}, {12 * MiB - 16, 12 * MiB, 0x33},
    };
    // Each span must hold a single value, and together the spans cover all 12 MiB, so a byte
    // placed anywhere else would be caught.
    for (const span_check& c : expected)
        EXPECT_TRUE(std::all_of(g.begin() + c.from, g.begin() + c.to, [&](uint8_t b) { return b == c.value; }))
            << c.from << ".." << c.to;
    // Sound still comes from the tournament set's own ROMs.
    EXPECT_EQ(boards.kestrel->sound_u12, rom_data(dunkorate_sound[1], 512 * KiB));
}

// BB3's only record has destination bias 1, which puts it one bit below the graphics space. The
// load therefore fails, names that member in each language and captures no board. Once all sixteen
// graphics ROMs are added in another zip, the image files are not read and the load succeeds with
// graphics built from the ROMs.
TEST(kestrel_load, a_bad_image_file_stops_the_load_unless_the_graphics_roms_are_there) {
    temp_folder tmp;
    const fs::path roms = tmp.path() / "roms";
    write_dunkorate_without_graphics(roms);
    zip_builder()
        .add("ROMKIT/BB.IRW", irw_file(repository_images[0], {{0, filled(64, 1)}}))
        .add("ROMKIT/BB2.IRW", irw_file(repository_images[1], {{64, filled(64, 2)}}))
        // A record whose destination lies one bit below the graphics space.
        .add("ROMKIT/BB3.IRW", irw_file(repository_images[2], {{0, filled(8, 3)}}, 0, 1))
        .add("ROMKIT/BBMUG.IRW", irw_file(repository_images[3], {{128, filled(64, 4)}}))
        .write(roms / "repository.zip");

    captured_boards boards;
    {
        language_scope language(true);
        std::string status;
        EXPECT_FALSE(boards.load(rom_store(tmp.base()), dunkorate, status));
        EXPECT_EQ(status, "bad IRW file: ROMKIT/BB3.IRW");
    }
    {
        language_scope language(false);
        std::string status;
        EXPECT_FALSE(boards.load(rom_store(tmp.base()), dunkorate, status));
        EXPECT_EQ(status, "fichero IRW no valido: ROMKIT/BB3.IRW");
    }
    EXPECT_FALSE(boards.kestrel.has_value()) << "no board from a partly built image";

    // With all sixteen graphics ROMs present the image files are never read.
    zip_builder gfx;
    add_table(gfx, dunkorate_graphics, 512 * KiB, "g");
    gfx.write(roms / "graphics.zip");
    std::string status;
    ASSERT_TRUE(boards.load(rom_store(tmp.base()), dunkorate, status)) << status;
    expect_graphics(boards.kestrel->graphics, dunkorate_graphics);
}

// Only member 5 is stored, so only its raw bytes can be found and altered. The check accepts the
// set from the recorded CRCs. The load reads the data, sees the mismatch and reports that ROM
// missing by its file name, once per language.
TEST(kestrel_load, a_damaged_member_is_reported_missing_not_used) {
    temp_folder tmp;
    const fs::path zip_path = tmp.path() / "roms" / "dunkora.zip";
    zip_builder zip;
    add_kestrel_program_and_sound(zip, dunkora_program, dunkora_sound, {});
    for (size_t i = 0; i < 16; ++i)
        zip.add("gfx" + std::to_string(i), rom_data(dunkora_graphics[i], 512 * KiB), /*stored=*/i == 5);
    zip.write(zip_path);
    damage_member(zip_path, rom_data(dunkora_graphics[5], 512 * KiB));

    captured_boards boards;
    language_scope language(true);
    rom_store store(tmp.base());
    std::string status;
    // The scan trusts the central directory, so the set looks complete...
    EXPECT_TRUE(store.check_game(dunkora, status));
    // ...but the damaged data is caught when it is read.
    EXPECT_FALSE(boards.load(store, dunkora, status));
    EXPECT_EQ(status, "missing l1_dunkora_game_rom_uj16.uj16");
    EXPECT_FALSE(boards.kestrel.has_value());

    language_scope spanish(false);
    EXPECT_FALSE(boards.load(store, dunkora, status));
    EXPECT_EQ(status, "no se encuentra l1_dunkora_game_rom_uj16.uj16");
}

// Two members carry the sound program's CRC, and the index lists damaged_u3 first. When reading it
// fails, the load goes on to good_u3 and still yields the right bytes.
TEST(kestrel_load, a_damaged_first_candidate_falls_through_to_the_next) {
    temp_folder tmp;
    const fs::path zip_path = tmp.path() / "roms" / "dunkora.zip";
    const std::vector<uint8_t>& u3 = rom_data(dunkora_sound[0], 128 * KiB);
    zip_builder zip;
    // The same sound program twice: the first copy (tried first) gets damaged below.
    zip.add("damaged_u3", u3, /*stored=*/true);
    zip.add("program_even", rom_data(dunkora_program[0], 512 * KiB));
    zip.add("program_odd", rom_data(dunkora_program[1], 512 * KiB));
    zip.add("good_u3", u3);
    zip.add("u12", rom_data(dunkora_sound[1], 512 * KiB));
    zip.add("u13", rom_data(dunkora_sound[2], 512 * KiB));
    add_table(zip, dunkora_graphics, 512 * KiB, "g");
    zip.write(zip_path);
    damage_member(zip_path, u3);

    rom_store store(tmp.base());
    const auto candidates = store.index().equal_range(dunkora_sound[0].crc);
    ASSERT_EQ(std::distance(candidates.first, candidates.second), 2);
    EXPECT_EQ(candidates.first->second.member_name, "damaged_u3");

    captured_boards boards;
    std::string status;
    ASSERT_TRUE(boards.load(store, dunkora, status)) << status;
    EXPECT_EQ(boards.kestrel->sound_program, u3);
}

// Two zips hold the same u12. After the scan, whichever one the index lists first is cut to half
// its size, so read_rom must fail on it and return the bytes from the other archive.
TEST(kestrel_load, a_damaged_first_archive_falls_through_to_the_next) {
    temp_folder tmp;
    const std::vector<uint8_t>& u12 = rom_data(dunkora_sound[1], 512 * KiB);
    for (const char* name : {"copy_one.zip", "copy_two.zip"})
        zip_builder().add("u12", u12).write(tmp.path() / "roms" / name);
    rom_store store(tmp.base());
    const auto candidates = store.index().equal_range(dunkora_sound[1].crc);
    ASSERT_EQ(std::distance(candidates.first, candidates.second), 2);
    // Whichever archive the listing yielded first is cut in half after the scan.
    const fs::path first = candidates.first->second.container_path;
    std::vector<uint8_t> bytes = read_file(first);
    bytes.resize(bytes.size() / 2);
    write_file(first, bytes);

    std::vector<uint8_t> buffer;
    ASSERT_TRUE(store.read_rom(dunkora_sound[1].crc, buffer));
    EXPECT_EQ(buffer, u12);
}

// The scan recorded the loose file under its CRC. After the file is overwritten with 0xEE bytes of
// the same size, read_rom refuses it, so the contents are checked again at read time. The buffer
// keeps {1, 2, 3}.
TEST(kestrel_load, a_loose_file_changed_after_the_scan_no_longer_counts) {
    temp_folder tmp;
    const fs::path loose = tmp.path() / "roms" / "even.bin";
    const std::vector<uint8_t>& even = rom_data(dunkora_program[0], 512 * KiB);
    write_file(loose, even);
    rom_store store(tmp.base());
    std::vector<uint8_t> buffer = {1, 2, 3};
    ASSERT_TRUE(store.read_rom(dunkora_program[0].crc, buffer));
    EXPECT_EQ(buffer, even);

    buffer = {1, 2, 3};
    write_file(loose, std::vector<uint8_t>(512 * KiB, 0xEE));
    EXPECT_FALSE(store.read_rom(dunkora_program[0].crc, buffer));
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3})) << "a failed read leaves the buffer alone";
}

// Some ZIP writers append a member under a name the archive already has instead of
// replacing it. Both copies are in the central directory; each must be read as itself.
TEST(kestrel_load, members_sharing_a_name_are_each_read_as_themselves) {
    temp_folder tmp;
    const fs::path zip_path = tmp.path() / "roms" / "appended.zip";
    const std::vector<uint8_t> stale(128 * KiB, 0x3C);
    const std::vector<uint8_t>& u3 = rom_data(dunkora_sound[0], 128 * KiB);
    zip_builder().add("sound/u3_A.bin", stale).add("sound/u3_B.bin", u3).write(zip_path);
    // Rename the second member to the first one's name, in its local and central headers.
    std::vector<uint8_t> bytes = read_file(zip_path);
    const std::string from = "u3_B", to = "u3_A";
    // Every "u3_B" is replaced by "u3_A", four bytes for four, so the sizes and offsets in the
    // headers stay valid.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();)
        at = std::copy(to.begin(), to.end(), at);
    write_file(zip_path, bytes);

    rom_store store(tmp.base());
    // The index entry for the real u3 now carries the shared name, so the name cannot tell the two
    // members apart. Each CRC must still read back its own bytes: u3 for one, the 0x3C block for
    // the other.
    ASSERT_TRUE(store.rom_present(dunkora_sound[0].crc));
    ASSERT_EQ(store.index().find(dunkora_sound[0].crc)->second.member_name, "sound/u3_A.bin");
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(store.read_rom(dunkora_sound[0].crc, buffer));
    EXPECT_EQ(buffer, u3);
    ASSERT_TRUE(store.read_rom(crc32_of(stale), buffer));
    EXPECT_EQ(buffer, stale);
}
