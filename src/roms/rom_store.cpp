#include "roms/rom_store.h"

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
    if (game < 0 || static_cast<size_t>(game) >= games.size()) return {};
    return games[static_cast<size_t>(game)].short_name;
}

}  // namespace

rom_store::rom_store(std::string base_path)
    : base_path_(base_path.empty() ? std::string(".") : std::move(base_path)) {}

void rom_store::ensure_index() {
    if (index_built_) return;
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

bool rom_store::read_source(const rom_source& source, std::vector<uint8_t>& buffer) const {
    if (source.member_name.empty()) return read_whole_file(source.container_path, buffer);
    return extract_zip_member(source.container_path, source.member_name, source.crc, buffer);
}

bool rom_store::read_rom(uint32_t crc, std::vector<uint8_t>& buffer) {
    ensure_index();
    std::vector<uint8_t> data;
    const auto [first, last] = index_.equal_range(crc);
    for (auto it = first; it != last; ++it) {
        // A loose file may have changed since the scan; its contents must still match.
        if (read_source(it->second, data) && crc32_of(data) == crc) {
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

std::span<const program_version> rom_store::versions_of(int game) const {
    const std::string_view name = short_name_of(game);
    if (name == "skyloft") return skyloft_versions;
    if (name == "maxloft") return maxloft_versions;
    return {};
}

const program_version* rom_store::first_complete_version(int game) {
    for (const program_version& version : versions_of(game))
        if (rom_present(version.even.crc) && rom_present(version.odd.crc)) return &version;
    return nullptr;
}

std::span<const rom_file> rom_store::kestrel_sound_table(int game) {
    const std::string_view name = short_name_of(game);
    if (name == "dunkora") return dunkora_sound;
    if (name == "dunkorase") return dunkorase_sound;
    // dunkorate also plays with the SE sound ROMs when its own are missing.
    return all_present(dunkorate_sound) ? std::span<const rom_file>(dunkorate_sound)
                                        : std::span<const rom_file>(dunkorase_sound);
}

bool rom_store::check_rom_set(int game, std::string& status) {
    ensure_index();
    const std::string_view name = short_name_of(game);
    auto fail = [&status](help_message message) {
        status = help_text(message);
        return false;
    };

    if (name == "dunkora") {
        if (all_present(dunkora_program) && all_present(dunkora_graphics) && all_present(dunkora_sound))
            return true;
        return fail(help_message::dunkora);
    }
    if (name == "dunkorate") {
        const bool program = all_present(dunkorate_program);
        const bool graphics = all_present(dunkorate_graphics) || all_present(repository_images);
        const bool sound = all_present(dunkorate_sound) || all_present(dunkorase_sound);
        if (program && graphics && sound) return true;
        return fail(program && graphics ? help_message::dunkorate_sound : help_message::dunkorate);
    }
    if (name == "dunkorase") {
        if (all_present(dunkorase_program) && all_present(dunkorase_graphics) &&
            all_present(dunkorase_sound))
            return true;
        return fail(help_message::dunkorase);
    }
    if (name == "skyloft" || name == "maxloft") {
        const bool has_version = first_complete_version(game) != nullptr;
        bool images = all_present(skyloft_sound);
        for (const placed_rom_file& entry : skyloft_images) images = images && rom_present(entry.file.crc);
        if (images && has_version) return true;
        if (!images && has_version) return fail(help_message::skyloft_data);
        return fail(name == "skyloft" ? help_message::skyloft : help_message::maxloft);
    }
    return fail(help_message::unknown_game);
}

bool rom_store::check_data_folder(int game) const {
    if (short_name_of(game).empty()) return false;
    const fs::path folder = data_folder(game);
    std::error_code ec;
    // is_regular_file follows symbolic links.
    if (!fs::is_regular_file(folder / "program.bin", ec)) return false;
    return fs::is_regular_file(folder / "gfx.bin", ec);
}

bool rom_store::check_game(int game, std::string& status) {
    return check_rom_set(game, status) || check_data_folder(game);
}
