// TMS34010 device: reset, the run loop and the interrupt and trap logic.
#include "cores/tms34010/tms34010.h"

#include "cores/tms34010/memory.h"
#include "cores/tms34010/ops.h"
#include "emu/diagnostics.h"

using namespace tms34010;

tms34010_device::tms34010_device(std::string name, uint32_t clock)
    : cpu_device(std::move(name), clock), decode_(&tms34010_decoder()) {
    set_icount(&icount_);
    run_slice(true);
}

tms34010_device::~tms34010_device() {
    if (illegal_count_ > 0)
        diag_write(string_format("%s: %llu illegal opcode%s executed (%u different)", name_.c_str(),
                                 static_cast<unsigned long long>(illegal_count_), illegal_count_ == 1 ? "" : "s",
                                 illegal_kinds_));
}

bool tms34010_device::set_direct_window(uint32_t start, uint32_t word_count, const uint16_t* words,
                                        uint16_t* writable, dirty_blocks* dirty) {
    const uint32_t page_bits = 1u << direct_page_shift;
    const uint32_t pages = word_count / direct_page_words;
    if (!words || start % page_bits != 0 || word_count % direct_page_words != 0 || pages == 0 ||
        pages > direct_page_count - (start >> direct_page_shift))
        return false;
    for (uint32_t page = 0; page < pages; ++page) {
        const size_t index = (start >> direct_page_shift) + page;
        read_pages_[index] = words + size_t(page) * direct_page_words;
        write_pages_[index] = writable ? writable + size_t(page) * direct_page_words : nullptr;
        const bool tracked = writable && dirty && dirty->block_count() >= size_t(pages) * blocks_per_page;
        write_marks_[index] = tracked ? dirty->marks() + size_t(page) * blocks_per_page : scratch_marks_;
    }
    ++effects_;
    return true;
}

void tms34010_device::visit_state(state_io& io) {
    cpu_device::visit_state(io);
    io.section("tms34010");
    io.item(regs_.r);
    io.item(regs_.pc);
    io.item(regs_.st);
    io.item(regs_.io);
    io.item(shiftreg_mode_);
    io.items(shiftreg_, std::size(shiftreg_));
    if (io.loading()) {
        run_fields_from_ = ~0u;
        irq_check_ = true;
        ++effects_;
        update_line_params();
    }
}

// Reset: ST to its reset value, the I/O registers cleared, and the program counter from the
// reset vector at the top of memory. The register files keep their contents.
void tms34010_device::device_reset() {
    regs_.st = st_reset;
    regs_.io.fill(0);
    update_line_params();
    if (halt_on_reset_) regs_.io[HSTCTLH] = hstctlh_hlt;
    set_shiftreg_mode(false);
    regs_.pc = bus_ ? read_long(vector_address(trap_reset)) & ~15u : 0;
    for (int line = 0; line < 2; ++line)
        if (line_state(line)) regs_.io[INTPEND] |= line ? int_x2 : int_x1;
    irq_check_ = true;
    ++effects_;
    if (scanline_timer_ && screen_ && screen_->height() > 0)
        arm_scanline_timer((screen_->line_now() + 1) % screen_->height());
}

// Line 0 is external interrupt 1, line 1 external interrupt 2: level inputs mirrored in
// INTPEND, taken while pending, enabled in INTENB and ST's IE bit is set. Only a line raised
// while enabled in INTENB can start an interrupt: whatever enables it later (INTENB written,
// IE set) asks for the check itself.
void tms34010_device::execute_set_input(int line, int state) {
    if (line != 0 && line != 1) return;
    static_assert(int_x2 == int_x1 << 1);
    const uint16_t bit = uint16_t(int_x1 << line);
    if (state) {
        regs_.io[INTPEND] |= bit;
        if (regs_.io[INTENB] & bit) irq_check_ = true;
    } else {
        regs_.io[INTPEND] &= uint16_t(~bit);
    }
    ++effects_;
}

void tms34010_device::host_interrupt(bool asserted) {
    if (asserted) {
        regs_.io[HSTCTLL] |= hstctll_intin;
        regs_.io[INTPEND] |= int_hi;
    } else {
        regs_.io[HSTCTLL] &= uint16_t(~hstctll_intin);
        regs_.io[INTPEND] &= uint16_t(~int_hi);
    }
    irq_check_ = true;
    ++effects_;
}

// Priority: NMI (not maskable), then host, display, window violation, external 1, external 2.
void tms34010_device::check_interrupts() {
    irq_check_ = false;
    if (regs_.io[HSTCTLH] & hstctlh_nmi) {
        regs_.io[HSTCTLH] &= uint16_t(~hstctlh_nmi);
        take_trap(trap_nmi, !(regs_.io[HSTCTLH] & hstctlh_nmim));
        icount_ -= 16;
        return;
    }
    if (!(regs_.st & st_ie)) return;
    uint16_t pending = regs_.io[INTPEND] & regs_.io[INTENB] & int_maskable;
    if (!pending) return;
    int trap;
    if (pending & int_hi) trap = trap_hi;
    else if (pending & int_di) trap = trap_di;
    else if (pending & int_wv) trap = trap_wv;
    else if (pending & int_x1) trap = trap_int1;
    else trap = trap_int2;
    if (trap == trap_int1) take_interrupt(0);
    else if (trap == trap_int2) take_interrupt(1);
    take_trap(trap, true);
    icount_ -= 16;
}

// Interrupts and TRAP push the PC and then ST, start with ST at its reset value (interrupts
// disabled) and continue at the vector's address. A stack off the direct pages, or across a
// page's end, takes the two pushes out of line.
void tms34010_device::take_trap(int number, bool save_context) {
    ++effects_;
    if (save_context) {
        if (uint16_t* words = direct_block_target(regs_.sp() - 64, 2)) [[likely]] {  // ST below the PC
            regs_.sp() -= 64;
            tms34010_detail::store_long(words, regs_.st);
            tms34010_detail::store_long(words + 2, regs_.pc);
        } else {
            const auto push_context = [](tms34010_device& d) __attribute__((noinline)) {
                d.push(d.regs_.pc);
                d.push(d.regs_.st);
            };
            push_context(*this);
        }
    }
    regs_.st = st_reset;
    regs_.pc = read_long(vector_address(number)) & ~15u;
}

void tms34010_device::report(const std::string& text) const {
    uint32_t where = pc_query ? pc_query() : regs_.pc;
    diag_write(string_format("%s: %s (PC=%08X)", name_.c_str(), text.c_str(), where));
}
