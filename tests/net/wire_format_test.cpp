// The bounded reader and writer of datagrams.
#include <gtest/gtest.h>

#include "net/wire_format.h"
#include "net_rig.h"

using namespace net_test;

// The header is ten bytes: the type, a fixed second byte, then sender_time and echoed_time each
// written low byte first, so 0x04030201 is stored as 1, 2, 3, 4. A text is a one-byte length
// followed by its bytes, here 4 then "dunk".
TEST(wire_format, writes_little_endian_fields_and_length_prefixed_texts) {
    wire_writer out;
    write_header(out, {'s', 0x04030201, 0x08070605});
    out.u16(0xBBAA);
    out.text("dunk");
    out.u8(0x7F);
    const std::vector<uint8_t> expected = {'s', 'J', 1, 2, 3, 4, 5, 6, 7, 8, 0xAA, 0xBB, 4, 'd', 'u', 'n', 'k', 0x7F};
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), expected);

    // Reading the fields back in the order they were written must give every value again.
    // Afterwards complete stays true and nothing remains.
    wire_reader in(expected.data(), expected.size());
    const auto header = read_header(in);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, 's');
    EXPECT_EQ(header->sender_time, 0x04030201u);
    EXPECT_EQ(header->echoed_time, 0x08070605u);
    EXPECT_EQ(in.u16(), 0xBBAA);
    EXPECT_EQ(in.text(), "dunk");
    EXPECT_EQ(in.u8(), 0x7F);
    EXPECT_TRUE(in.complete());
    EXPECT_EQ(in.remaining(), 0u);
}

// A 300-byte text keeps only 255 bytes, the most a one-byte length can state, so the output is 1 +
// 255 = 256 bytes.
TEST(wire_format, cuts_texts_at_255_bytes) {
    wire_writer out;
    out.text(std::string(300, 'x'));
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(out.data()[0], 255);
    wire_reader in(out.data(), out.size());
    EXPECT_EQ(in.text(), std::string(255, 'x'));
}

// The reader sees 5 bytes. u16 takes 0x11 and 0x22 as 0x2211. u32 then needs four bytes but only
// three are left, so it reads 0 and marks the reader incomplete. From then on every read returns
// zero, an empty text or null, even though bytes are still there.
TEST(wire_format, a_field_that_does_not_fit_reads_as_zero_and_so_does_everything_after_it) {
    const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 9, 'a', 'b'};
    wire_reader in(bytes.data(), 5);
    EXPECT_EQ(in.u16(), 0x2211);
    EXPECT_EQ(in.u32(), 0u);  // three bytes left
    EXPECT_FALSE(in.complete());
    EXPECT_EQ(in.u8(), 0);    // the byte that was there is not read after a short field
    EXPECT_EQ(in.text(), "");
    EXPECT_EQ(in.bytes(0), nullptr);

    // The length byte 9 promises nine bytes, but only 'a' and 'b' follow, so text returns empty
    // and the reader is marked incomplete.
    wire_reader text_too_long(bytes.data() + 3, 3);  // length 9, two bytes follow
    EXPECT_EQ(text_too_long.text(), "");
    EXPECT_FALSE(text_too_long.complete());

    // A reader with no data fails its very first read in the same way.
    wire_reader empty(nullptr, 0);
    EXPECT_EQ(empty.u32(), 0u);
    EXPECT_FALSE(empty.complete());
}

// 2042 + 4 = 2046 bytes fit. A second u32 would need 2050, past the 2048-byte limit, so it writes
// nothing and spoils the writer. Once spoiled, the writer refuses even a one-byte write that would
// fit.
TEST(wire_format, a_write_that_does_not_fit_spoils_the_datagram) {
    wire_writer out;
    const std::vector<uint8_t> block(2042, 1);
    out.bytes(block.data(), block.size());
    out.u32(5);
    EXPECT_FALSE(out.spoiled());
    EXPECT_EQ(out.size(), 2046u);
    out.u32(6);  // two bytes short of room
    EXPECT_TRUE(out.spoiled());
    EXPECT_EQ(out.size(), 2046u);
    out.u8(1);  // nothing more after a failed write, even if it would fit
    EXPECT_EQ(out.size(), 2046u);
}

TEST(wire_format, headers_shorter_than_ten_bytes_or_without_the_magic_are_refused) {
    const std::vector<uint8_t> good = datagram('h', 5, 6);
    // Every prefix from 0 to 9 bytes is refused. A full ten bytes with the second byte changed
    // from the magic value is refused too.
    for (size_t length = 0; length < 10; ++length) {
        wire_reader in(good.data(), length);
        EXPECT_FALSE(read_header(in)) << length;
    }
    std::vector<uint8_t> wrong = good;
    wrong[1] = 'K';
    wire_reader in(wrong.data(), wrong.size());
    EXPECT_FALSE(read_header(in));
    wire_reader ok(good.data(), good.size());
    EXPECT_TRUE(read_header(ok));
}
