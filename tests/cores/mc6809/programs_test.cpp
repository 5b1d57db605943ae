// Self-checking programs in 6809 assembly (programs/): each works on data the test puts in
// memory, and the result is compared with the same computation done here.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "harness.h"

namespace {

// Reads the source from the programs folder under DUNKORA_TEST_DIR; a missing or empty file fails
// the check here but still returns the empty text.
std::string read_program(const std::string& name) {
    std::ifstream file(std::string(DUNKORA_TEST_DIR) + "/programs/" + name);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name << " not found";
    return text.str();
}

uint16_t crc16_ccitt(const std::vector<uint8_t>& bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        crc ^= uint16_t(byte << 8);
        // The uint16_t cast drops the bit shifted out of the top, so only the low 16 bits of the
        // shift survive.
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

uint32_t to_bcd(uint32_t decimal) {
    uint32_t bcd = 0;
    for (int digit = 0; digit < 8; ++digit, decimal /= 10) bcd |= (decimal % 10) << (4 * digit);
    return bcd;
}

// Stores the value most significant byte first; get32 reads it back the same way as the high word
// followed by the low word.
void put32(mc6809_harness& h, uint16_t address, uint32_t value) {
    for (int i = 0; i < 4; ++i) h.bus.memory[uint16_t(address + i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t get32(const mc6809_harness& h, uint16_t address) {
    return uint32_t(h.word_at(address)) << 16 | h.word_at(uint16_t(address + 2));
}

}  // namespace

TEST(mc6809_programs, bubble_sort_of_signed_bytes) {
    std::mt19937 random(6809);
    // Counts 0 and 1 cover an empty list and one with nothing to swap. The count is stored in a
    // single byte, so it must stay below 256.
    for (int count : {0, 1, 2, 17, 64}) {
        SCOPED_TRACE(count);
        mc6809_harness h(read_program("sort.asm"));
        std::vector<int8_t> data(static_cast<size_t>(count));
        for (int8_t& value : data) value = int8_t(random());
        h.bus.memory[h.address_of("count")] = uint8_t(count);
        for (int i = 0; i < count; ++i) h.bus.memory[uint16_t(h.address_of("data") + i)] = uint8_t(data[size_t(i)]);
        h.run_to_label("done", 200000);
        std::sort(data.begin(), data.end());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(int8_t(h.byte_at(uint16_t(h.address_of("data") + i))), data[size_t(i)]) << "index " << i;
    }
}

TEST(mc6809_programs, crc16_of_known_and_random_data) {
    std::mt19937 random(2105);
    std::vector<uint8_t> known = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::vector<uint8_t> noise(256);
    for (uint8_t& byte : noise) byte = uint8_t(random());
    ASSERT_EQ(crc16_ccitt(known), 0x29B1);  // the published check value of this CRC
    for (const std::vector<uint8_t>& bytes : {known, noise}) {
        mc6809_harness h(read_program("crc16.asm"));
        uint16_t length = h.address_of("length");
        // The 16-bit length is stored high byte first.
        h.bus.memory[length] = uint8_t(bytes.size() >> 8);
        h.bus.memory[length + 1] = uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), h.bus.memory.begin() + h.address_of("buffer"));
        h.run_to_label("done", 200000);
        EXPECT_EQ(h.word_at(h.address_of("crc")), crc16_ccitt(bytes)) << bytes.size() << " bytes";
    }
}

TEST(mc6809_programs, packed_bcd_addition) {
    std::mt19937 random(1982);
    // Edge pairs: 99999999 + 1 wraps the sum to 0 with carry 1, 50000000 + 50000000 does the same,
    // and 0 + 0 gives 0 with no carry.
    std::vector<std::pair<uint32_t, uint32_t>> pairs = {{99999999, 1}, {12345678, 87654321}, {0, 0}, {50000000, 50000000}};
    for (int i = 0; i < 8; ++i) pairs.emplace_back(random() % 100000000, random() % 100000000);
    for (auto [x, y] : pairs) {
        SCOPED_TRACE(string_format("%u + %u", x, y));
        mc6809_harness h(read_program("bcd_add.asm"));
        put32(h, h.address_of("first"), to_bcd(x));
        put32(h, h.address_of("second"), to_bcd(y));
        h.run_to_label();
        uint64_t total = uint64_t(x) + y;
        EXPECT_EQ(get32(h, h.address_of("sum")), to_bcd(uint32_t(total % 100000000)));
        EXPECT_EQ(h.byte_at(h.address_of("carry")), total >= 100000000 ? 1 : 0);
    }
}

TEST(mc6809_programs, sixteen_bit_multiplication_from_mul) {
    std::mt19937 random(809);
    // 0xFFFF x 0xFFFF = 0xFFFE0001 is the largest product. 0x8000 x 2 = 0x10000 carries into the
    // third byte.
    std::vector<std::pair<uint16_t, uint16_t>> pairs = {{0xFFFF, 0xFFFF}, {0, 0x1234}, {0x00FF, 0xFF00}, {0x8000, 2}};
    while (pairs.size() < 16) pairs.emplace_back(uint16_t(random()), uint16_t(random()));
    mc6809_harness h(read_program("multiply16.asm"));
    uint16_t table = h.address_of("table");
    for (size_t i = 0; i < pairs.size(); ++i) {
        uint16_t entry = uint16_t(table + 8 * i);
        h.bus.memory[entry] = uint8_t(pairs[i].first >> 8);
        h.bus.memory[entry + 1] = uint8_t(pairs[i].first);
        h.bus.memory[entry + 2] = uint8_t(pairs[i].second >> 8);
        h.bus.memory[entry + 3] = uint8_t(pairs[i].second);
    }
    // The number of entries fits in one byte at the pairs label; here it is 16.
    h.bus.memory[h.address_of("pairs")] = uint8_t(pairs.size());
    h.run_to_label();
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(get32(h, uint16_t(table + 8 * i + 4)), uint32_t(pairs[i].first) * pairs[i].second)
            << std::hex << pairs[i].first << " x " << pairs[i].second;
}
