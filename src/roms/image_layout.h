// Arranging ROM files into the boards' memory images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr size_t program_image_size = 1024 * 1024;
constexpr size_t program_rom_limit = 512 * 1024;  // bytes taken from each program ROM

// The 16-bit program image: even[i] at 2i, odd[i] at 2i+1 for i below both lengths and
// 512 Ki; the rest stays 0xFF (erased EPROM).
std::vector<uint8_t> interleave_pair(std::span<const uint8_t> even, std::span<const uint8_t> odd);

// Copies rom[k] to image[offset + 4k] for k below both the ROM's length and `limit`: one
// byte lane of a 32-bit wide ROM bank.
void place_byte_lane(std::vector<uint8_t>& image, size_t offset, std::span<const uint8_t> rom,
                     size_t limit);

// Board B's sound image: word first_word + j = rom[j] (high byte 0) for j below both the
// ROM's length and `limit`.
void place_sound_bytes(std::vector<uint16_t>& sound, size_t first_word,
                       std::span<const uint8_t> rom, size_t limit);

// Pads with `fill` or cuts to exactly `size` bytes.
void pad_or_cut(std::vector<uint8_t>& data, size_t size, uint8_t fill);
