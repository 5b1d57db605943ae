// Reading ZIP archives: listing members from the central directory (no member data is
// touched, so scanning many archives is cheap) and extracting one member with its CRC-32
// checked, so that damaged data is never mistaken for a ROM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zip_member {
    std::string name;  // full stored name, with any folders
    uint32_t crc;
    uint64_t size;     // uncompressed
    uint64_t index;    // position in the central directory
};

// Appends the archive's file members (directories skipped) to `out`. False when the file
// cannot be opened as a ZIP archive; members whose entry cannot be read are left out.
bool list_zip_members(const std::string& archive_path, std::vector<zip_member>& out);

// Extracts the member stored under `member_name` whose central directory records `crc`
// into `out` (an archive may hold several members of one name when a writer appended
// instead of replacing). False when the archive or such a member cannot be opened,
// inflating fails, or the data does not match the recorded size and CRC-32.
bool extract_zip_member(const std::string& archive_path, const std::string& member_name,
                        uint32_t crc, std::vector<uint8_t>& out);

// An archive opened once for several extractions: many candidates of one CRC-32 in one archive
// (a hostile archive may hold thousands) cost one reading of its central directory, not one
// each.
class zip_reader {
public:
    explicit zip_reader(const std::string& archive_path);
    ~zip_reader();
    zip_reader(const zip_reader&) = delete;
    zip_reader& operator=(const zip_reader&) = delete;

    bool ok() const { return archive_ != nullptr; }
    const std::string& path() const { return path_; }
    // As extract_zip_member; `index_hint`, the member's place when the archive was listed, is
    // tried first (the archive may have changed since, so name and CRC are checked).
    bool extract(const std::string& member_name, uint32_t crc, uint64_t index_hint, std::vector<uint8_t>& out);

private:
    std::string path_;
    struct zip* archive_ = nullptr;
};
