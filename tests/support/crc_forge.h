// Test helper: patches four bytes of a buffer so that its CRC-32 (the ZIP/zlib CRC) becomes
// a chosen value. CRC-32 is linear, so for any data and any 4-byte window exactly one patch
// does it. Tests use this to make synthetic files that carry the CRC-32 values of the real
// ROM tables, exercising the real catalogue without any game data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace crc_forge_detail {

constexpr uint32_t polynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> table = make_table();

// The table index whose entry has top byte `top` (the top bytes are all distinct).
inline uint8_t index_of_top(uint8_t top) {
    static const std::array<uint8_t, 256> inverse = [] {
        std::array<uint8_t, 256> inv{};
        for (int i = 0; i < 256; ++i) inv[table[i] >> 24] = static_cast<uint8_t>(i);
        return inv;
    }();
    return inverse[top];
}

// Runs the CRC register one byte backwards: the state before `byte` that leads to `reg`.
inline uint32_t unfeed(uint32_t reg, uint8_t byte) {
    const uint8_t i = index_of_top(static_cast<uint8_t>(reg >> 24));
    return ((reg ^ table[i]) << 8) | static_cast<uint8_t>(i ^ byte);
}

}  // namespace crc_forge_detail

// Overwrites data[offset .. offset+3] so that crc32(data) == target.
inline void forge_crc(std::vector<uint8_t>& data, uint32_t target, size_t offset) {
    using namespace crc_forge_detail;
    if (offset + 4 > data.size()) throw std::invalid_argument("forge window outside the data");
    for (size_t i = 0; i < 4; ++i) data[offset + i] = 0;
    // Register just before the window (zlib's pre- and post-inversion undone).
    const uint32_t before = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(offset))) ^ 0xFFFFFFFFu;
    // Register needed just after the window, found by running back from the target.
    uint32_t after = target ^ 0xFFFFFFFFu;
    for (size_t i = data.size(); i > offset + 4; --i) after = unfeed(after, data[i - 1]);
    // Four zero bytes fed from state s give the state after; undo them to find s. Feeding
    // the patch p from `before` is feeding zeros from before ^ p, so p = s ^ before.
    for (int i = 0; i < 4; ++i) after = unfeed(after, 0);
    const uint32_t patch = after ^ before;
    for (size_t i = 0; i < 4; ++i) data[offset + i] = static_cast<uint8_t>(patch >> (8 * i));
    if (static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size()))) != target)
        throw std::logic_error("crc forge failed");
}

// A deterministic, compressible, seed-specific buffer of `size` bytes whose CRC-32 is
// `crc` (the last four bytes are the patch).
inline std::vector<uint8_t> forged_rom(size_t size, uint32_t crc, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>((i * (2 * (seed % 61) + 1)) ^ (i >> 8) ^ (seed * 37u));
    forge_crc(data, crc, size - 4);
    return data;
}
