// ADSP-2105 device: configuration, reset, the run loop, interrupts and the boot loader.
#include "cores/adsp2105/adsp2105.h"

#include <algorithm>

#include "cores/adsp2105/memory.h"
#include "cores/adsp2105/ops.h"

using namespace adsp2105;

adsp2105_device::adsp2105_device(std::string name, uint32_t clock) : cpu_device(std::move(name), clock) {
    set_icount(&icount_);
}

namespace {
template <typename Word>
bool map_window(Word* (&pages)[adsp2105_device::page_count], uint8_t (&runs)[adsp2105_device::page_count],
                uint32_t start, uint32_t word_count, Word* words) {
    constexpr uint32_t size = adsp2105_device::page_words;
    constexpr uint32_t count = adsp2105_device::page_count;
    if (!words || start % size || word_count % size || word_count == 0 || start + word_count > 0x4000) return false;
    for (uint32_t page = 0; page < word_count / size; ++page) pages[start / size + page] = words + size_t(page) * size;
    for (uint32_t page = count; page-- > 0;) {
        const bool joined = page + 1 < count && pages[page] && pages[page + 1] &&
                            reinterpret_cast<uintptr_t>(pages[page + 1]) ==
                                reinterpret_cast<uintptr_t>(pages[page]) + size * sizeof(Word);
        runs[page] = uint8_t(!pages[page] ? 0 : joined ? runs[page + 1] + 1 : 1);
    }
    return true;
}
}  // namespace

bool adsp2105_device::set_program_window(uint32_t start, uint32_t word_count, uint32_t* words) {
    return map_window(program_pages_, program_run_, start, word_count, words);
}

bool adsp2105_device::set_data_window(uint32_t start, uint32_t word_count, uint16_t* words) {
    return map_window(data_pages_, data_run_, start, word_count, words);
}

void adsp2105_device::device_start() {
    adsp2105_decoder();  // build the table now rather than in the first slice
}

// Reset: execution starts at address 0 with the status and mode registers, the interrupt
// controls and the stacks cleared (the TIMER bit's fall is reported to the board), pending
// requests dropped and the DAGs' buffers made linear (L = 0). The data registers keep
// their contents.
void adsp2105_device::device_reset() {
    set_mstat(0);
    regs_.pc = 0;
    regs_.astat = 0;
    regs_.imask = 0;
    regs_.icntl = 0;
    regs_.sstat = sstat::reset_value;
    regs_.pc_sp = regs_.loop_sp = regs_.count_sp = regs_.status_sp = 0;
    regs_.flags_out = 0;
    for (size_t n = 0; n < 8; ++n) {
        regs_.l[n] = 0;
        regs_.base[n] = regs_.i[n];
    }
    latch_ = 0;
    idle_ = false;
    update_loop_end();
    update_interrupts();
}

void adsp2105_device::execute_run() {
    if (idle_ && !irq_ready_) {
        if (icount_ > 0) icount_ = 0;
        return;
    }
    const adsp2105_handler* const table = adsp2105_decoder().handler;
    while (icount_ > 0) {
        if (irq_ready_) [[unlikely]]
            take_pending_interrupt();
        const uint32_t pc = regs_.pc;
        const uint32_t word = program_read(pc);
        // A one-instruction loop of the dual-read form (a filter's multiply-accumulate)
        // runs without fetch, dispatch and loop lookup (dual_loop.cpp).
        if (pc == loop_end_ && (word >> 22) == 3 && run_dual_read_loop(pc, word)) [[unlikely]]
            continue;
        regs_.pc = uint16_t((pc + 1) & address_mask);
        const adsp2105_handler handler = table[word >> 13];
        handler(*this, word);
        if (pc == loop_end_) [[unlikely]] {
            end_of_loop(pc);
            if (regs_.pc == pc && (word >> 22) == 3) repeat_single_instruction_loop(pc, word, handler);
        }
        --icount_;
    }
}

namespace {
// Interrupt bit of each input line, 0 for lines that are not inputs.
uint8_t line_bit(int line) {
    switch (line) {
        case 0: return irq::irq0;
        case 1: return irq::irq1;
        case 2: return irq::irq2;
        case adsp2105_device::timer_line: return irq::timer;
        default: return 0;
    }
}
}  // namespace

// A rising edge latches a request, however short the pulse. IRQ0-2 set level-sensitive in
// ICNTL also request for as long as they are held, so a level still asserted after its
// interrupt was served interrupts again.
void adsp2105_device::execute_set_input(int line, int state) {
    const uint8_t bit = line_bit(line);
    if (!bit) return;
    if (state) {
        if (!(levels_ & bit)) latch_ |= bit;
        levels_ |= bit;
    } else {
        levels_ &= uint8_t(~bit);
    }
    update_interrupts();
}

namespace {
uint8_t level_requests(uint8_t levels, uint8_t icntl_value) {
    uint8_t level_sensitive = 0;
    if (!(icntl_value & icntl::irq0_edge)) level_sensitive |= irq::irq0;
    if (!(icntl_value & icntl::irq1_edge)) level_sensitive |= irq::irq1;
    if (!(icntl_value & icntl::irq2_edge)) level_sensitive |= irq::irq2;
    return levels & level_sensitive;
}
}  // namespace

void adsp2105_device::update_interrupts() {
    irq_ready_ = ((latch_ | level_requests(levels_, regs_.icntl)) & regs_.imask) != 0;
}

// IFC: bits 13-8 force and bits 5-0 clear a request, in IMASK's bit order (timer lowest,
// IRQ2 highest). The manual's figure of IFC is the one we are least sure of; this layout
// keeps force and clear of one interrupt eight bits apart.
void adsp2105_device::write_ifc(uint16_t value) {
    latch_ = uint8_t((latch_ & ~(value & irq::all)) | ((value >> 8) & irq::all));
    update_interrupts();
}

// The highest-priority unmasked request is served between instructions: the next PC goes
// on the PC stack and ASTAT, MSTAT and IMASK on the status stack, then IMASK masks this
// interrupt and every lower one when ICNTL allows nesting, or all of them when it does not,
// until RTI restores it. Entry takes no cycle of its own here (the chip spends one
// fetching the vector).
void adsp2105_device::take_pending_interrupt() {
    const uint8_t ready = uint8_t((latch_ | level_requests(levels_, regs_.icntl)) & regs_.imask);
    if (!ready) {
        irq_ready_ = false;
        return;
    }
    int bit = 5;
    while (!(ready & (1 << bit))) --bit;
    latch_ &= uint8_t(~(1 << bit));
    idle_ = false;
    push_pc(regs_.pc);
    push_status();
    regs_.imask = (regs_.icntl & icntl::nesting) ? uint8_t(regs_.imask & ~((2 << bit) - 1)) : 0;
    regs_.pc = uint16_t(4 * (6 - bit));
    update_interrupts();
    static constexpr int lines[6] = {timer_line, irq0_line, irq1_line, -1, -1, irq2_line};
    if (lines[bit] >= 0) take_interrupt(lines[bit]);
}

// The page's word count comes from its byte 3. A byte 3 above 127 asks for more words than
// a 4 KiB page holds and than the 1 Ki words of internal program RAM: only the words that
// both the page and the destination hold are loaded, so nothing is read or written past
// either.
size_t adsp2105_device::boot_load(const uint8_t* page, size_t page_bytes, uint32_t* destination,
                                  size_t destination_words) {
    if (!page || !destination || page_bytes < 4) return 0;
    const size_t asked = (size_t(page[3]) + 1) * 8;
    const size_t words = std::min({asked, page_bytes / 4, destination_words});
    for (size_t i = 0; i < words; ++i)
        destination[i] = uint32_t(page[4 * i]) << 16 | uint32_t(page[4 * i + 1]) << 8 | page[4 * i + 2];
    return words;
}
