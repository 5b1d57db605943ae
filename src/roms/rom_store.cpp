/*
 * Implements the ROM store. The CRC-32 index is built on the first call that needs it. Reads by
 * CRC-32 try each candidate until the bytes verify. Completeness checks per catalogue game pick
 * between program versions and between own and fallback sound tables. check_game accepts a game
 * whose ROM set is incomplete when its data folder holds the arranged images.
 */
#include "roms/rom_store.h"

#include <memory>
#include <string_view>

#include "roms/file_io.h"
#include "roms/game_catalogue.h"
#include "roms/help_messages.h"
#include "roms/language.h"
#include "roms/zip_archive.h"

namespace fs = std::filesystem;

namespace {

std::string_view short_name_of(int game) {
    const auto games = game_catalogue();
    // An out-of-range number gives an empty name, which check_data_folder treats as having no
    // folder.
    if (game < 0 || static_cast<size_t>(game) >= games.size()) return {};
    return games[static_cast<size_t>(game)].short_name;
}

}  // namespace

rom_store::rom_store(std::string base_path)
    : base_path_(base_path.empty() ? std::string(".") : std::move(base_path)) {}

void rom_store::ensure_index() {
    if (index_built_) return;
    // index_built_ is set even when the scan found nothing, so an empty or absent roms folder is
    // not rescanned on each call.
    index_ = build_rom_index((base_path_ / "roms").string());
    index_built_ = true;
}

const rom_index& rom_store::index() {
    ensure_index();
    return index_;
}

fs::path rom_store::data_folder(int game) const {
    return base_path_ / "data" / std::string(short_name_of(game));
}

bool rom_store::rom_present(uint32_t crc) {
    ensure_index();
    return index_.contains(crc);
}

bool rom_store::all_present(std::span<const rom_file> table) {
    for (const rom_file& entry : table)
        if (!rom_present(entry.crc)) return false;
    return true;
}

bool rom_store::read_rom(uint32_t crc, std::vector<uint8_t>& buffer) {
    ensure_index();
    std::vector<uint8_t> data;
    // Equal keys keep insertion order, so candidates come out in the order the scan found them.
    const auto [first, last] = index_.equal_range(crc);
    // Candidates from one archive stand together: it is opened once for all of them.
    std::unique_ptr<zip_reader> archive;
    for (auto it = first; it != last; ++it) {
        const rom_source& source = it->second;
        bool read = false;
        if (source.member_name.empty()) {
            read = read_whole_file(source.container_path, data);
        } else {
            // The open archive is reused only while consecutive candidates name the same
            // container. Assigning a new reader destroys the previous one, closing its archive. A
            // reader whose open failed makes extract return false, and the loop moves on.
            if (!archive || archive->path() != source.container_path)
                archive = std::make_unique<zip_reader>(source.container_path);
            // member_index is passed as a hint so the member can be found without a name search.
            read = archive->extract(source.member_name, source.crc, source.member_index, data);
        }
        // A loose file may have changed since the scan; its contents must still match.
        if (read && crc32_of(data) == crc) {
            buffer = std::move(data);
            return true;
        }
    }
    return false;
}

bool rom_store::read_listed_rom(const rom_file& entry, std::vector<uint8_t>& buffer,
                                std::string& status) {
    if (read_rom(entry.crc, buffer)) return true;
    status = std::string(in_language("missing ", "no se encuentra ")) + entry.name;
    return false;
}

const program_version* rom_store::first_complete_version(const game_info& game) {
    for (const program_version& version : game.roms.versions)
        if (rom_present(version.even.crc) && rom_present(version.odd.crc)) return &version;
    return nullptr;
}

// A game whose own sound set is incomplete plays with its fallback set (dunkorate with the
// SE sound ROMs).
std::span<const rom_file> rom_store::kestrel_sound_table(const game_info& game) {
    // With no fallback table, the game's own table is returned even when it is incomplete.
    if (game.roms.fallback_sound.empty() || all_present(game.roms.sound)) return game.roms.sound;
    return game.roms.fallback_sound;
}

bool rom_store::check_rom_set(int game, std::string& status) {
    ensure_index();
    const auto games = game_catalogue();
    // The lambda returns false so each failure can be written as return fail(...).
    auto fail = [&status](help_message message) {
        status = help_text(message);
        return false;
    };
    if (game < 0 || static_cast<size_t>(game) >= games.size()) return fail(help_message::unknown_game);
    const game_info& info = games[static_cast<size_t>(game)];
    const game_rom_tables& roms = info.roms;

    // A board B game needs one program version with both ROMs present, all sound ROMs and every
    // image ROM. The partial message is used when only the program version is there.
    if (info.board == board_kind::osprey) {
        const bool has_version = first_complete_version(info) != nullptr;
        bool images = all_present(roms.sound);
        // && stops the lookups once one image ROM is missing.
        for (const placed_rom_file& entry : roms.images) images = images && rom_present(entry.file.crc);
        if (images && has_version) return true;
        return fail(has_version ? roms.partial : roms.incomplete);
    }
    const bool program = all_present(roms.program);
    // The emptiness test matters because all_present of an empty table is true; without it, a game
    // with no repository table would always count its graphics as present.
    const bool graphics = all_present(roms.graphics) || (!roms.repository.empty() && all_present(roms.repository));
    // The same emptiness guard applies here: an empty fallback table must not count as a complete
    // sound set.
    const bool sound = all_present(roms.sound) || (!roms.fallback_sound.empty() && all_present(roms.fallback_sound));
    if (program && graphics && sound) return true;
    // Partial means program and graphics are present but sound is not; anything else is
    // incomplete.
    return fail(program && graphics ? roms.partial : roms.incomplete);
}

bool rom_store::check_data_folder(int game) const {
    if (short_name_of(game).empty()) return false;
    const fs::path folder = data_folder(game);
    std::error_code ec;
    // is_regular_file follows symbolic links.
    if (!fs::is_regular_file(folder / "program.bin", ec)) return false;
    // Both names must be regular files; a directory or a dangling link fails. The error_code
    // overload keeps it from throwing.
    return fs::is_regular_file(folder / "gfx.bin", ec);
}

bool rom_store::check_game(int game, std::string& status) {
    // The data folder is checked only when the ROM set fails, and it does not touch `status`.
    return check_rom_set(game, status) || check_data_folder(game);
}
