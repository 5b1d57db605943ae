// Register access by group and code, as the register-transfer instructions and the board
// use it, with each register's width and side effects.
#include <utility>

#include "cores/adsp2105/memory.h"

using namespace adsp2105;

namespace {
// 14-bit M values are two's complement.
int16_t modify_value(uint16_t value) { return int16_t(uint16_t(value << 2)) >> 2; }
}  // namespace

uint16_t adsp2105_device::read_register(int group, int code) {
    group &= 3;
    code &= 15;
    if (group == 0) return regs_.r[size_t(code)];
    if (group <= 2) {
        const size_t n = size_t((group - 1) * 4 + (code & 3));
        switch (code >> 2) {
            case 0: return regs_.i[n];
            case 1: return uint16_t(regs_.m[n]);
            case 2: return regs_.l[n];
            default: return 0;
        }
    }
    switch (code) {
        case ASTAT_R: return regs_.astat;
        case MSTAT_R: return regs_.mstat;
        case SSTAT_R: return regs_.sstat;
        case IMASK_R: return regs_.imask;
        case ICNTL_R: return regs_.icntl;
        case CNTR_R: return regs_.cntr;
        case SB_R: return regs_.r[SB];
        case PX_R: return regs_.px;
        case RX0_R: return regs_.rx0;
        case TX0_R: return regs_.tx0;
        case RX1_R: return regs_.rx1;
        case TX1_R: return regs_.tx1;
        default: return 0;  // IFC and OWRCNTR are write-only
    }
}

void adsp2105_device::write_register(int group, int code, uint16_t value) {
    group &= 3;
    code &= 15;
    if (group == 0) return write_dreg(code, value);
    if (group <= 2) {
        const int n = (group - 1) * 4 + (code & 3);
        switch (code >> 2) {
            case 0: set_index_register(n, value); break;
            case 1: regs_.m[size_t(n)] = modify_value(value); break;
            case 2: regs_.l[size_t(n)] = value & address_mask; break;
            default: break;
        }
        return;
    }
    switch (code) {
        case ASTAT_R: regs_.astat = uint8_t(value); break;
        case MSTAT_R: set_mstat(uint8_t(value & mstat::all)); break;
        case SSTAT_R: break;  // read-only
        case IMASK_R:
            regs_.imask = uint8_t(value & irq::all);
            update_interrupts();
            break;
        case ICNTL_R:
            regs_.icntl = uint8_t(value & icntl::all);
            update_interrupts();
            break;
        case CNTR_R: set_cntr_pushing(value); break;
        case SB_R: regs_.r[SB] = uint16_t(int16_t(uint16_t(value << 11)) >> 11); break;  // 5 bits
        case PX_R: regs_.px = uint8_t(value); break;
        case RX0_R: regs_.rx0 = value; break;
        case RX1_R: regs_.rx1 = value; break;
        case TX0_R:
        case TX1_R:
            (code == TX0_R ? regs_.tx0 : regs_.tx1) = value;
            if (sport_tx_) sport_tx_(code == TX0_R ? 0 : 1, value, 0xFFFF);
            break;
        case IFC_R: write_ifc(value); break;
        case OWRCNTR_R: regs_.cntr = value & address_mask; break;  // no count stack push
        default: break;
    }
}

// The circular buffer starts at In rounded down to the power of two that holds Ln words.
void adsp2105_device::set_index_register(int n, uint16_t value) {
    const size_t k = size_t(n & 7);
    regs_.i[k] = value & address_mask;
    uint32_t size = 1;
    while (size < regs_.l[k]) size <<= 1;
    regs_.base[k] = uint16_t(regs_.i[k] & ~(size - 1));
}

// Loading CNTR pushes its previous value, so a loop nested inside a counted loop restores
// the outer count when it ends (OWRCNTR writes without the push).
void adsp2105_device::set_cntr_pushing(uint16_t value) {
    push_count(regs_.cntr);
    regs_.cntr = value & address_mask;
}

// SEC_REG swaps the whole data register file with the other bank; the TIMER bit is
// reported to the board, which models the timer.
void adsp2105_device::set_mstat(uint8_t value) {
    const uint8_t changed = uint8_t(regs_.mstat ^ value);
    regs_.mstat = value;
    if (changed & mstat::sec_reg) std::swap(regs_.r, regs_.other);
    if ((changed & mstat::timer) && timer_enable_) timer_enable_((value & mstat::timer) ? 1 : 0);
}
