// Loading a game: reading its ROM files and arranging them into the board's images.

#include <string_view>

#include "roms/board_images.h"
#include "roms/file_io.h"
#include "roms/game_catalogue.h"
#include "roms/image_layout.h"
#include "roms/language.h"
#include "roms/repository_graphics.h"
#include "roms/rom_store.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MiB = 1024 * 1024;
// Board A graphics are four 2 MiB groups of four byte lanes; graphics entry 6 lands in group 1,
// lane 2, so it starts at offset 2 MiB + 2.
constexpr size_t kestrel_group_size = 2 * MiB;
// This is the per-lane limit passed to place_byte_lane; four lanes of 512 KiB each fill exactly
// one 2 MiB group.
constexpr size_t kestrel_lane_limit = 512 * 1024;
constexpr size_t sound_program_size = 128 * 1024;  // u3
constexpr size_t sample_rom_size = 512 * 1024;     // u12, u13
constexpr size_t osprey_graphics_size = 32 * MiB;
constexpr size_t osprey_image_limit = 1 * MiB;
// Four quarters of 1 Mi words each, one per sound ROM, so ROM k starts at word k × 1 Mi.
constexpr size_t osprey_sound_words = 4 * MiB;
constexpr size_t osprey_sound_quarter = 1 * MiB;
// An unused sound quarter reads as 0xFF in the low byte, as an erased EPROM would.
constexpr uint16_t osprey_sound_fill = 0x00FF;
// The loose files of board B's four sound ROMs in a data folder's "sound" folder.
constexpr const char* osprey_sound_files[4] = {"u2.bin", "u3.bin", "u4.bin", "u5.bin"};

// Brings the sound images to their fixed sizes, passing 0xFF as the fill value for the sound
// program and 0x00 for the two sample ROMs.
void pad_kestrel_sound(board_a_images& images) {
    pad_or_cut(images.sound_program, sound_program_size, 0xFF);
    pad_or_cut(images.sound_u12, sample_rom_size, 0x00);
    pad_or_cut(images.sound_u13, sample_rom_size, 0x00);
}

}  // namespace

// The indexed ROM set is preferred. When check_rom_set accepts the game, the board's own loader
// reads it; otherwise a complete data folder is used. Only when neither is available does status
// receive the check's message, so a usable data folder hides the ROM set's complaint.
std::optional<board_images> rom_store::load_images(int game, std::string& status) {
    ensure_index();
    std::string check_status;
    if (check_rom_set(game, check_status)) {
        const game_info& info = game_catalogue()[static_cast<size_t>(game)];
        return info.board == board_kind::osprey ? load_osprey(info, status) : load_kestrel(info, status);
    }
    if (check_data_folder(game)) return load_from_data_folder(game, status);
    status = check_status;
    return std::nullopt;
}

// Reads u3, u12 and u13 from the game's sound table, in that order. The first failure stops the
// reads and leaves its message in status. Padding happens only after all three have been read.
bool rom_store::read_kestrel_sound(const game_info& game, board_a_images& images, std::string& status) {
    const std::span<const rom_file> table = kestrel_sound_table(game);
    if (!read_listed_rom(table[0], images.sound_program, status) ||
        !read_listed_rom(table[1], images.sound_u12, status) ||
        !read_listed_rom(table[2], images.sound_u13, status))
        return false;
    pad_kestrel_sound(images);
    return true;
}

std::optional<board_images> rom_store::load_kestrel(const game_info& game, std::string& status) {
    const game_rom_tables& tables = game.roms;
    board_a_images images;
    std::vector<uint8_t> even, odd;
    // The program comes from two ROMs, one holding the even bytes and one the odd bytes, which
    // interleave_pair merges into one image.
    if (!read_listed_rom(tables.program[0], even, status) || !read_listed_rom(tables.program[1], odd, status))
        return std::nullopt;
    images.program = interleave_pair(even, odd);

    // The graphics can be built from the source repository's image files instead.
    if (!tables.repository.empty() && !all_present(tables.graphics)) {
        if (!build_repository_graphics(*this, images.graphics, status)) return std::nullopt;
    } else {
        images.graphics.assign(kestrel_graphics_size, 0x00);
        std::vector<uint8_t> rom;
        // The loop reads 16 entries, four groups of four lanes, so the graphics table must list at
        // least 16 files.
        for (size_t entry = 0; entry < 16; ++entry) {
            if (!read_listed_rom(tables.graphics[entry], rom, status)) return std::nullopt;
            const size_t group = entry / 4, lane = entry % 4;
            place_byte_lane(images.graphics, group * kestrel_group_size + lane, rom, kestrel_lane_limit);
        }
    }

    if (!read_kestrel_sound(game, images, status)) return std::nullopt;
    return board_images(std::move(images));
}

void rom_store::fill_osprey_sound(const game_info& game, std::vector<uint16_t>& sound,
                                  const fs::path* loose_folder) {
    sound.assign(osprey_sound_words, osprey_sound_fill);
    std::vector<uint8_t> rom;
    // A sound ROM that cannot be read leaves its quarter silent; the game still runs.
    for (size_t k = 0; k < game.roms.sound.size() && k < 4; ++k) {
        bool found = read_rom(game.roms.sound[k].crc, rom);
        // The loose file is tried only when the index has no ROM with that CRC, so an indexed copy
        // is never replaced by a loose one.
        if (!found && loose_folder && !rom_present(game.roms.sound[k].crc))
            found = read_whole_file((*loose_folder / osprey_sound_files[k]).string(), rom);
        if (found) place_sound_bytes(sound, k * osprey_sound_quarter, rom, osprey_sound_quarter);
    }
}

std::optional<board_images> rom_store::load_osprey(const game_info& game, std::string& status) {
    // The first program version whose files are all present supplies the even and odd program
    // ROMs.
    const program_version* version = first_complete_version(game);
    board_b_images images;
    std::vector<uint8_t> even, odd;
    if (!read_listed_rom(version->even, even, status) || !read_listed_rom(version->odd, odd, status))
        return std::nullopt;
    images.program = interleave_pair(even, odd);

    images.graphics.assign(osprey_graphics_size, 0x00);
    std::vector<uint8_t> rom;
    // Each image ROM goes to its own placement within the 32 MiB graphics, at most 1 MiB of it.
    for (const placed_rom_file& entry : game.roms.images) {
        if (!read_listed_rom(entry.file, rom, status)) return std::nullopt;
        place_byte_lane(images.graphics, entry.placement, rom, osprey_image_limit);
    }

    // No loose folder is passed here, so only the index supplies sound, and sound problems never
    // stop the load.
    fill_osprey_sound(game, images.sound);
    return board_images(std::move(images));
}

// In the data folder, program.bin and gfx.bin are taken as they are and are required by both
// boards; sound ROMs come from its "sound" subfolder.
std::optional<board_images> rom_store::load_from_data_folder(int game, std::string& status) {
    const game_info& info = game_catalogue()[static_cast<size_t>(game)];
    const fs::path folder = data_folder(game);
    std::vector<uint8_t> program, graphics;
    if (!read_whole_file((folder / "program.bin").string(), program) ||
        !read_whole_file((folder / "gfx.bin").string(), graphics)) {
        status = std::string(in_language("cannot read the files in ", "no se pueden leer los ficheros de ")) +
                 folder.string();
        return std::nullopt;
    }
    const fs::path sound_folder = folder / "sound";

    if (info.board == board_kind::osprey) {
        board_b_images images;
        images.program = std::move(program);
        images.graphics = std::move(graphics);
        // Beyond the index, loose sound ROMs in the data folder (the index still wins).
        fill_osprey_sound(info, images.sound, &sound_folder);
        return board_images(std::move(images));
    }

    board_a_images images;
    images.program = std::move(program);
    images.graphics = std::move(graphics);
    // The indexed sound ROMs win when all three are present. Otherwise u3.bin, u12.bin and u13.bin
    // are all required, and a missing one fails the load, unlike board B.
    if (all_present(kestrel_sound_table(info))) {
        if (!read_kestrel_sound(info, images, status)) return std::nullopt;
    } else {
        if (!read_whole_file((sound_folder / "u3.bin").string(), images.sound_program) ||
            !read_whole_file((sound_folder / "u12.bin").string(), images.sound_u12) ||
            !read_whole_file((sound_folder / "u13.bin").string(), images.sound_u13)) {
            status = std::string(in_language("sound ROMs missing in ", "faltan las ROMs de sonido en ")) +
                     sound_folder.string();
            return std::nullopt;
        }
        pad_kestrel_sound(images);
    }
    return board_images(std::move(images));
}
