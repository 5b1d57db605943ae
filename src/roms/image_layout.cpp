/*
 * Arranges raw ROM dumps into board memory images. It can interleave two byte-wide program ROMs
 * into a 16-bit image, spread one ROM over every fourth byte of a 32-bit bank, widen sound bytes
 * into words, or force a buffer to a set length. Each copy clamps its count so that it cannot
 * write past its destination.
 */
#include "roms/image_layout.h"

#include <algorithm>

std::vector<uint8_t> interleave_pair(std::span<const uint8_t> even, std::span<const uint8_t> odd) {
    std::vector<uint8_t> image(program_image_size, 0xFF);
    // With 512 KiB taken from each ROM, the last write lands at 2·524287+1 = 1048575, the final
    // byte of the 1 MiB image. A shorter ROM leaves the remaining bytes at 0xFF.
    const size_t count = std::min({even.size(), odd.size(), program_rom_limit});
    for (size_t i = 0; i < count; ++i) {
        image[2 * i] = even[i];
        image[2 * i + 1] = odd[i];
    }
    return image;
}

void place_byte_lane(std::vector<uint8_t>& image, size_t offset, std::span<const uint8_t> rom,
                     size_t limit) {
    size_t count = std::min(rom.size(), limit);
    // Never write past the image, whatever the placement.
    if (offset >= image.size()) return;
    // (remaining + 3) / 4 counts the lane positions offset + 4k that still fall inside the image.
    // With 10 bytes left, k = 0, 1 and 2 fit (offsets +0, +4, +8), and (10+3)/4 = 3.
    count = std::min(count, (image.size() - offset + 3) / 4);
    uint8_t* out = image.data() + offset;
    for (size_t k = 0; k < count; ++k) out[4 * k] = rom[k];
}

void place_sound_bytes(std::vector<uint16_t>& sound, size_t first_word,
                       std::span<const uint8_t> rom, size_t limit) {
    // This check comes first so that sound.size() - first_word below cannot wrap around to a huge
    // count.
    if (first_word >= sound.size()) return;
    const size_t count = std::min({rom.size(), limit, sound.size() - first_word});
    for (size_t j = 0; j < count; ++j) sound[first_word + j] = rom[j];
}

void pad_or_cut(std::vector<uint8_t>& data, size_t size, uint8_t fill) {
    // resize keeps the existing bytes; growing appends `fill` and shrinking drops the tail.
    data.resize(size, fill);
}
