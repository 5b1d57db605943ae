/*
 * Defines the ROM tables of the five catalogue games. For board A there are three sets with
 * program, graphics and sound tables, plus the repository image files. For board B there are two
 * program-version tables and shared image and sound tables. Lookup goes by CRC-32 only, so entries
 * in different tables that share a CRC-32 are satisfied by the same file. In the image table the
 * placement's low two bits pick the lane: u126 at 4 MiB + 3 is lane 3, so its bytes land at
 * 4194307, 4194311, 4194315 and so on.
 */
#include "roms/rom_tables.h"

namespace {
// 1048576; it is used to spell image placements in whole mebibytes.
constexpr uint32_t MiB = 1024 * 1024;
}

// The two names differ only in chip designation (uj12, ug12); which entry a file satisfies is
// decided by its CRC-32 alone.
const std::array<rom_file, 2> dunkora_program = {{
    {"l3_dunkora_game_rom_uj12.uj12", 0xb93e271c},
    {"l3_dunkora_game_rom_ug12.ug12", 0x407d3390},
}};

const std::array<rom_file, 2> dunkorate_program = {{
    {"l4_dunkora_tournament_game_rom_uj12.uj12", 0xd7c21bc4},
    {"l4_dunkora_tournament_game_rom_ug12.ug12", 0x7ad49229},
}};

// The "(SE)" suffix exists only to tell these entries apart in a missing message. The CRC-32s
// differ from dunkorate's, so a dunkorate program ROM never satisfies this table.
const std::array<rom_file, 2> dunkorase_program = {{
    {"l4_dunkora_tournament_game_rom_uj12.uj12 (SE)", 0xbe473944},
    {"l4_dunkora_tournament_game_rom_ug12.ug12 (SE)", 0x688cffc4},
}};

// The first group (entries 0 to 3) is the same in all three sets.
const std::array<rom_file, 16> dunkora_graphics = {{
    {"l1_dunkora_game_rom_ug14.ug14", 0x04bb9f64},
    {"l1_dunkora_game_rom_uj14.uj14", 0xb34b7af3},
    {"l1_dunkora_game_rom_ug19.ug19", 0xa8f22fbb},
    {"l1_dunkora_game_rom_uj19.uj19", 0x8130a8a2},
    {"l1_dunkora_game_rom_ug16.ug16", 0x8591c572},
    {"l1_dunkora_game_rom_uj16.uj16", 0xd2e554f1},
    {"l1_dunkora_game_rom_ug20.ug20", 0x44fd6221},
    {"l1_dunkora_game_rom_uj20.uj20", 0xf9cebbb6},
    {"l1_dunkora_game_rom_ug17.ug17", 0x6f921886},
    {"l1_dunkora_game_rom_uj17.uj17", 0xb2e14981},
    {"l1_dunkora_game_rom_ug22.ug22", 0xab05ed89},
    {"l1_dunkora_game_rom_uj22.uj22", 0x59a95878},
    {"l1_dunkora_game_rom_ug18.ug18", 0x5162d3d6},
    {"l1_dunkora_game_rom_uj18.uj18", 0xfdee0037},
    {"l1_dunkora_game_rom_ug23.ug23", 0x7b934c7a},
    {"l1_dunkora_game_rom_uj23.uj23", 0x427d2eee},
}};

// Entry 4g+j is lane j of group g: entry 6 (ug20) is lane 2 of group 1. Its first four CRC-32s
// equal dunkora's, so one copy of those four files serves all three games.
const std::array<rom_file, 16> dunkorate_graphics = {{
    {"l1_dunkora_tournament_game_rom_ug14.ug14", 0x04bb9f64},
    {"l1_dunkora_tournament_game_rom_uj14.uj14", 0xb34b7af3},
    {"l1_dunkora_tournament_game_rom_ug19.ug19", 0xa8f22fbb},
    {"l1_dunkora_tournament_game_rom_uj19.uj19", 0x8130a8a2},
    {"l1_dunkora_tournament_game_rom_ug16.ug16", 0xc7ce74d0},
    {"l1_dunkora_tournament_game_rom_uj16.uj16", 0x905ad88b},
    {"l1_dunkora_tournament_game_rom_ug20.ug20", 0x8a48728c},
    {"l1_dunkora_tournament_game_rom_uj20.uj20", 0xbf263d61},
    {"l1_dunkora_tournament_game_rom_ug17.ug17", 0x9401be62},
    {"l1_dunkora_tournament_game_rom_uj17.uj17", 0x8a852b9e},
    {"l1_dunkora_tournament_game_rom_ug22.ug22", 0x3b05133b},
    {"l1_dunkora_tournament_game_rom_uj22.uj22", 0x39791051},
    {"l1_dunkora_tournament_game_rom_ug18.ug18", 0x6fd08f57},
    {"l1_dunkora_tournament_game_rom_uj18.uj18", 0x4eb73c26},
    {"l1_dunkora_tournament_game_rom_ug23.ug23", 0x854f73bc},
    {"l1_dunkora_tournament_game_rom_uj23.uj23", 0xf8c30998},
}};

// The special set's names are display text only. Entries 4 to 15 have CRC-32s of their own,
// distinct from both other sets.
const std::array<rom_file, 16> dunkorase_graphics = {{
    {"l1_dunkora_special_game_rom_ug14.ug14", 0x04bb9f64},
    {"l1_dunkora_special_game_rom_uj14.uj14", 0xb34b7af3},
    {"l1_dunkora_special_game_rom_ug19.ug19", 0xa8f22fbb},
    {"l1_dunkora_special_game_rom_uj19.uj19", 0x8130a8a2},
    {"l1_dunkora_special_game_rom_ug16.ug16", 0xc8da980e},
    {"l1_dunkora_special_game_rom_uj16.uj16", 0x205c5fb7},
    {"l1_dunkora_special_game_rom_ug20.ug20", 0x9cd4f985},
    {"l1_dunkora_special_game_rom_uj20.uj20", 0x7a47f364},
    {"l1_dunkora_special_game_rom_ug17.ug17", 0x1b7ddbe9},
    {"l1_dunkora_special_game_rom_uj17.uj17", 0xcb08465f},
    {"l1_dunkora_special_game_rom_ug22.ug22", 0x5427ca82},
    {"l1_dunkora_special_game_rom_uj22.uj22", 0x569b1ae5},
    {"l1_dunkora_special_game_rom_ug18.ug18", 0xa182457b},
    {"l1_dunkora_special_game_rom_uj18.uj18", 0xed6b08a5},
    {"l1_dunkora_special_game_rom_ug23.ug23", 0x7755db95},
    {"l1_dunkora_special_game_rom_uj23.uj23", 0xa659b604},
}};

// Order is u3, u12, u13: the sound program first, then the two sample ROMs.
const std::array<rom_file, 3> dunkora_sound = {{
    {"l2_dunkora_u3_sound_rom.u3", 0x3a3ea480},
    {"l1_dunkora_u12_sound_rom.u12", 0xb94847f1},
    {"l1_dunkora_u13_sound_rom.u13", 0xb6fe24bd},
}};

const std::array<rom_file, 3> dunkorate_sound = {{
    {"l1_dunkora_tournament_u3_sound_rom.u3", 0xd4551195},
    {"l1_dunkora_tournament_u12_sound_rom.u12", 0x4fac97bc},
    {"l1_dunkora_tournament_u13_sound_rom.u13", 0x6f27b202},
}};

// u3 carries the same name and CRC-32 as in dunkorate_sound, so the same file satisfies both
// tables; only u12 and u13 differ.
const std::array<rom_file, 3> dunkorase_sound = {{
    {"l1_dunkora_tournament_u3_sound_rom.u3", 0xd4551195},
    {"l1_dunkora_tournament_u12_sound_rom.u12 (SE)", 0x7be1622b},
    {"l1_dunkora_tournament_u13_sound_rom.u13 (SE)", 0xf939bfcb},
}};

// Applied in this order, so where records overlap, a later file's data overwrites an earlier
// one's. The names are paths within the repository and appear only in messages.
const std::array<rom_file, 4> repository_images = {{
    {"ROMKIT/BB.IRW", 0xbc4487c4},
    {"ROMKIT/BB2.IRW", 0x7d49d40f},
    {"ROMKIT/BB3.IRW", 0x33a4e464},
    {"ROMKIT/BBMUG.IRW", 0x1289e1a2},
}};

// L1.3 comes first, so it is chosen whenever both of its ROMs are present. The labels and names
// are display text, and one name lists two file names for the same dump.
const std::array<program_version, 2> skyloft_versions = {{
    {"L1.3",
     {"l1.3_skyloft_u_54_game_rom.u54 / ROMS/7M_13L.U54", 0xfd9ccca2},
     {"l1.3_skyloft_u_63_game_rom.u63", 0x57de886f}},
    {"L1.1",
     {"sloft54.bin (L1.1)", 0xc2875d98},
     {"sloft63.bin (L1.1)", 0x6f4728c3}},
}};

// The parenthesised notes in these names are display text; matching uses the CRC-32s only. Version
// 1.3 is preferred over 1.03.
const std::array<program_version, 2> maxloft_versions = {{
    {"1.3",
     {"ROMS/7M_13M.U54 (skyloft repo)", 0x3ee3a9f4},
     {"ROMS/7M_13M.U63", 0x42e6aeca}},
    {"1.03",
     {"mxlu54_v103.bin (MAME maxloft)", 0x21b0d9e1},
     {"mxlu63_v103.bin", 0xc6fdbb97}},
}};

// Five 4 MiB blocks of four byte lanes each; the block at 16 MiB has no ROMs.
const std::array<placed_rom_file, 20> skyloft_images = {{
    {{"l1.0_skyloft_u_133_image_rom.u133", 0x3163feed}, 0 * MiB + 0},
    {{"l1.0_skyloft_u_132_image_rom.u132", 0x428eaf44}, 0 * MiB + 1},
    {{"l1.0_skyloft_u_131_image_rom.u131", 0x5f7c5111}, 0 * MiB + 2},
    {{"l1.0_skyloft_u_130_image_rom.u130", 0xc7c0c514}, 0 * MiB + 3},
    {{"l1.0_skyloft_u_129_image_rom.u129", 0xb3d0daa0}, 4 * MiB + 0},
    {{"l1.0_skyloft_u_128_image_rom.u128", 0x3704ee69}, 4 * MiB + 1},
    {{"l1.0_skyloft_u_127_image_rom.u127", 0x4ea64d5a}, 4 * MiB + 2},
    {{"l1.0_skyloft_u_126_image_rom.u126", 0x0c5c19b7}, 4 * MiB + 3},
    {{"l1.0_skyloft_u_125_image_rom.u125", 0x46c43d67}, 8 * MiB + 0},
    {{"l1.0_skyloft_u_124_image_rom.u124", 0xed495156}, 8 * MiB + 1},
    {{"l1.0_skyloft_u_123_image_rom.u123", 0xb48aa5da}, 8 * MiB + 2},
    {{"l1.0_skyloft_u_122_image_rom.u122", 0xb18cd181}, 8 * MiB + 3},
    {{"l1.0_skyloft_u_121_image_rom.u121", 0x5acb267a}, 12 * MiB + 0},
    {{"l1.0_skyloft_u_120_image_rom.u120", 0x28e05f86}, 12 * MiB + 1},
    {{"l1.0_skyloft_u_119_image_rom.u119", 0xb4f604ea}, 12 * MiB + 2},
    {{"l1.0_skyloft_u_118_image_rom.u118", 0xa257b973}, 12 * MiB + 3},
    {{"l1.0_skyloft_u_113_image_rom.u113", 0xd712a779}, 20 * MiB + 0},
    {{"l1.0_skyloft_u_112_image_rom.u112", 0x644e1bca}, 20 * MiB + 1},
    {{"l1.0_skyloft_u_111_image_rom.u111", 0x10d3b768}, 20 * MiB + 2},
    {{"l1.0_skyloft_u_110_image_rom.u110", 0x8575aeb2}, 20 * MiB + 3},
}};

// Entry k fills quarter k of the sound image, so u2 to u5 map to quarters 0 to 3. This is the same
// order as the loose-folder names u2.bin to u5.bin.
const std::array<rom_file, 4> skyloft_sound = {{
    {"l1.0_skyloft_u_2_music_spch.u2", 0x3f0b0d0a},
    {"l1.0_skyloft_u_3_music_spch.u3", 0xec1db988},
    {"l1.0_skyloft_u_4_music_spch.u4", 0xc7f847a3},
    {"l1.0_skyloft_u_5_music_spch.u5", 0xef19316a},
}};
