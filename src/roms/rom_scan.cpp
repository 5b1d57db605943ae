/*
 * Builds the CRC-32 index of ROM candidates by walking the roms folder recursively. ZIP archives
 * are listed from their central directory with the CRC-32s they record. Loose files of a ROM size,
 * and small .irw files, are read whole so their CRC-32 can be computed. One set of (device, inode)
 * pairs is shared across the whole recursion so a folder reached by several paths is scanned once.
 * A depth budget counts down one per level.
 */
#include "roms/rom_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "roms/file_io.h"
#include "roms/zip_archive.h"

namespace fs = std::filesystem;

namespace {

constexpr int folder_depth = 4;
// One byte below 16 MiB, so a loose .irw file of exactly 16 MiB is not indexed.
constexpr uint64_t largest_image_file = 16u * 1024 * 1024 - 1;

std::string lower_extension(const fs::path& path) {
    // extension() keeps the leading dot, so the results compared against are ".zip" and ".irw".
    // Lowercasing lets ".ZIP" match, and the unsigned char cast keeps tolower defined for bytes
    // above 127.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool is_rom_size(uint64_t size) {
    return size == 128 * 1024 || size == 512 * 1024 || size == 1024 * 1024 ||
           size == 2 * 1024 * 1024;
}

void add_zip(const fs::path& path, rom_index& index) {
    std::vector<zip_member> members;
    if (!list_zip_members(path.string(), members)) return;
    for (zip_member& m : members)
        index.emplace(m.crc, rom_source{path.string(), std::move(m.name), m.crc, m.size, m.index});
}

void add_loose_file(const fs::path& path, const std::string& ext, rom_index& index) {
    std::error_code ec;
    const uint64_t size = fs::file_size(path, ec);
    if (ec) return;
    // The size is checked before reading, so large unrelated files are never loaded into memory.
    if (!is_rom_size(size) && !(ext == ".irw" && size <= largest_image_file)) return;
    std::vector<uint8_t> data;
    if (!read_whole_file(path.string(), data)) return;
    const uint32_t crc = crc32_of(data);
    // member_index keeps its default of 0, since a loose file has no directory position.
    index.emplace(crc, rom_source{path.string(), std::string(), crc, data.size()});
}

// Folders entered, by device and inode: links back into the tree (or to anywhere in it) would
// otherwise have the same folder scanned again through every path that reaches it.
using visited_folders = std::set<std::pair<dev_t, ino_t>>;

bool first_visit(const fs::path& folder, visited_folders& visited) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    // A failed stat also returns false, which skips that folder. .second is false when the pair
    // was already present.
    return visited.emplace(info.st_dev, info.st_ino).second;
}

void scan_folder(const fs::path& folder, int depth_budget, rom_index& index, visited_folders& visited) {
    // The root is recorded too, so a link pointing back to it is not followed.
    if (!first_visit(folder, visited)) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A listing that fails part-way simply ends this folder's contribution.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code status_ec;
        // status() follows symbolic links; a dangling link or a link loop fails here.
        const fs::file_status status = it->status(status_ec);
        if (status_ec) continue;
        if (fs::is_directory(status)) {
            const std::string name = path.filename().string();
            // The root gets a budget of 4, a sub-folder at depth 1 gets 3, and so on. A folder at
            // depth 4 gets 0, and its own sub-folders are not entered.
            if (depth_budget >= 1 && !name.starts_with("."))
                scan_folder(path, depth_budget - 1, index, visited);
        } else if (fs::is_regular_file(status)) {
            const std::string ext = lower_extension(path);
            if (ext == ".zip")
                add_zip(path, index);
            else
                add_loose_file(path, ext, index);
        }
    }
}

}  // namespace

rom_index build_rom_index(const std::string& folder) {
    rom_index index;
    std::error_code ec;
    visited_folders visited;
    // A missing path, or a path that is not a folder, yields an empty index. The error_code
    // overload keeps is_directory from throwing.
    if (fs::is_directory(folder, ec)) scan_folder(folder, folder_depth, index, visited);
    return index;
}
