// The files the headless runner writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// 48 kHz mono 16-bit PCM; samples are clamped to -1..1.
bool write_wav(const std::string& path, const std::vector<float>& samples, int32_t rate);
// 16-bit words, each low byte first.
std::vector<uint8_t> words_to_bytes(const std::vector<uint16_t>& words);
