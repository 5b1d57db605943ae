// TMS34010 disassembler: TI's assembler syntax in lower case, one instruction at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct tms34010_disassembly {
    std::string text;
    int words = 1;  // opcode word plus extension words used
};

// `pc` is the bit address of the opcode word; `words` holds it and the words after it
// (up to 5 are ever used; missing ones read as 0). Jump targets print as decimal bit
// addresses, absolute data addresses as @0x... in hexadecimal.
tms34010_disassembly tms34010_disassemble(uint32_t pc, const uint16_t* words, size_t count);
