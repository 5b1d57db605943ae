/*
 * Wraps libzip for the ROM scanner and store. One function lists an archive's file members with
 * name, CRC-32, size and central-directory position; the other extracts one member into memory.
 * zip_reader keeps an archive open across extractions. It finds a member by index hint, then by
 * name, then by a walk of all members, accepting one only when both name and recorded CRC-32
 * match. The extracted bytes are checked against the CRC-32 again. Archives are opened read-only
 * and closed with zip_discard, so nothing is written back.
 */
#include "roms/zip_archive.h"

#include <cstdint>
#include <memory>

#include <zip.h>

#include "roms/file_io.h"

namespace {

struct archive_closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct member_closer {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using archive_ptr = std::unique_ptr<zip_t, archive_closer>;

archive_ptr open_archive(const std::string& path) {
    int error = 0;
    // A failed open yields a null pointer; libzip's error code is not kept.
    return archive_ptr(zip_open(path.c_str(), ZIP_RDONLY, &error));
}

bool is_directory_name(const char* name) {
    const std::string_view view(name);
    return !view.empty() && view.back() == '/';
}

}  // namespace

bool list_zip_members(const std::string& archive_path, std::vector<zip_member>& out) {
    archive_ptr archive = open_archive(archive_path);
    if (!archive) return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        constexpr zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
        // Members lacking a recorded name, size or CRC-32 are skipped, as are directory entries,
        // whose names end in '/'.
        if ((st.valid & needed) != needed || is_directory_name(st.name)) continue;
        out.push_back({st.name, st.crc, st.size, static_cast<uint64_t>(i)});
    }
    return true;
}

bool extract_zip_member(const std::string& archive_path, const std::string& member_name,
                        uint32_t crc, std::vector<uint8_t>& out) {
    zip_reader reader(archive_path);
    // A UINT64_MAX hint is never below the member count, so the search always starts by name.
    return reader.ok() && reader.extract(member_name, crc, UINT64_MAX, out);
}

zip_reader::zip_reader(const std::string& archive_path) : path_(archive_path) {
    // The reader owns the raw handle from here on; the destructor discards it. It stays null when
    // the open fails.
    archive_ = open_archive(archive_path).release();
}

zip_reader::~zip_reader() {
    if (archive_) zip_discard(archive_);
}

bool zip_reader::extract(const std::string& member_name, uint32_t crc, uint64_t index_hint,
                         std::vector<uint8_t>& out) {
    if (!archive_) return false;
    zip_stat_t st;
    auto is_wanted = [&](zip_uint64_t index) {
        zip_stat_init(&st);
        constexpr zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
        return zip_stat_index(archive_, index, 0, &st) == 0 && (st.valid & needed) == needed && st.crc == crc &&
               member_name == st.name;
    };
    zip_int64_t index = -1;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // The hint is the position recorded at scan time. If the archive has changed since, the hint
    // may point at another member, and the name search takes over.
    if (index_hint < static_cast<uint64_t>(count) && is_wanted(index_hint)) {
        index = static_cast<zip_int64_t>(index_hint);
    } else {
        // The name lookup finds the first member of that name; the others take a walk through
        // the central directory.
        index = zip_name_locate(archive_, member_name.c_str(), 0);
        if (index < 0) return false;
        if (!is_wanted(static_cast<zip_uint64_t>(index))) {
            // This handles duplicate names. With two members named "a.bin" but different CRC-32s,
            // the name lookup returns the first, and this walk finds the one whose CRC-32 matches.
            // index ends equal to count when none does.
            for (index = 0; index < count && !is_wanted(static_cast<zip_uint64_t>(index)); ++index) {}
            if (index >= count) return false;
        }
    }
    // The size is checked before allocating, so a member that records a huge size never gets that
    // much memory.
    if (st.size > max_rom_file_size) return false;

    std::unique_ptr<zip_file_t, member_closer> member(zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
    if (!member) return false;
    std::vector<uint8_t> data(static_cast<size_t>(st.size));
    zip_uint64_t filled = 0;
    while (filled < st.size) {
        const zip_int64_t got = zip_fread(member.get(), data.data() + filled, st.size - filled);
        // 0 before the buffer is full means the stream ended short; a negative value is a read
        // error.
        if (got <= 0) return false;
        filled += static_cast<zip_uint64_t>(got);
    }
    // The stream must end exactly at the recorded size.
    uint8_t extra = 0;
    if (zip_fread(member.get(), &extra, 1) != 0) return false;
    // The data is compared with the recorded CRC-32, which is_wanted already required to equal the
    // wanted one. On any failure `out` is left unchanged.
    if (crc32_of(data) != st.crc) return false;
    out = std::move(data);
    return true;
}
