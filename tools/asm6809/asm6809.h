// A small two-pass MC6809 assembler for test programs, in Motorola syntax.
//
// Lines: [label[:]] [mnemonic [operand]] [; comment]; a line starting with '*' is a comment.
// A label is a first word that ends with ':' or starts in column 0 and is not a mnemonic.
// Directives: org, equ, fcb/db, fdb/dw, fcc "text", rmb/ds, setdp, end.
// Expressions: decimal, $hex, 0xhex, %binary, 'c', symbols, '*' (this address), + - * / & |
// << >> ~ and parentheses.
// Addresses are extended unless forced direct with '<' or matching the page given by setdp.
// Indexed offsets take the shortest form unless forced: '<<' 5-bit, '<' 8-bit, '>' 16-bit;
// "n,PCR" takes a target address, "n,PC" a raw offset.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace asm6809 {

struct segment {
    uint16_t origin = 0;
    std::vector<uint8_t> bytes;
};

struct result {
    std::vector<segment> segments;                // one per run of contiguous output
    std::map<std::string, int32_t> symbols;       // labels and equ values
    std::vector<std::string> errors;              // "line N: message"

    bool ok() const { return errors.empty(); }
    // All output bytes in order of assembly.
    std::vector<uint8_t> bytes() const;
    // Copies every segment into a 64 KiB memory image.
    void load(uint8_t* memory) const;
    // The value of a symbol; throws std::out_of_range when it is not defined.
    int32_t symbol(const std::string& name) const { return symbols.at(name); }
};

result assemble(const std::string& source);

}  // namespace asm6809
