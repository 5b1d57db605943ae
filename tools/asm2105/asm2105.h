// A small two-pass ADSP-2105 assembler for test programs, in the manual's algebraic syntax,
// the same text the disassembler prints:
//
//     .const N = 8
//     .dm
//     .org 0x0100
//     coeffs: .var 0x4000, -0x2000, 3
//     .pm
//     .org 0
//     start:  I0 = coeffs; M1 = 1; L0 = N;
//             CNTR = N;
//             DO fir UNTIL CE;
//     fir:    MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M1), MY0 = PM(I4, M5);
//             IF MV SAT MR;
//
// Statements end at ';' or at the end of the line; comments are { ... } and // to the end of
// the line; case does not matter. A label is a name followed by ':'. Directives: .pm and .dm
// choose the section (each has its own location), .org sets the location, .var emits words
// (16-bit in data memory, 24-bit in program memory), .var16 emits 16-bit data as a
// program-memory read sees it (in bits 23-8), .space reserves words, .const NAME = value.
// Expressions: decimal, 0x hex, 0b binary, names, + - * / % & | ^ << >> ~ and parentheses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace asm2105 {

// One assembled instruction, for listings and round-trip checks.
struct instruction {
    uint16_t address = 0;
    uint32_t word = 0;
    std::string text;  // the statement as written
    int line = 0;
};

struct result {
    std::vector<uint32_t> pm = std::vector<uint32_t>(0x4000);  // program memory image
    std::vector<uint16_t> dm = std::vector<uint16_t>(0x4000);  // data memory image
    std::vector<bool> pm_used = std::vector<bool>(0x4000);
    std::vector<bool> dm_used = std::vector<bool>(0x4000);
    std::vector<instruction> instructions;
    std::map<std::string, int32_t> symbols;  // upper case
    std::vector<std::string> errors;         // "line N: message"

    bool ok() const { return errors.empty(); }
    // The value of a symbol (any case); throws std::out_of_range when it is not defined.
    int32_t symbol(const std::string& name) const;
};

result assemble(const std::string& source);

// One instruction, with the given symbols; false and a message when it cannot be encoded.
bool assemble_instruction(const std::string& text, uint32_t& word, std::string& error,
                          const std::map<std::string, int32_t>& symbols = {});

}  // namespace asm2105
