// The decoder's view of the opcode map for the disassembler and the test assembler.
#include "cores/mc6809/decode.h"

const mc6809_opcode_info& mc6809e_device::opcode_info(int page, uint8_t opcode) {
    return decode_map.info[size_t(page)][opcode];
}
