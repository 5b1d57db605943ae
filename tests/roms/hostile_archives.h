// Archives built to hurt the ROM scan: many members that all claim the CRC-32 of one wanted
// ROM but hold other data, and folders reached again and again through links.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/crc_forge.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"

// `bad` stored members whose recorded CRC is `crc` but whose bytes are damaged, then (when
// `with_good`) one member that really has it; written to `path`. Returns the good bytes.
inline std::vector<uint8_t> write_same_crc_archive(const std::filesystem::path& path, uint32_t crc, int bad,
                                                   bool with_good = true) {
    const std::vector<uint8_t> rom = forged_rom(64, crc, 7);
    zip_builder zip;
    for (int i = 0; i < bad; ++i) zip.add("claims_" + std::to_string(i) + ".bin", rom, true);
    zip.write(path);
    // Each stored copy gets one byte changed after the recorded CRC was computed.
    std::vector<uint8_t> bytes = read_file(path);
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), rom.begin(), rom.end())) != bytes.end(); ++at)
        at[40] ^= 0x55;
    if (with_good) {
        // The real one, added to the damaged archive by a second writer.
        write_file(path, bytes);
        int error = 0;
        zip_t* archive = zip_open(path.string().c_str(), 0, &error);
        zip_source_t* source = zip_source_buffer(archive, rom.data(), rom.size(), 0);
        zip_file_add(archive, "the_real_one.bin", source, ZIP_FL_ENC_UTF_8);
        zip_close(archive);
    } else {
        write_file(path, bytes);
    }
    return rom;
}

// `count` links inside `folder` that lead back to it.
inline void link_back(const std::filesystem::path& folder, int count) {
    for (int i = 0; i < count; ++i) std::filesystem::create_directory_symlink(".", folder / ("again" + std::to_string(i)));
}
