// Board A's graphics image built from the ".IRW" image files of the dunkorate source
// repository, used when its sixteen graphics ROM dumps are not available.
//
// An image file is a chain of records from offset 0: a 68-byte header (destination bit
// address, little-endian, at byte 44; data length in bytes at 48) followed by the data.
// The graphics image starts at bit address 0x2000000, so a record lands at byte
// (destination - 0x2000000) / 8. Trailing bytes too short for a header are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class rom_store;

constexpr size_t kestrel_graphics_size = 12 * 1024 * 1024;
constexpr uint32_t graphics_bit_base = 0x2000000;
constexpr size_t irw_header_size = 68;

// Copies every record of one image file into `image` (12 MiB). False at the first record
// whose destination lies below the graphics space, whose data runs past the end of the
// file or past the end of the image; earlier records have been copied by then.
bool apply_repository_image(std::span<const uint8_t> file, std::vector<uint8_t>& image);

// Reads the four repository image files by CRC-32 and builds the 12 MiB image from them
// in table order (later records overwrite earlier ones). On failure `status` holds
// "missing <name>" or "bad IRW file: <name>" and `graphics` is left empty.
bool build_repository_graphics(rom_store& store, std::vector<uint8_t>& graphics,
                               std::string& status);
