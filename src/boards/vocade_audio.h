// Board B's Vocade sound board: an ADSP-2105 that boots its program from a large sample and
// program ROM, exchanges one data word at a time with the main board through two latches, and
// plays through serial port 1 in autobuffer mode into a queue DAC.
//
// The board implements both of the processor's buses (vocade_audio_bus.cpp), its memory-mapped
// control registers and internal timer (vocade_audio_timer.cpp) and the autobuffer transfer
// (vocade_audio_output.cpp). Plain RAM is also handed to the core as direct pages, so the
// core reaches it without a bus call; the bus maps below answer the same arrays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cores/adsp2105/adsp2105.h"
#include "emu/mem_bus.h"
#include "emu/sound_mixer.h"
#include "emu/sound_stream.h"

class emu_timer;
class running_machine;
class state_io;

class vocade_audio {
public:
    static constexpr uint32_t cpu_clock = 10'000'000;
    static constexpr float output_gain = 6.0f;
    // Until the program starts its first autobuffer: 32 us a sample.
    static constexpr uint32_t default_rate = 31'250;
    static constexpr size_t min_rom_words = 4096;
    static constexpr size_t page_words = 4096;
    static constexpr size_t internal_program_words = 0x400;
    static constexpr size_t external_program_words = 0x1800;  // program 0x0800-0x1FFF
    static constexpr size_t data_ram_words = 0x800;
    static constexpr size_t second_data_ram_words = 0x200;     // data 0x3800-0x39FF
    static constexpr int register_count = 32;
    // Status word: the main board has read the last output word; the processor has read the
    // last input word.
    static constexpr uint16_t status_output_read = 0x0400;
    static constexpr uint16_t status_input_read = 0x0800;
    // A producer running ahead of the mixer is cut back to its newest half second.
    static constexpr size_t queue_limit = 48'000;
    static constexpr size_t queue_keep = 24'000;

    // Control registers (data address 0x3FE0 + r) the board acts on.
    enum control_register : int {
        flag_data = 5,
        flag_direction = 6,
        sport1_autobuffer = 15,
        sport1_clock_divide = 17,
        sport1_control = 18,
        timer_scale = 27,
        timer_count = 28,
        timer_period = 29,
        system_control = 31,
    };

    // Program memory: 14-bit addresses, 24-bit words.
    class pbus final : public mem_bus {
    public:
        explicit pbus(vocade_audio& board) : board_(board) {}
        uint32_t read(uint32_t address) override;
        void write(uint32_t address, uint32_t data, uint32_t mask) override;

    private:
        vocade_audio& board_;
    };
    // Data memory: 14-bit addresses, 16-bit words, the control registers at the top.
    class dbus final : public mem_bus {
    public:
        explicit dbus(vocade_audio& board) : board_(board) {}
        uint32_t read(uint32_t address) override;
        void write(uint32_t address, uint32_t data, uint32_t mask) override;

    private:
        vocade_audio& board_;
    };

    explicit vocade_audio(running_machine& machine);
    vocade_audio(const vocade_audio&) = delete;
    vocade_audio& operator=(const vocade_audio&) = delete;

    // Takes the sound ROM (one ROM byte in the low byte of each word; extended with 0x00FF to
    // at least one page), registers the processor after the main processor, configures the
    // output source and appends it to `sources`, and resets the board. Call once.
    void attach(std::vector<uint16_t> rom, sound_source_list& sources);

    // The main board's reset line: held, the processor stops in reset and the board resets
    // (and boots) at the next synchronisation point; released, the processor runs.
    void set_reset(bool held);
    // A byte from the main board, latched at the next synchronisation point (raising IRQ2).
    void write_data(uint8_t data);
    // The main board reads the output latch (and so marks it read).
    uint16_t read_data();
    // The output latch without marking it read (a debugger's look).
    uint16_t output_latch() const { return output_latch_; }
    uint16_t status() const { return status_; }

    // Words from the main board, words from the processor, autobuffer transfers.
    uint32_t in_count() const { return in_count_; }
    uint32_t out_count() const { return out_count_; }
    uint32_t dacirq_count() const { return dacirq_count_; }

    // Processor, RAMs, registers, latches, timer, autobuffer and the output source.
    void visit_state(state_io& io);

    // Inspection (statistics, tools, tests).
    adsp2105_cpu& cpu() { return cpu_; }
    dac_queue_source& output() { return output_; }
    pbus& program_bus() { return pbus_; }
    dbus& data_bus() { return dbus_; }
    const std::vector<uint16_t>& data_ram() const { return data_ram_; }
    const std::vector<uint32_t>& internal_program_ram() const { return internal_program_; }
    uint16_t control(int r) const { return registers_[size_t(r) & 31]; }
    uint16_t rom_bank() const { return rom_bank_; }
    uint16_t input_latch() const { return input_latch_; }
    bool timer_enabled() const { return timer_.enabled; }
    bool ignoring_timer() const { return timer_.ignore; }
    const sample_rate& output_rate() const { return output_rate_; }

private:
    friend class pbus;
    friend class dbus;

    // The internal timer the board models for the processor.
    struct timer_state {
        bool enabled = false;
        uint32_t scale = 1;
        uint16_t period = 0;
        uint16_t start_count = 0;
        uint64_t start_cycle = 0;
        uint64_t interrupts = 0;  // since the start
        bool ignore = false;
    };
    // Serial port 1's autobuffer: index register n, buffer length L, step M.
    struct autobuffer_state {
        uint8_t index = 0;
        uint16_t length = 0;
        uint16_t step = 0;
    };

    // vocade_audio.cpp
    void board_reset();
    void boot_load();
    void latch_input(int32_t data);
    void latch_output(int32_t data);
    void write_output(uint16_t word);
    uint16_t take_input();
    void pulse_line(int line);
    // The processor's cycles so far, exact inside its slice.
    uint64_t cycles_now() const;

    // vocade_audio_bus.cpp
    uint16_t data_read(uint32_t address);
    void data_write(uint32_t address, uint16_t data, uint16_t mask);
    uint16_t read_control(int r);
    void write_control(int r, uint16_t value);

    // vocade_audio_timer.cpp
    void set_timer_enabled(int state);
    void start_timer();
    void update_timer_count(bool rebase);
    void restart_timer();
    void timer_fired(int32_t);

    // vocade_audio_output.cpp
    void serial_transmit(int port, uint16_t data, uint16_t mask);
    void start_autobuffer();
    void stop_output();
    void transfer(int32_t);

    running_machine& machine_;
    pbus pbus_;
    dbus dbus_;
    adsp2105_cpu cpu_;
    dac_queue_source output_;

    std::vector<uint16_t> rom_;
    uint32_t page_count_ = 1;
    std::vector<uint32_t> internal_program_;
    std::vector<uint32_t> external_program_;
    std::vector<uint16_t> data_ram_;
    std::vector<uint16_t> second_data_ram_;
    std::array<uint16_t, register_count> registers_{};
    uint16_t rom_bank_ = 0;
    uint16_t status_ = status_output_read | status_input_read;
    uint16_t input_latch_ = 0;
    uint16_t output_latch_ = 0;
    uint16_t pending_output_ = 0;
    uint16_t flag_toggle_ = 0;
    timer_state timer_;
    autobuffer_state autobuffer_;
    sample_rate output_rate_{default_rate};

    emu_timer* reset_timer_ = nullptr;
    emu_timer* input_timer_ = nullptr;
    emu_timer* output_timer_ = nullptr;
    emu_timer* transfer_timer_ = nullptr;
    emu_timer* timer_interrupt_timer_ = nullptr;
    emu_timer* irq1_clear_timer_ = nullptr;

    uint32_t in_count_ = 0;
    uint32_t out_count_ = 0;
    uint32_t dacirq_count_ = 0;
};
