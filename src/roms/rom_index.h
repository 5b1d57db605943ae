// The index of every ROM candidate found under the roms folder, keyed by CRC-32.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// One place a ROM file with a given CRC-32 can be read from.
struct rom_source {
    std::string container_path;  // the ZIP archive, or the loose file itself
    std::string member_name;     // stored name inside the ZIP; empty for a loose file
    uint32_t crc = 0;
    uint64_t size = 0;           // uncompressed size; recorded, not used for matching
    uint64_t member_index = 0;   // the member's place in the ZIP's central directory
};

// Candidates with equal CRC-32 keep the order in which the scan found them, which is the
// order in which they are tried.
using rom_index = std::multimap<uint32_t, rom_source>;

// Scans `folder` and four levels of sub-folders (folders whose name begins with "." are
// skipped; symbolic links are followed, but a folder already scanned through another path is
// not scanned again). ZIP archives contribute every file member, read
// from the central directory only; loose files contribute themselves when their size is a
// ROM size (128 KiB, 512 KiB, 1 MiB, 2 MiB) or when they are ".irw" image files below
// 16 MiB. Whatever cannot be opened, listed or read is skipped silently.
rom_index build_rom_index(const std::string& folder);
