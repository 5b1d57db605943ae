// Expression evaluation for the 6809 test assembler.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace asm6809 {

struct value {
    int32_t number = 0;
    bool known = true;  // false while a symbol is not yet defined (first pass)
};

struct expression_context {
    const std::map<std::string, int32_t>* symbols = nullptr;
    int32_t location = 0;  // value of '*'
};

// Evaluates the whole text; returns false with a message when it is malformed.
bool evaluate(const std::string& text, const expression_context& context, value& out, std::string& error);

bool is_symbol_start(char c);
bool is_symbol_char(char c);

}  // namespace asm6809
