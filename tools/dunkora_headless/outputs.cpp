/*
 * Writes the headless runner's output files: raw bytes, a mono 16-bit PCM WAV built whole in
 * memory, and 16-bit words turned into bytes. Every multi-byte value goes through put16 and put32,
 * so all fields come out low byte first.
 */
#include "outputs.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
// 0x12345678 comes out as 78 56 34 12.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
// Copies exactly four characters, without the terminator.
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

// Truncates any existing file; false if opening or writing failed.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool write_wav(const std::string& path, const std::vector<float>& samples, int32_t rate) {
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // Counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
    // header, then the samples.
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    // Byte rate is two bytes per mono frame, so 48000 gives 96000.
    put32(out, uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_bytes);
    for (float sample : samples) {
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        // 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives 16383.5, rounded away from zero to
        // 16384.
        put16(out, uint16_t(int16_t(std::lround(clamped * 32767.0f))));
    }
    return write_bytes(path, out);
}

std::vector<uint8_t> words_to_bytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    // 0xABCD becomes CD AB.
    for (uint16_t word : words) put16(bytes, word);
    return bytes;
}
