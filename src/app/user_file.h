// Reading a file the user may have put anything under: only a regular file is read (a folder,
// a FIFO or a device is refused without blocking), and only up to a size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class user_file_status { ok, missing, not_regular, too_large, unreadable };

user_file_status read_user_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out);

// Why a file was not read, as a few words in English or Spanish.
std::string user_file_problem(user_file_status status, bool english);
