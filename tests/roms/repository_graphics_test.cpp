/*
 * Tests apply_repository_image, which copies the records of a repository image file into a
 * graphics buffer of kestrel_graphics_size bytes and returns whether the file was accepted.
 * irw_file builds synthetic files in which each record is an irw_header_size header, with a
 * little-endian destination at offset 44 and a length at offset 48, followed by its data.
 * Destinations are bit addresses counted from graphics_bit_base, so a record lands at byte
 * (destination - base) / 8. The tests check where records land, that later records win, and which
 * bounds make the whole file rejected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "roms/repository_graphics.h"

namespace {

struct irw_record {
    uint32_t destination;
    std::vector<uint8_t> data;
    // Kept apart from data so a header can claim more bytes than follow it.
    uint32_t declared_length;  // normally data.size(); differs to make a lying header
};

irw_record record(uint32_t destination, size_t length, uint8_t fill) {
    return {destination, std::vector<uint8_t>(length, fill), static_cast<uint32_t>(length)};
}

// Lowest byte first: 0x00000320 is written as 20 03 00 00.
void put_le32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> irw_file(const std::vector<irw_record>& records, size_t trailing = 0) {
    std::vector<uint8_t> out;
    for (const irw_record& r : records) {
        const size_t at = out.size();
        // The header is filled with 0xAA before the two fields are set, so a loader that reads any
        // other header field sees junk and not zeros.
        out.resize(at + irw_header_size, 0xAA);  // the unused header fields hold junk
        put_le32(out, at + 44, r.destination);
        put_le32(out, at + 48, r.declared_length);
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    // Stray bytes after the last record, filled with 0x55, too few to make another record in the
    // cases below.
    out.resize(out.size() + trailing, 0x55);
    return out;
}

constexpr uint32_t base = graphics_bit_base;
// One bit past the last byte of the image; a record of 16 bytes whose destination is 8 * 16 bits
// before this ends exactly on the last byte.
constexpr uint32_t image_end_bits = base + 8u * kestrel_graphics_size;

}  // namespace

TEST(repository_image, records_land_at_their_bit_address_and_later_ones_overwrite) {
    std::vector<uint8_t> image(kestrel_graphics_size, 0);
    // Bit addresses base + 800 and base + 64 land at bytes 100 and 8; the third record overwrites
    // bytes 8 to 11 of the first one.
    const auto file = irw_file({record(base, 16, 0x11), record(base + 8 * 100, 4, 0x22),
                                record(base + 8 * 8, 4, 0x33)});
    ASSERT_TRUE(apply_repository_image(file, image));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image[i], 0x11) << i;
    for (int i = 8; i < 12; ++i) EXPECT_EQ(image[i], 0x33) << i;
    for (int i = 12; i < 16; ++i) EXPECT_EQ(image[i], 0x11) << i;
    EXPECT_EQ(image[16], 0x00);
    for (int i = 100; i < 104; ++i) EXPECT_EQ(image[i], 0x22) << i;
    EXPECT_EQ(image[104], 0x00);
}

TEST(repository_image, bounds_of_records_and_files) {
    struct bounds_case {
        const char* what;
        std::vector<uint8_t> file;
        bool accepted;
    };
    auto lying = record(base, 8, 0x44);
    lying.declared_length = 9;  // one byte more than the file holds
    auto huge = record(base, 8, 0x44);
    huge.declared_length = 0xFFFFFFFFu;  // must not wrap around in the bounds arithmetic
    // By these cases one bad record rejects the whole file even after a good one, while a file or
    // tail too short to hold a header is accepted with nothing written.
    const bounds_case cases[] = {
        {"destination below the graphics space", irw_file({record(base - 1, 4, 1)}), false},
        {"data ends exactly at 12 MiB", irw_file({record(image_end_bits - 8 * 16, 16, 1)}), true},
        {"data ends one byte past 12 MiB", irw_file({record(image_end_bits - 8 * 15, 16, 1)}), false},
        {"destination at the very end, empty record", irw_file({record(image_end_bits, 0, 1)}), true},
        {"highest destination", irw_file({record(0xFFFFFFF8u, 1, 1)}), false},
        {"length runs past the end of the file", irw_file({lying}), false},
        {"length near 4 GiB", irw_file({huge}), false},
        {"bad record after a good one", irw_file({record(base, 4, 1), record(base - 8, 4, 1)}), false},
        {"67 bytes: no record at all", std::vector<uint8_t>(67, 0xEE), true},
        {"empty file", {}, true},
        {"10 stray bytes after the last record", irw_file({record(base, 4, 1)}, 10), true},
        {"67 stray bytes after the last record", irw_file({record(base, 4, 1)}, 67), true},
    };
    for (const bounds_case& c : cases) {
        // A fresh zeroed image for each case, so what one case writes cannot affect the next.
        std::vector<uint8_t> image(kestrel_graphics_size, 0);
        EXPECT_EQ(apply_repository_image(c.file, image), c.accepted) << c.what;
    }
}
