// Expression evaluation for the ADSP-2105 test assembler. Text arrives in upper case.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace asm2105 {

struct value {
    int32_t number = 0;
    bool known = true;  // false while a symbol is not yet defined (first pass)
};

// Evaluates the whole text; returns false with a message when it is malformed.
bool evaluate(const std::string& text, const std::map<std::string, int32_t>& symbols, value& out, std::string& error);

bool is_symbol_start(char c);
bool is_symbol_char(char c);

}  // namespace asm2105
