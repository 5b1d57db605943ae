// The Vocade sound board on its own machine: the two latches and the status word, the ROM
// bank window and boot page wrapping, the serial port's rates and autobuffer transfers, the
// queue cut back when it runs away, and the modelled timer.
#include <gtest/gtest.h>

#include "boards/vocade_audio.h"
#include "emu/running_machine.h"
#include "osprey_fixture.h"

namespace {

constexpr emu_time microseconds(int64_t us) { return emu_time{0, us * 1'000'000'000'000}; }

struct vocade_rig {
    running_machine machine;
    vocade_audio board{machine};
    sound_source_list sources;

    explicit vocade_rig(const std::string& program, size_t rom_words = 0x400000) {
        board.attach(vocade_rom(program, rom_words), sources);
        board.set_reset(true);
        board.set_reset(false);
    }
    void run(int64_t us) { machine.run_until(machine.time_now() + microseconds(us)); }
    uint16_t dm(uint32_t address) { return uint16_t(board.data_bus().read(address)); }
    int irq2() const { return board_cpu().line_state(adsp2105_device::irq2_line); }
    const adsp2105_cpu& board_cpu() const { return const_cast<vocade_audio&>(board).cpu(); }
};

// Spins with its interrupts masked, leaving the latches to the test.
const char* const spinning = R"(
        .org 0
loop:   JUMP loop;)";

// Sets up serial port 1's autobuffer from I0 (length L0) stepping M1 and transmits once.
std::string autobuffer_program(int length, int step, uint16_t control, uint16_t divider) {
    return "        .org 0\n"
           "        L0 = " + std::to_string(length) + "; I0 = 0x100; M1 = " + std::to_string(step) + ";\n"
           "        AX0 = " + std::to_string(divider) + "; DM(0x3FF1) = AX0;\n"
           "        AX0 = " + std::to_string(control) + "; DM(0x3FF2) = AX0;\n"
           "        AX0 = 0x0082; DM(0x3FEF) = AX0;\n"
           "        AX0 = 0x0800; DM(0x3FFF) = AX0;\n"
           "        AX0 = 0; TX1 = AX0;\n"
           "loop:   JUMP loop;\n";
}

TEST(VocadeAudio, SecondByteWinsAndStatusBit11WaitsForTheRead) {
    for (const bool through_program_memory : {false, true}) {
        vocade_rig rig(spinning);
        rig.board.write_data(0x11);
        rig.board.write_data(0x22);
        EXPECT_EQ(rig.board.status() & vocade_audio::status_input_read, vocade_audio::status_input_read)
            << "latched at the next synchronisation point";
        rig.run(10);
        EXPECT_EQ(rig.board.input_latch(), 0x22);
        EXPECT_EQ(rig.board.status() & vocade_audio::status_input_read, 0);
        EXPECT_EQ(rig.irq2(), 1);
        rig.run(10);
        EXPECT_EQ(rig.board.status() & vocade_audio::status_input_read, 0) << "still unread";

        if (through_program_memory) EXPECT_EQ(rig.board.program_bus().read(0x3002), 0x2200u);
        else EXPECT_EQ(rig.dm(0x3401), 0x22);
        EXPECT_EQ(rig.board.status() & vocade_audio::status_input_read, vocade_audio::status_input_read);
        EXPECT_EQ(rig.irq2(), 0) << (through_program_memory ? "program" : "data") << " memory read";
        EXPECT_EQ(rig.board.in_count(), 2u);
    }
}

TEST(VocadeAudio, OutputWordReachesTheMainBoardAtTheNextSynchronisation) {
    vocade_rig rig(spinning);
    rig.board.data_bus().write(0x3400, 0xABCD, 0xFFFF);
    EXPECT_EQ(rig.board.status() & vocade_audio::status_output_read, vocade_audio::status_output_read);
    rig.run(10);
    EXPECT_EQ(rig.board.status() & vocade_audio::status_output_read, 0);
    EXPECT_EQ(rig.board.read_data(), 0xABCD);
    EXPECT_EQ(rig.board.status() & vocade_audio::status_output_read, vocade_audio::status_output_read);
    // Program memory carries the word in its top 16 bits.
    rig.board.program_bus().write(0x3001, 0x123456, 0xFFFFFF);
    rig.run(10);
    EXPECT_EQ(rig.board.read_data(), 0x1234);
    EXPECT_EQ(rig.board.out_count(), 2u);
}

TEST(VocadeAudio, RomBanksWrapAtThePageCount) {
    // Two pages; page 1 holds a boot page of its own whose first word differs.
    std::vector<uint16_t> rom = vocade_rom(spinning, 2 * vocade_audio::page_words);
    running_machine machine;
    vocade_audio board(machine);
    sound_source_list sources;
    std::copy(rom.begin(), rom.begin() + 4096, rom.begin() + 4096);
    rom[4096 + 0] = 0x12;
    rom[4096 + 1] = 0x34;
    rom[4096 + 2] = 0x56;
    board.attach(rom, sources);
    const uint32_t page0_first = board.internal_program_ram()[0];

    const struct {
        uint16_t bank;
        uint16_t page;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {0x7FF, 1}, {0xFFFF, 1}};
    for (const auto& c : cases) {
        board.data_bus().write(0x3000, c.bank, 0xFFFF);
        EXPECT_EQ(board.data_bus().read(0x2000), rom[c.page * 4096u]) << "bank " << c.bank;
        EXPECT_EQ(board.data_bus().read(0x2FFF), rom[c.page * 4096u + 0xFFF]) << "bank " << c.bank;
    }
    // Boot force (register 31 bit 9) boots the current bank's page, wrapped the same way.
    board.data_bus().write(0x3000, 3, 0xFFFF);
    board.data_bus().write(0x3FFF, 0x0200, 0xFFFF);
    EXPECT_EQ(board.internal_program_ram()[0], 0x123456u);
    EXPECT_EQ(board.control(vocade_audio::system_control), 0);
    board.data_bus().write(0x3000, 2, 0xFFFF);
    board.data_bus().write(0x3FFF, 0x0200, 0xFFFF);
    EXPECT_EQ(board.internal_program_ram()[0], page0_first);
}

TEST(VocadeAudio, SerialClockSetsTheOutputRate) {
    const struct {
        uint16_t control, divider;
        double rate;
    } cases[] = {
        {0x0000, 7, 31250.0},   // bit 14 clear: the board's clock, whatever the divider
        {0x0000, 0, 31250.0},
        {0x4000, 7, 10e6 / 256},
        {0x4000, 0, 10e6 / 32},
    };
    for (const auto& c : cases) {
        vocade_rig rig(autobuffer_program(64, 1, c.control, c.divider));
        rig.run(2000);
        EXPECT_DOUBLE_EQ(rig.board.output_rate().as_double(), c.rate) << c.control << " " << c.divider;
        EXPECT_TRUE(rig.board.output().enabled());
        // One transfer of 32 words every 32 samples.
        EXPECT_NEAR(rig.board.dacirq_count(), 0.002 * c.rate / 32, 1.5);
    }
}

TEST(VocadeAudio, StepZeroEnablesTheOutputButTransfersNothing) {
    vocade_rig rig(autobuffer_program(64, 0, 0x4000, 7));
    rig.run(5000);
    EXPECT_TRUE(rig.board.output().enabled());
    EXPECT_EQ(rig.board.dacirq_count(), 0u);
    EXPECT_EQ(rig.board.output().queued(), 0u);
}

TEST(VocadeAudio, TransfersWrapTheBufferAndQueueRunawaysAreCut) {
    vocade_rig rig(autobuffer_program(64, 1, 0x4000, 7));
    for (int i = 0; i < 64; ++i) rig.board.data_bus().write(0x100 + uint32_t(i), uint32_t(i), 0xFFFF);
    rig.run(5000);
    const uint32_t transfers = rig.board.dacirq_count();
    ASSERT_GE(transfers, 4u);
    EXPECT_EQ(rig.board.cpu().index_register(0), 0x100 + 32 * (transfers % 2)) << "wraps at the base plus L";

    // A backlog beyond 48,000 samples is cut to the newest 24,000 at the next transfer.
    std::vector<int16_t>& queue = rig.board.output().queue();
    queue.insert(queue.end(), 48'100, int16_t(7));
    rig.run(1000);
    EXPECT_LE(queue.size(), 24'000u);
    EXPECT_GE(queue.size(), 24'000u - 64);
    EXPECT_EQ(queue.back(), 31) << "the newest words stay";
}

// The timer interrupts every (period + 1) x scale cycles after a first count of
// (count + 1) x scale; the program counts them.
TEST(VocadeAudio, TimerInterruptsAtItsPeriodAndCountsDown) {
    const char* const program = R"(
            .org 0
            JUMP start;
            .org 0x18
            JUMP tick;
            .org 0x20
    start:  AX0 = 9;  DM(0x3FFB) = AX0;
            AX0 = 99; DM(0x3FFD) = AX0;
            AX0 = 49; DM(0x3FFC) = AX0;
            IMASK = 0x01;
            ENA TIMER;
    loop:   JUMP loop;
    tick:   AY0 = DM(0x10); AR = AY0 + 1; DM(0x10) = AR;
            RTI;)";
    vocade_rig rig(program);
    rig.run(10'000);
    EXPECT_TRUE(rig.board.timer_enabled());
    // 500 cycles (50 us) to the first, then 1000 (100 us) each: 100 in 10 ms.
    EXPECT_EQ(rig.dm(0x10), 100);
    const uint16_t count = rig.dm(0x3FFC);
    EXPECT_LE(count, 99);
    rig.run(10'000);
    EXPECT_EQ(rig.dm(0x10), 200);
}

TEST(VocadeAudio, ThePollingProgramsTimerVectorTurnsTheTimerInterruptOff) {
    const char* const program = R"(
            .org 0
            JUMP start;
            .org 0x18
            .var 0x0C0030, 0x804828, 0x904828, 0x0C0020, 0x0A001F
            .org 0x20
    start:  AX0 = 10; DM(0x3FFD) = AX0; DM(0x3FFC) = AX0;
            IMASK = 0x01;
            ENA TIMER;
    loop:   JUMP loop;)";
    vocade_rig rig(program);
    rig.run(1000);
    EXPECT_TRUE(rig.board.ignoring_timer());
    EXPECT_EQ(rig.board.cpu().pc() < 0x18 || rig.board.cpu().pc() > 0x1C, true) << "never interrupted";
}

}  // namespace
