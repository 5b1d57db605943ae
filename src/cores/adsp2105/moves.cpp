// Register loads, register moves, direct and immediate memory transfers and MODIFY.
#include "cores/adsp2105/memory.h"
#include "cores/adsp2105/ops.h"

using namespace adsp2105;

// DM(Ix, My) = 16-bit data, through either DAG.
void adsp2105_ops::dm_imm(device& d, uint32_t w) {
    const int dag = int(w >> 20 & 1) * 4;
    d.data_write(d.dag_address(dag + (int(w >> 2) & 3), dag + (int(w) & 3)), uint16_t(w >> 4));
}

// reg = DM(address) or DM(address) = reg, any register, 14-bit address in the word.
void adsp2105_ops::dm_direct(device& d, uint32_t w) {
    const uint32_t address = (w >> 4) & address_mask;
    const int group = int(w >> 18) & 3;
    if (w & 0x100000) d.data_write(address, d.read_register(group, int(w) & 15));
    else d.write_register(group, int(w) & 15, d.data_read(address));
}

void adsp2105_ops::load_dreg_imm(device& d, uint32_t w) { d.write_dreg(int(w) & 15, uint16_t(w >> 4)); }

// Non-data registers take 14 bits of immediate data.
void adsp2105_ops::load_reg_imm(device& d, uint32_t w) {
    d.write_register(int(w >> 18) & 3, int(w) & 15, uint16_t((w >> 4) & address_mask));
}

void adsp2105_ops::reg_move(device& d, uint32_t w) {
    const uint16_t value = d.read_register(int(w >> 8) & 3, int(w) & 15);
    d.write_register(int(w >> 10) & 3, int(w >> 4) & 15, value);
}

void adsp2105_ops::modify(device& d, uint32_t w) {
    const int dag = int(w >> 4 & 1) * 4;
    d.post_modify(dag + (int(w >> 2) & 3), dag + (int(w) & 3));
}
