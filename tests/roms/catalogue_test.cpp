/*
 * Checks the game catalogue and the ROM tables behind it. The catalogue must list five games in a
 * fixed order, each with its title, board and source-build flag. find_game must map each short
 * name to its index, and an unknown name to -1. The table checks require that no CRC-32 repeats
 * within a set, that the board-A variants share their first four graphics CRCs and one sound CRC,
 * and that the placed images have twenty distinct CRCs and placements, none in the block at 16
 * MiB.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "roms/game_catalogue.h"
#include "roms/rom_tables.h"

TEST(game_catalogue, five_games_in_menu_order_with_their_boards) {
    const auto games = game_catalogue();
    ASSERT_EQ(games.size(), 5u);
    struct expected { const char* short_name; const char* title; const char* board; bool source_build; };
    const expected table[] = {
        {"dunkora", "Dunkora", "Kestrel Unit", false},
        {"dunkorate", "Dunkora Tournament Edition", "Kestrel Unit", true},
        {"dunkorase", "Dunkora T.E. Special Edition", "Kestrel Unit", true},
        {"skyloft", "Skyloft", "Osprey Unit", false},
        {"maxloft", "Maximum Skyloft", "Osprey Unit", true},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(table[i].short_name);
        EXPECT_STREQ(games[i].short_name, table[i].short_name);
        EXPECT_STREQ(games[i].title, table[i].title);
        EXPECT_STREQ(games[i].board_name, table[i].board);
        EXPECT_EQ(games[i].source_build, table[i].source_build);
        EXPECT_EQ(find_game(table[i].short_name), static_cast<int>(i));
    }
    // A short name that is not in the catalogue gives -1 rather than an index.
    EXPECT_EQ(find_game("nbajam"), -1);
    // Callers keep references: a second call yields the very same records.
    EXPECT_EQ(game_catalogue().data(), games.data());
}

// Files are told apart by CRC-32 alone, so two different roles in one table must never share
// a CRC-32; the lane order of the graphics decides where each byte lands.
TEST(rom_tables, crcs_are_unique_within_each_set_and_shared_where_the_contents_are) {
    // distinct gathers every CRC of the given tables into one set while counting the entries. The
    // set is only as large as the count when no CRC appears twice across all the tables passed
    // together.
    auto distinct = [](auto&&... tables) {
        std::set<uint32_t> crcs;
        size_t count = 0;
        auto add = [&](const auto& table) {
            for (const rom_file& f : table) { crcs.insert(f.crc); ++count; }
        };
        (add(tables), ...);
        return crcs.size() == count;
    };
    EXPECT_TRUE(distinct(dunkora_program, dunkora_graphics, dunkora_sound));
    // repository_images join the tournament set's check, so no image file may share a CRC-32 with
    // any ROM of that set.
    EXPECT_TRUE(distinct(dunkorate_program, dunkorate_graphics, dunkorate_sound, repository_images));
    EXPECT_TRUE(distinct(dunkorase_program, dunkorase_graphics, dunkorase_sound));

    // The first four graphics entries carry the same CRCs in all three board-A tables, and so does
    // the first sound entry of the two later variants.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dunkora_graphics[i].crc, dunkorate_graphics[i].crc);
        EXPECT_EQ(dunkora_graphics[i].crc, dunkorase_graphics[i].crc);
    }
    EXPECT_EQ(dunkorate_sound[0].crc, dunkorase_sound[0].crc);

    std::set<uint32_t> image_crcs, placements;
    for (const placed_rom_file& f : skyloft_images) {
        image_crcs.insert(f.file.crc);
        placements.insert(f.placement);
        // placement >> 22 is the index of a 4 MiB block, so a result of 4 would mean a placement
        // from 16 MiB up to 20 MiB.
        EXPECT_NE(f.placement >> 22, 4u) << "the 4 MiB block at 16 MiB holds no ROMs";
    }
    EXPECT_EQ(image_crcs.size(), 20u);
    EXPECT_EQ(placements.size(), 20u);
    // 4 MiB + 1 puts this entry in block 1 at an odd byte offset.
    EXPECT_EQ(skyloft_images[5].placement, 4u * 1024 * 1024 + 1);  // u128
}
