// Analog Devices ADSP-2105: a 16-bit fixed-point signal processor of the ADSP-2100 family.
// Harvard machine: a program memory of 16 Ki 24-bit words and a data memory of 16 Ki 16-bit
// words, both reached through the board's buses (with direct pages for plain RAM). One
// instruction per cycle; ALU, MAC and shifter, two data address generators with circular
// buffers, a program sequencer with zero-overhead DO UNTIL loops and hardware stacks.
//
// Input lines: 0 = IRQ0 (SPORT1 receive), 1 = IRQ1 (SPORT1 transmit), 2 = IRQ2, 5 = timer.
// Each latches a request on its rising edge, so a pulse shorter than an instruction still
// interrupts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cores/adsp2105/registers.h"
#include "emu/device.h"
#include "emu/mem_bus.h"

struct adsp2105_ops;

class adsp2105_device : public cpu_device {
public:
    static constexpr int irq0_line = 0;
    static constexpr int irq1_line = 1;
    static constexpr int irq2_line = 2;
    static constexpr int timer_line = 5;

    // Serial port transmit: port (0 or 1), data, mask of the bits written.
    using sport_tx_callback = std::function<void(int port, uint16_t data, uint16_t mask)>;
    // Timer enable: the new state of MSTAT's TIMER bit.
    using timer_enable_callback = std::function<void(int state)>;

    adsp2105_device(std::string name, uint32_t clock);

    // --- Configuration by the board, before start (adsp2105.cpp) ---
    void set_program_bus(mem_bus& bus) { pbus_ = &bus; }
    void set_data_bus(mem_bus& bus) { dbus_ = &bus; }
    // Plain memory the core reaches without a bus call: `word_count` words at word address
    // `start` of program memory (24 bits in the low bits of each word) or data memory. Reads
    // and writes both use the array. Only for memory without side effects; memory-mapped
    // registers and banked windows stay on the bus. Windows are whole pages (start and size
    // multiples of `page_words`); false, and nothing mapped, otherwise. The array must
    // outlive the core.
    static constexpr uint32_t page_shift = 9;
    static constexpr uint32_t page_words = 1u << page_shift;
    static constexpr uint32_t page_count = 0x4000 >> page_shift;
    bool set_program_window(uint32_t start, uint32_t word_count, uint32_t* words);
    bool set_data_window(uint32_t start, uint32_t word_count, uint16_t* words);
    void set_sport_tx_callback(sport_tx_callback cb) { sport_tx_ = std::move(cb); }
    void set_timer_enable_callback(timer_enable_callback cb) { timer_enable_ = std::move(cb); }

    // --- Board access (adsp2105.cpp) ---
    // Boot load of one page in the processor's boot format: four bytes per program word
    // (high, middle, low, unused), (byte 3 + 1) x 8 words, into `destination` (the internal
    // program RAM of `destination_words` words). Returns the number of words loaded.
    size_t boot_load(const uint8_t* page, size_t page_bytes, uint32_t* destination, size_t destination_words);
    uint16_t index_register(int n) const { return regs_.i[size_t(n & 7)]; }
    uint16_t modify_register(int n) const { return uint16_t(regs_.m[size_t(n & 7)]) & adsp2105::address_mask; }
    uint16_t length_register(int n) const { return regs_.l[size_t(n & 7)]; }
    uint16_t circular_base(int n) const { return regs_.base[size_t(n & 7)]; }
    // As when the program loads In: the circular-buffer base follows.
    void set_index_register(int n, uint16_t value);
    void set_flag_in(bool state) { flag_in_ = state; }
    bool flag_in() const { return flag_in_; }
    uint8_t flags_out() const { return regs_.flags_out; }

    // --- cpu_device slots (adsp2105.cpp) ---
    void device_start() override;
    void device_reset() override;
    bool is_edge_triggered(int line) const override { return is_interrupt_line(line); }
    void execute_run() override;
    void execute_set_input(int line, int state) override;

    // Saves, loads or hashes every register, stack, latched request and the IDLE state.
    void visit_state(state_io& io);

    // --- State access for the board, tests and diagnostics ---
    adsp2105::registers& state() { return regs_; }
    const adsp2105::registers& state() const { return regs_; }
    uint16_t pc() const { return regs_.pc; }
    bool idle() const { return idle_; }
    uint8_t pending_interrupts() const { return latch_; }
    // Any register by its group (0 data, 1 DAG1, 2 DAG2, 3 others) and code, with the same
    // side effects as a program access (registers.cpp).
    uint16_t read_register(int group, int code);
    void write_register(int group, int code, uint16_t value);

private:
    friend struct adsp2105_ops;

    static bool is_interrupt_line(int line) { return line == 0 || line == 1 || line == 2 || line == timer_line; }

    // --- Memory and address generation (memory.h, inline: every instruction uses them) ---
    uint32_t program_read(uint32_t address);
    void program_write(uint32_t address, uint32_t data);
    uint16_t data_read(uint32_t address);
    void data_write(uint32_t address, uint16_t data);
    // The address of an indirect access through In with Mm, post-modifying In.
    uint32_t dag_address(int n, int m);
    void post_modify(int n, int m);

    // --- Registers (registers.cpp) ---
    void write_dreg(int code, uint16_t value);
    void set_mstat(uint8_t value);
    void set_cntr_pushing(uint16_t value);

    // --- Sequencer (sequencer.cpp) ---
    bool condition(int code);
    void end_of_loop(uint32_t pc);
    // dual_loop.cpp
    bool run_dual_read_loop(uint32_t pc, uint32_t word);
    void repeat_single_instruction_loop(uint32_t pc, uint32_t word, void (*handler)(adsp2105_device&, uint32_t));
    void end_single_instruction_loop(uint32_t pc);
    void push_pc(uint16_t value);
    uint16_t pop_pc();
    void push_loop(uint16_t end, uint8_t term);
    void pop_loop();
    void push_count(uint16_t value);
    uint16_t pop_count();
    void push_status();
    void pop_status();
    void update_loop_end();
    void update_stack_status();

    // --- Interrupts (adsp2105.cpp) ---
    void update_interrupts();
    void take_pending_interrupt();
    void write_ifc(uint16_t value);

    adsp2105::registers regs_;
    int32_t icount_ = 0;
    uint32_t loop_end_ = ~0u;  // last address of the innermost loop; ~0 with no loop

    // Interrupts: requests latched on rising edges (or forced by IFC), the lines' levels in
    // the same bit layout, and whether an unmasked request waits.
    uint8_t latch_ = 0;
    uint8_t levels_ = 0;
    bool irq_ready_ = false;
    bool idle_ = false;
    bool flag_in_ = false;
    bool undefined_reported_ = false;

    mem_bus* pbus_ = nullptr;
    mem_bus* dbus_ = nullptr;
    uint32_t* program_pages_[page_count]{};
    uint16_t* data_pages_[page_count]{};
    // For each page, how many direct pages from it on follow one another in host memory
    // (0 for a page on the bus), so a buffer's words are known to be one array at once.
    uint8_t program_run_[page_count]{};
    uint8_t data_run_[page_count]{};
    sport_tx_callback sport_tx_;
    timer_enable_callback timer_enable_;
};

// The board's processor member: the core under the program's own class name.
class adsp2105_cpu final : public adsp2105_device {
public:
    using adsp2105_device::adsp2105_device;
};
