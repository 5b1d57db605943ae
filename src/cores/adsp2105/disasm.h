// The ADSP-2105 disassembler, in the manual's algebraic syntax ("AR = AX0 + AY0",
// "IF NE JUMP 0x0040"). The pieces are public so the test assembler can match its input
// against exactly the texts the disassembler prints.
#pragma once

#include <cstdint>
#include <string>

namespace adsp2105_text {

// Name of register `code` (0-15) of register group `group` (0-3); null where no register is.
const char* register_name(int group, int code);
// Condition of a conditional instruction: "" for the always-true code 15.
const char* condition_name(int code);
// Termination condition of DO UNTIL ("CE" and "FOREVER" where conditions have NOT CE and true).
const char* term_name(int code);
// The ALU or MAC part of an instruction; "" for the no-operation code 0.
std::string compute(int amf, bool feedback, int xop, int yop);
// The shifter part; `immediate` non-null for the shift-by-constant form.
std::string shift(int sf, int xop, const int* immediate = nullptr);
// "DM(I2, M1)", "PM(I5, M4)": `index` and `modify` are 0-7.
std::string indirect(bool program, int index, int modify);

}  // namespace adsp2105_text

// One instruction word (24 bits).
std::string adsp2105_disassemble(uint32_t word);
