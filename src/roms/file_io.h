// Whole-file reading and CRC-32 for ROM files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// No ROM or image file of these boards comes near this size; anything larger (a lying ZIP
// header, a stray disc image) counts as unreadable instead of exhausting memory.
constexpr uint64_t max_rom_file_size = 64u * 1024 * 1024;

// The standard ZIP CRC-32 of the whole data.
uint32_t crc32_of(std::span<const uint8_t> data);

// Reads a regular file whole into `out` (replacing its contents). True only when exactly as
// many bytes were read as the file's size; anything but a regular file (a FIFO, a folder,
// a device) and files above max_rom_file_size are refused, and `out` is left alone.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out);
