// The ADSP-2105 programmer's model: the computation units' data registers (with their
// secondary set), the two data address generators, the program sequencer's registers and
// its four hardware stacks, and the status and control registers.
#pragma once

#include <array>
#include <cstdint>

namespace adsp2105 {

// The data register file, indexed by the instructions' 4-bit DREG code (0-15); the result
// feedback registers and the block exponent follow, then a constant zero that the Y-operand
// code 3 ("0") reads. MR2, SE and SB hold their narrow values sign-extended to 16 bits, the
// way they read onto the data bus.
enum dreg : uint8_t {
    AX0, AX1, MX0, MX1, AY0, AY1, MY0, MY1, SI, SE, AR, MR0, MR1, MR2, SR0, SR1,
    AF, ZERO, MF, SB,
    register_file_size,
};

// Operand codes of the compute fields, mapped to register-file indices.
constexpr uint8_t alu_x[8] = {AX0, AX1, AR, MR0, MR1, MR2, SR0, SR1};
constexpr uint8_t mac_x[8] = {MX0, MX1, AR, MR0, MR1, MR2, SR0, SR1};
// The shifter's X code 1 is not listed in the manual's operand table; it reads SI here.
constexpr uint8_t shift_x[8] = {SI, SI, AR, MR0, MR1, MR2, SR0, SR1};
constexpr uint8_t alu_y[4] = {AY0, AY1, AF, ZERO};
constexpr uint8_t mac_y[4] = {MY0, MY1, MF, ZERO};

// Register group 3 of the register codes (non-data registers of the sequencer, the
// serial ports and the status).
enum sreg : uint8_t {
    ASTAT_R, MSTAT_R, SSTAT_R, IMASK_R, ICNTL_R, CNTR_R, SB_R, PX_R,
    RX0_R, TX0_R, RX1_R, TX1_R, IFC_R, OWRCNTR_R,
};

// ASTAT: arithmetic status.
namespace astat {
constexpr uint8_t az = 0x01;  // ALU result zero
constexpr uint8_t an = 0x02;  // ALU result negative
constexpr uint8_t av = 0x04;  // ALU overflow
constexpr uint8_t ac = 0x08;  // ALU carry
constexpr uint8_t as = 0x10;  // ALU X input sign (ABS)
constexpr uint8_t aq = 0x20;  // quotient bit (DIVS, DIVQ)
constexpr uint8_t mv = 0x40;  // MAC overflow beyond 32 bits
constexpr uint8_t ss = 0x80;  // shifter input sign (EXP)
}  // namespace astat

// MSTAT: mode status.
namespace mstat {
constexpr uint8_t sec_reg = 0x01;   // secondary data registers selected
constexpr uint8_t bit_rev = 0x02;   // DAG1 addresses bit-reversed
constexpr uint8_t av_latch = 0x04;  // AV stays set until ASTAT is written
constexpr uint8_t ar_sat = 0x08;    // AR saturates on overflow
constexpr uint8_t m_mode = 0x10;    // MAC integer mode (no fractional shift)
constexpr uint8_t timer = 0x20;     // timer enabled
constexpr uint8_t g_mode = 0x40;    // go mode (bus grant); stored only
constexpr uint8_t all = 0x7F;
}  // namespace mstat

// SSTAT: stack status (read only). Empty bits follow the stacks; overflow bits are sticky
// until reset.
namespace sstat {
constexpr uint8_t pc_empty = 0x01, pc_overflow = 0x02;
constexpr uint8_t count_empty = 0x04, count_overflow = 0x08;
constexpr uint8_t status_empty = 0x10, status_overflow = 0x20;
constexpr uint8_t loop_empty = 0x40, loop_overflow = 0x80;
constexpr uint8_t reset_value = 0x55;
}  // namespace sstat

// Interrupts, one bit each in IMASK and in the request latch, highest priority first:
// IRQ2, SPORT0 transmit, SPORT0 receive (the ADSP-2105 has no SPORT0; the bits exist),
// SPORT1 transmit or IRQ1, SPORT1 receive or IRQ0, timer. Vector = 4 x (6 - bit).
namespace irq {
constexpr uint8_t timer = 0x01;
constexpr uint8_t irq0 = 0x02;
constexpr uint8_t irq1 = 0x04;
constexpr uint8_t sport0_rx = 0x08;
constexpr uint8_t sport0_tx = 0x10;
constexpr uint8_t irq2 = 0x20;
constexpr uint8_t all = 0x3F;
}  // namespace irq

// ICNTL: bits 0-2 make IRQ0-IRQ2 edge-sensitive, bit 4 enables nesting.
namespace icntl {
constexpr uint8_t irq0_edge = 0x01, irq1_edge = 0x02, irq2_edge = 0x04;
constexpr uint8_t nesting = 0x10;
constexpr uint8_t all = 0x17;
}  // namespace icntl

// Stack depths of the ADSP-2101 family sequencer.
constexpr int pc_stack_depth = 16;
constexpr int loop_stack_depth = 4;
constexpr int count_stack_depth = 4;
constexpr int status_stack_depth = 4;

constexpr uint32_t address_mask = 0x3FFF;  // 14-bit addresses in both memories

struct status_entry {
    uint8_t astat = 0;
    uint8_t mstat = 0;
    uint8_t imask = 0;
};

struct loop_entry {
    uint16_t end = 0;   // address of the loop's last instruction
    uint8_t term = 0;   // termination condition code
};

struct registers {
    // Active data registers and the other bank; MSTAT's SEC_REG says which bank is active.
    std::array<uint16_t, register_file_size> r{};
    std::array<uint16_t, register_file_size> other{};

    // Data address generators: DAG1 is 0-3, DAG2 4-7. M registers hold their 14-bit value
    // sign-extended; `base` is the circular buffer start captured when I was loaded.
    std::array<uint16_t, 8> i{};
    std::array<int16_t, 8> m{};
    std::array<uint16_t, 8> l{};
    std::array<uint16_t, 8> base{};

    uint16_t pc = 0;
    uint16_t cntr = 0;
    uint8_t astat = 0;
    uint8_t mstat = 0;
    uint8_t sstat = sstat::reset_value;
    uint8_t imask = 0;
    uint8_t icntl = 0;
    uint8_t px = 0;  // low 8 bits of 24-bit program memory data
    uint16_t rx0 = 0, tx0 = 0, rx1 = 0, tx1 = 0;
    uint8_t flags_out = 0;  // bit 0 FLAG_OUT, bits 1-3 FL0-FL2

    std::array<uint16_t, pc_stack_depth> pc_stack{};
    std::array<loop_entry, loop_stack_depth> loop_stack{};
    std::array<uint16_t, count_stack_depth> count_stack{};
    std::array<status_entry, status_stack_depth> status_stack{};
    uint8_t pc_sp = 0;  // entries in use
    uint8_t loop_sp = 0;
    uint8_t count_sp = 0;
    uint8_t status_sp = 0;
};

}  // namespace adsp2105
