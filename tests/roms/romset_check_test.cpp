// Which games count as complete, and which help text the incomplete ones get. The check
// only looks at the index (CRC-32 values from the central directory), so the archives here
// hold tiny files carrying the real tables' CRC-32 values.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "roms/game_catalogue.h"
#include "roms/rom_store.h"
#include "rom_fixtures.h"

namespace {

// Numbers outside these, such as 5 and -1, are unknown games.
enum game_number { dunkora = 0, dunkorate = 1, dunkorase = 2, skyloft = 3, maxloft = 4 };

using file_list = std::vector<rom_file>;

template <typename Table>
file_list all(const Table& table) {
    return file_list(table.begin(), table.end());
}
template <typename Table>
file_list all_but_last(const Table& table) {
    // Leaves off the table's final entry, to make a set that is one file short.
    return file_list(table.begin(), table.end() - 1);
}
file_list images() {
    file_list out;
    // The check only needs each image's file entry, not its placement.
    for (const placed_rom_file& f : skyloft_images) out.push_back(f.file);
    return out;
}
// A version counts only as a matching even and odd pair.
file_list version(const program_version& v) { return {v.even, v.odd}; }

file_list join(std::initializer_list<file_list> parts) {
    file_list out;
    for (const file_list& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void write_tiny_set(const std::filesystem::path& zip_path, const file_list& files) {
    zip_builder zip;
    for (size_t i = 0; i < files.size(); ++i)
        zip.add("f" + std::to_string(i), rom_data(files[i].crc, 8));
    zip.write(zip_path);
}

struct check_case {
    const char* what;
    int game;
    file_list files;
    bool complete;
    // A complete set must leave the status exactly as it was.
    const char* english_status;  // unchanged "(untouched)" when complete
};

}  // namespace

TEST(romset_check, complete_sets_and_help_messages) {
    const char* h1 = "Copy the MAME romset dunkora.zip to the roms/ folder";
    const char* h2 = "Copy dunkorate.zip (MAME) or the ZIP of the dunkora-tournament-edition repository to roms/";
    const char* h3 = "Sound ROMs missing: copy dunkorate.zip (MAME) to roms/";
    const char* h4 = "Copy the ZIP of the dunkora-tournament-edition-SE repository (Quillon) to roms/";
    const char* h5 = "Copy the MAME romset skyloft.zip to roms/";
    const char* h6 = "Copy the ZIP of the skyloft repository (ROMS/7M_13M) or maxloft.zip (MAME) to roms/";
    const char* h7 = "Graphics/sound missing: copy skyloft.zip (MAME) to roms/";
    const char* untouched = "(untouched)";

    // By these cases, dunkorate accepts either its graphics table or all four repository image
    // files, and either its own sound or the SE sound, while dunkorase refuses the plain sound;
    // skyloft needs both halves from one version, and maxloft needs its own version together with
    // skyloft's images and sound.
    const check_case cases[] = {
        {"dunkora complete", dunkora, join({all(dunkora_program), all(dunkora_graphics), all(dunkora_sound)}), true, untouched},
        {"dunkora without u13", dunkora, join({all(dunkora_program), all(dunkora_graphics), all_but_last(dunkora_sound)}), false, h1},
        {"dunkora with another game's graphics", dunkora, join({all(dunkora_program), all(dunkorate_graphics), all(dunkora_sound)}), false, h1},
        {"dunkorate complete", dunkorate, join({all(dunkorate_program), all(dunkorate_graphics), all(dunkorate_sound)}), true, untouched},
        {"dunkorate program and sound, no graphics", dunkorate, join({all(dunkorate_program), all(dunkorate_sound)}), false, h2},
        {"dunkorate three of four image files", dunkorate, join({all(dunkorate_program), all_but_last(repository_images), all(dunkorate_sound)}), false, h2},
        {"dunkorate image files instead of graphics", dunkorate, join({all(dunkorate_program), all(repository_images), all(dunkorate_sound)}), true, untouched},
        {"dunkorate program and graphics, no sound", dunkorate, join({all(dunkorate_program), all(dunkorate_graphics)}), false, h3},
        {"dunkorate image files, no sound", dunkorate, join({all(dunkorate_program), all(repository_images)}), false, h3},
        {"dunkorate with the SE sound ROMs", dunkorate, join({all(dunkorate_program), all(dunkorate_graphics), all(dunkorase_sound)}), true, untouched},
        {"dunkorate no program, no sound", dunkorate, join({all(dunkorate_graphics)}), false, h2},
        {"dunkorase complete", dunkorase, join({all(dunkorase_program), all(dunkorase_graphics), all(dunkorase_sound)}), true, untouched},
        {"dunkorase with the plain dunkorate sound", dunkorase, join({all(dunkorase_program), all(dunkorase_graphics), all(dunkorate_sound)}), false, h4},
        {"skyloft with the older version only", skyloft, join({version(skyloft_versions[1]), images(), all(skyloft_sound)}), true, untouched},
        {"skyloft half a version", skyloft, join({{skyloft_versions[0].even, skyloft_versions[1].odd}, images(), all(skyloft_sound)}), false, h5},
        {"skyloft without sound u5", skyloft, join({version(skyloft_versions[0]), images(), all_but_last(skyloft_sound)}), false, h7},
        {"skyloft nothing but images", skyloft, join({images(), all(skyloft_sound)}), false, h5},
        {"skyloft with only maxloft's program", skyloft, join({version(maxloft_versions[0]), images(), all(skyloft_sound)}), false, h5},
        {"maxloft 1.03 without images", maxloft, join({version(maxloft_versions[1])}), false, h7},
        {"maxloft without a version", maxloft, join({version(skyloft_versions[0]), images(), all(skyloft_sound)}), false, h6},
        {"maxloft nothing", maxloft, {}, false, h6},
        {"maxloft 1.3 complete", maxloft, join({version(maxloft_versions[0]), images(), all(skyloft_sound)}), true, untouched},
    };

    // The whole table is checked in English.
    language_scope language(true);
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder tmp;
        // With no files, no archive is written at all.
        if (!c.files.empty()) write_tiny_set(tmp.path() / "roms" / "set.zip", c.files);
        rom_store store(tmp.base());
        // Reset before each call, so a call that should leave the text alone is caught if it
        // writes to it.
        std::string status = untouched;
        EXPECT_EQ(store.check_rom_set(c.game, status), c.complete);
        EXPECT_EQ(status, c.english_status);
        status = untouched;
        // check_game must reach the same verdict as check_rom_set; its status is not compared.
        EXPECT_EQ(store.check_game(c.game, status), c.complete);
    }
}

// One store serves every language switch, so the texts come from the current language at each call
// and not from the scan.
TEST(romset_check, texts_follow_the_language_without_a_new_scan) {
    temp_folder tmp;
    rom_store store(tmp.base());
    std::string status;
    struct language_case { int game; bool english; const char* text; };
    const language_case cases[] = {
        {dunkora, false, "Copia el romset MAME dunkora.zip en la carpeta roms/"},
        {dunkorate, false, "Copia dunkorate.zip (MAME) o el ZIP del repositorio dunkora-tournament-edition en roms/"},
        {dunkorase, false, "Copia el ZIP del repositorio dunkora-tournament-edition-SE (Quillon) en roms/"},
        {skyloft, false, "Copia el romset MAME skyloft.zip en roms/"},
        {maxloft, false, "Copia el ZIP del repositorio skyloft (ROMS/7M_13M) o maxloft.zip (MAME) en roms/"},
        {5, false, "juego desconocido"},
        {-1, true, "unknown game"},
        {5, true, "unknown game"},
    };
    for (const language_case& c : cases) {
        language_scope language(c.english);
        status = "previous text";
        // The folder is empty, so every known game is incomplete and gets its base help text.
        EXPECT_FALSE(store.check_game(c.game, status));
        EXPECT_EQ(status, c.text) << c.game;
    }

    // The Spanish forms of the two messages that need files in place.
    write_tiny_set(tmp.path() / "roms" / "a.zip", join({all(dunkorate_program), all(dunkorate_graphics)}));
    // Only a skyloft program version, with no images or sound.
    write_tiny_set(tmp.path() / "roms" / "b.zip", join({version(skyloft_versions[0])}));
    rom_store filled(tmp.base());
    language_scope spanish(false);
    // Program and graphics are present, so the sound message is chosen over the general one.
    EXPECT_FALSE(filled.check_rom_set(dunkorate, status));
    EXPECT_EQ(status, "Faltan las ROMs de sonido: copia dunkorate.zip (MAME) en roms/");
    // A version is present, so the message names the graphics and sound instead.
    EXPECT_FALSE(filled.check_rom_set(skyloft, status));
    EXPECT_EQ(status, "Faltan graficos/sonido: copia skyloft.zip (MAME) en roms/");
}

TEST(romset_check, the_index_is_built_once_per_run) {
    temp_folder tmp;
    rom_store store(tmp.base());
    std::string status;
    EXPECT_FALSE(store.check_game(dunkora, status));
    write_tiny_set(tmp.path() / "roms" / "dunkora.zip",
                   join({all(dunkora_program), all(dunkora_graphics), all(dunkora_sound)}));
    // This store scanned before the archive existed and does not scan again.
    EXPECT_FALSE(store.check_game(dunkora, status)) << "added after the first scan";
    // A new store makes a fresh scan and finds the set.
    EXPECT_TRUE(rom_store(tmp.base()).check_game(dunkora, status)) << "seen after a restart";
}

TEST(romset_check, a_file_counts_by_its_contents_not_its_name) {
    temp_folder tmp;
    zip_builder zip;
    // Every file under its display name but with other contents...
    for (const rom_file& f : join({all(dunkora_program), all(dunkora_graphics), all(dunkora_sound)}))
        zip.add(f.name, std::vector<uint8_t>(16, 0x5A));
    zip.write(tmp.path() / "roms" / "dunkora.zip");
    rom_store named_only(tmp.base());
    std::string status;
    EXPECT_FALSE(named_only.check_game(dunkora, status));

    // ...while the right contents under meaningless names are found.
    write_tiny_set(tmp.path() / "roms" / "renamed.zip",
                   join({all(dunkora_program), all(dunkora_graphics), all(dunkora_sound)}));
    // The new scan sees both archives; the renamed one supplies every CRC-32 the game needs.
    EXPECT_TRUE(rom_store(tmp.base()).check_game(dunkora, status));
}
