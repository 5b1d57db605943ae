// Diagnostic text of the processor cores, written to standard error.
#include "emu/diagnostics.h"

#include <cstdarg>
#include <cstdio>

std::string string_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(size_t(length));
        // The buffer of a std::string always has room for the terminating zero.
        std::vsnprintf(text.data(), size_t(length) + 1, format, args);
    }
    va_end(args);
    return text;
}

void diag_write(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}
