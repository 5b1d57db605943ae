// Loading a game: reading its ROM files and arranging them into the board's images.

#include <exception>
#include <string_view>

#include "boards/arcade_machine.h"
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
constexpr size_t kestrel_group_size = 2 * MiB;
constexpr size_t kestrel_lane_limit = 512 * 1024;
constexpr size_t sound_program_size = 128 * 1024;  // u3
constexpr size_t sample_rom_size = 512 * 1024;     // u12, u13
constexpr size_t osprey_graphics_size = 32 * MiB;
constexpr size_t osprey_image_limit = 1 * MiB;
constexpr size_t osprey_sound_words = 4 * MiB;
constexpr size_t osprey_sound_quarter = 1 * MiB;
// An unused sound quarter reads as 0xFF in the low byte, as an erased EPROM would.
constexpr uint16_t osprey_sound_fill = 0x00FF;

struct kestrel_tables {
    std::span<const rom_file> program;
    std::span<const rom_file> graphics;
};

const game_info* info_of(int game) {
    const auto games = game_catalogue();
    if (game < 0 || static_cast<size_t>(game) >= games.size()) return nullptr;
    return &games[static_cast<size_t>(game)];
}

bool runs_on_osprey(int game) {
    const game_info* info = info_of(game);
    if (!info) return false;
    const std::string_view name = info->short_name;
    return name == "skyloft" || name == "maxloft";
}

kestrel_tables tables_of(std::string_view name) {
    if (name == "dunkorate") return {dunkorate_program, dunkorate_graphics};
    if (name == "dunkorase") return {dunkorase_program, dunkorase_graphics};
    return {dunkora_program, dunkora_graphics};
}

void pad_kestrel_sound(board_a_images& images) {
    pad_or_cut(images.sound_program, sound_program_size, 0xFF);
    pad_or_cut(images.sound_u12, sample_rom_size, 0x00);
    pad_or_cut(images.sound_u13, sample_rom_size, 0x00);
}

}  // namespace

std::unique_ptr<arcade_machine> rom_store::load_game(int game, std::string& status) {
    ensure_index();
    std::string check_status;
    if (check_rom_set(game, check_status))
        return runs_on_osprey(game) ? load_osprey(game, status) : load_kestrel(game, status);
    if (check_data_folder(game)) return load_from_data_folder(game, status);
    status = check_status;
    return nullptr;
}

bool rom_store::read_kestrel_sound(int game, board_a_images& images, std::string& status) {
    const std::span<const rom_file> table = kestrel_sound_table(game);
    if (!read_listed_rom(table[0], images.sound_program, status) ||
        !read_listed_rom(table[1], images.sound_u12, status) ||
        !read_listed_rom(table[2], images.sound_u13, status))
        return false;
    pad_kestrel_sound(images);
    return true;
}

std::unique_ptr<arcade_machine> rom_store::load_kestrel(int game, std::string& status) {
    const std::string_view name = info_of(game)->short_name;
    const kestrel_tables tables = tables_of(name);
    board_a_images images;
    std::vector<uint8_t> even, odd;
    if (!read_listed_rom(tables.program[0], even, status) ||
        !read_listed_rom(tables.program[1], odd, status))
        return nullptr;
    images.program = interleave_pair(even, odd);

    if (name == "dunkorate" && !all_present(dunkorate_graphics)) {
        if (!build_repository_graphics(*this, images.graphics, status)) return nullptr;
    } else {
        images.graphics.assign(kestrel_graphics_size, 0x00);
        std::vector<uint8_t> rom;
        for (size_t entry = 0; entry < 16; ++entry) {
            if (!read_listed_rom(tables.graphics[entry], rom, status)) return nullptr;
            const size_t group = entry / 4, lane = entry % 4;
            place_byte_lane(images.graphics, group * kestrel_group_size + lane, rom, kestrel_lane_limit);
        }
    }

    if (!read_kestrel_sound(game, images, status)) return nullptr;
    return construct(game, std::move(images), status);
}

void rom_store::fill_osprey_sound(std::vector<uint16_t>& sound) {
    sound.assign(osprey_sound_words, osprey_sound_fill);
    std::vector<uint8_t> rom;
    // A sound ROM that cannot be read leaves its quarter silent; the game still runs.
    for (size_t k = 0; k < skyloft_sound.size(); ++k)
        if (read_rom(skyloft_sound[k].crc, rom))
            place_sound_bytes(sound, k * osprey_sound_quarter, rom, osprey_sound_quarter);
}

std::unique_ptr<arcade_machine> rom_store::load_osprey(int game, std::string& status) {
    const program_version* version = first_complete_version(game);
    board_b_images images;
    std::vector<uint8_t> even, odd;
    if (!read_listed_rom(version->even, even, status) || !read_listed_rom(version->odd, odd, status))
        return nullptr;
    images.program = interleave_pair(even, odd);

    images.graphics.assign(osprey_graphics_size, 0x00);
    std::vector<uint8_t> rom;
    for (const placed_rom_file& entry : skyloft_images) {
        if (!read_listed_rom(entry.file, rom, status)) return nullptr;
        place_byte_lane(images.graphics, entry.placement, rom, osprey_image_limit);
    }

    fill_osprey_sound(images.sound);
    return construct(game, std::move(images), status);
}

std::unique_ptr<arcade_machine> rom_store::load_from_data_folder(int game, std::string& status) {
    const fs::path folder = data_folder(game);
    std::vector<uint8_t> program, graphics;
    if (!read_whole_file((folder / "program.bin").string(), program) ||
        !read_whole_file((folder / "gfx.bin").string(), graphics)) {
        status = std::string(in_language("cannot read the files in ", "no se pueden leer los ficheros de ")) +
                 folder.string();
        return nullptr;
    }

    if (runs_on_osprey(game)) {
        board_b_images images;
        images.program = std::move(program);
        images.graphics = std::move(graphics);
        fill_osprey_sound(images.sound);
        return construct(game, std::move(images), status);
    }

    board_a_images images;
    images.program = std::move(program);
    images.graphics = std::move(graphics);
    if (all_present(kestrel_sound_table(game))) {
        if (!read_kestrel_sound(game, images, status)) return nullptr;
    } else {
        const fs::path sound_folder = folder / "sound";
        if (!read_whole_file((sound_folder / "u3.bin").string(), images.sound_program) ||
            !read_whole_file((sound_folder / "u12.bin").string(), images.sound_u12) ||
            !read_whole_file((sound_folder / "u13.bin").string(), images.sound_u13)) {
            status = std::string(in_language("sound ROMs missing in ", "faltan las ROMs de sonido en ")) +
                     sound_folder.string();
            return nullptr;
        }
        pad_kestrel_sound(images);
    }
    return construct(game, std::move(images), status);
}

namespace {

template <typename Images>
std::unique_ptr<arcade_machine> build_board(
    const std::function<std::unique_ptr<arcade_machine>(Images&&)>& constructor, int game,
    Images&& images, std::string& status) {
    const char* board = info_of(game)->board_name;
    const std::string unavailable =
        std::string(in_language("board not available: ", "placa no disponible: ")) + board;
    if (!constructor) {
        status = unavailable;
        return nullptr;
    }
    // A board that cannot be built (say, out of memory) is a failure the user sees as a
    // notice, like a missing ROM, rather than the end of the program.
    try {
        std::unique_ptr<arcade_machine> machine = constructor(std::move(images));
        if (!machine) status = unavailable;
        return machine;
    } catch (const std::exception& e) {
        status = e.what();
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<arcade_machine> rom_store::construct(int game, board_a_images&& images,
                                                     std::string& status) {
    return build_board(board_constructors::kestrel, game, std::move(images), status);
}

std::unique_ptr<arcade_machine> rom_store::construct(int game, board_b_images&& images,
                                                     std::string& status) {
    return build_board(board_constructors::osprey, game, std::move(images), status);
}
