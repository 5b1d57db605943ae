// The cores' own diagnostic output: formatted text written to standard error.
#pragma once

#include <string>

// printf-style formatting into a text of any length.
std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the text to standard error, adding a newline when it lacks one.
void diag_write(const std::string& text);
