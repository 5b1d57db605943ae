// A small TMS34010 assembler for the tests: TI's syntax (upper or lower case), labels with
// a colon, the addressing modes *Rd, *Rd+, -*Rd, *Rd(disp), *Rd.XY and @address, decimal,
// 0x and > hexadecimal numbers with + and - between terms, and the directives .word, .long
// and .org. Addresses and labels are bit addresses, as everywhere on this processor.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace asm34010 {

struct segment {
    uint32_t address = 0;  // bit address of the first word
    std::vector<uint16_t> words;
};

struct program {
    std::vector<segment> segments;
    std::map<std::string, uint32_t> labels;

    // The words of the first segment (a program without .org has only one).
    const std::vector<uint16_t>& words() const;
    uint32_t label(const std::string& name) const;
};

class assembly_error : public std::runtime_error {
public:
    assembly_error(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Assembles `source` starting at bit address `origin` (a multiple of 16). Forward references
// are resolved by repeating the passes until every label keeps its address.
program assemble(const std::string& source, uint32_t origin = 0);

}  // namespace asm34010
