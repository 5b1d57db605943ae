// What the sound board relies on besides the instruction set: the boot loader, the serial
// port and timer callbacks, the bus path for memory outside the direct pages, and the
// machine state.
#include <algorithm>

#include "harness.h"

using namespace adsp2105;

namespace {

// A boot page holding `words` in the boot format (high, middle, low, spare byte), with
// byte 3 (the first word's spare byte) giving the length.
std::vector<uint8_t> boot_page(const std::vector<uint32_t>& words, uint8_t length_byte, size_t bytes = 4096) {
    std::vector<uint8_t> page(bytes, 0x5A);
    for (size_t i = 0; i < words.size() && 4 * i + 3 < bytes; ++i) {
        page[4 * i] = uint8_t(words[i] >> 16);
        page[4 * i + 1] = uint8_t(words[i] >> 8);
        page[4 * i + 2] = uint8_t(words[i]);
    }
    page[3] = length_byte;
    return page;
}

}  // namespace

// A page with byte 3 = 1 loads 16 words, which then run from reset.
TEST(adsp2105_boot, loads_a_page_and_runs_it) {
    adsp2105_rig h("");
    const asm2105::result program = asm2105::assemble(R"(
            AX0 = 0x1234; AY0 = 0x0101;
            AR = AX0 + AY0;
            DM(0x200) = AR;
    done:   JUMP done;)");
    ASSERT_TRUE(program.ok());
    std::vector<uint32_t> words(program.pm.begin(), program.pm.begin() + 16);
    for (uint32_t& w : h.pbus.memory) w = 0xABCDEF;
    EXPECT_EQ(h.cpu.boot_load(boot_page(words, 1).data(), 4096, h.pbus.memory.data(), 1024), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(h.pm(uint32_t(i)), words[i]) << i;
    EXPECT_EQ(h.pm(16), 0xABCDEFu);
    h.cpu.reset();
    h.run_cycles(10);
    EXPECT_EQ(h.dm(0x200), 0x1335);
}

// Byte 3 above 127 asks for up to 1024 words, past a 4 KiB page (1032 words) and the
// 1 Ki-word internal RAM: only what both hold is loaded.
TEST(adsp2105_boot, oversized_length_stays_inside_page_and_ram) {
    adsp2105_rig h("");
    std::vector<uint32_t> words(1100);
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(i * 0x010101) & 0xFFFFFF;
    struct limits {
        uint8_t length_byte;
        size_t page_bytes, ram_words, loaded;
    };
    for (const limits& c : {limits{255, 4096, 1024, 1024}, limits{128, 4096, 1024, 1024}, limits{200, 2048, 1024, 512},
                            limits{255, 4096, 100, 100}, limits{0, 4096, 1024, 8}}) {
        SCOPED_TRACE(string_format("byte 3 = %d, page %zu bytes, RAM %zu words", c.length_byte, c.page_bytes, c.ram_words));
        const std::vector<uint8_t> page = boot_page(words, c.length_byte, c.page_bytes);
        std::vector<uint32_t> ram(c.ram_words + 64, 0xEEEEEE);
        EXPECT_EQ(h.cpu.boot_load(page.data(), page.size(), ram.data(), c.ram_words), c.loaded);
        for (size_t i = c.loaded; i < ram.size(); ++i) ASSERT_EQ(ram[i], 0xEEEEEEu) << "written past the load at " << i;
        EXPECT_EQ(ram[1] & 0xFFFF00, words[1] & 0xFFFF00);
    }
}

// The serial port callback sees every write of a transmit register; the timer callback
// every change of MSTAT's TIMER bit, however it is made, and its fall at reset.
TEST(adsp2105_board, serial_and_timer_callbacks) {
    adsp2105_rig h(R"(
            AX0 = 0x1234; TX1 = AX0;
            TX0 = 0x0055;
            ENA TIMER;
            ENA TIMER;
            MSTAT = 0;
            MSTAT = 0x20;
    done:   JUMP done;)");
    std::vector<std::string> events;
    h.cpu.set_sport_tx_callback([&](int port, uint16_t data, uint16_t mask) {
        events.push_back(string_format("tx%d %04X %04X", port, data, mask));
    });
    h.cpu.set_timer_enable_callback([&](int state) { events.push_back(string_format("timer %d", state)); });
    h.run_to();
    h.cpu.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"tx1 1234 FFFF", "tx0 0055 FFFF", "timer 1", "timer 0", "timer 1", "timer 0"}));
}

// Without direct pages every access goes through the buses, with the same results; data
// memory bytes outside the pages (the board's registers) always do.
TEST(adsp2105_board, bus_path_without_direct_pages) {
    const char* const program = R"(
            .dm
            .org 0x100
    table:  .var 1, 2, 3, 4
            .pm
            I0 = table; M0 = 1; L0 = 4; I4 = coef; M4 = 1;
            MR = 0; MX0 = DM(I0, M0), MY0 = PM(I4, M4);
            CNTR = 8; DO mac UNTIL CE;
    mac:        MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4);
            DM(0x3FE5) = MR0;
            AX0 = DM(0x3FE6);
    done:   JUMP done;
    coef:   .var16 1, 1, 1, 1, 1, 1, 1, 1, 1)";
    adsp2105_rig direct(program);
    adsp2105_rig bus(program, false);
    direct.dm(0x3FE6) = bus.dm(0x3FE6) = 0x4321;
    direct.cpu.set_data_window(0, 0x3E00, direct.dbus.memory.data());  // the top page stays on the bus
    direct.run_to();
    bus.run_to();
    EXPECT_EQ(bus.reg(MR0), direct.reg(MR0));
    EXPECT_EQ(bus.reg(MR0), 2 * (1 + 2 + 3 + 4 + 1 + 2 + 3 + 4));
    EXPECT_EQ(bus.dm(0x3FE5), bus.reg(MR0));
    EXPECT_EQ(bus.reg(AX0), 0x4321);
    EXPECT_GT(bus.pbus.reads, 20u);
    EXPECT_EQ(direct.pbus.reads, 0u);
    EXPECT_EQ(direct.dbus.writes, 0u) << "the board's register page is still reached through the bus";
}

// Saved part-way and loaded into a fresh core (memory is the board's and copied apart),
// the run continues exactly as the original; a truncated state and a stack depth past the
// stack are refused.
TEST(adsp2105_state, save_load_and_continue) {
    const char* const program = R"(
            .org 0x00
            JUMP start;
            .org 0x18
            AR = AR + AY1; RTI;
            .org 0x20
    start:  IMASK = 0x01; ENA SEC_REG; ENA M_MODE;
            I0 = 0x100; M0 = 3; L0 = 7; I4 = 0x200; M4 = -1; L4 = 5;
            AY0 = 1; AY1 = 0x100; SE = -2;
    outer:  CNTR = 9;
            DO body UNTIL CE;
                MR = MR + MX0 * MY0 (SS), MX0 = DM(I0, M0), MY0 = PM(I4, M4);
                SR = SR OR ASHIFT MR1 (LO);
                CALL sub;
    body:       DM(I0, M0) = SR0;
            JUMP outer;
    sub:    PUSH STS; AF = AX0 + AF; POP STS; RTS;)";
    adsp2105_rig original(program);
    original.run_cycles(777);
    original.cpu.set_line(adsp2105_device::timer_line, line_assert);
    std::vector<uint8_t> saved;
    state_io saver = state_io::saver(saved);
    original.cpu.visit_state(saver);
    saver.finish();

    adsp2105_rig copy(program);
    copy.dbus.memory = original.dbus.memory;
    copy.pbus.memory = original.pbus.memory;
    state_io loader = state_io::loader(saved.data(), saved.size());
    copy.cpu.visit_state(loader);
    loader.finish();
    EXPECT_EQ(copy.cpu.cycles_done(), original.cpu.cycles_done());

    for (int round = 0; round < 3; ++round) {
        original.run_cycles(500);
        copy.run_cycles(500);
        std::vector<uint8_t> a, b;
        state_io save_a = state_io::saver(a), save_b = state_io::saver(b);
        original.cpu.visit_state(save_a);
        copy.cpu.visit_state(save_b);
        save_a.finish();
        save_b.finish();
        // The core's own section: the slice bookkeeping before it follows each rig's machine.
        const std::string tag = "adsp2105";
        const auto own_a = std::search(a.begin(), a.end(), tag.begin(), tag.end());
        const auto own_b = std::search(b.begin(), b.end(), tag.begin(), tag.end());
        ASSERT_NE(own_a, a.end());
        EXPECT_TRUE(std::equal(own_a, a.end(), own_b, b.end())) << "round " << round;
        EXPECT_EQ(original.dbus.memory, copy.dbus.memory);
        if (round == 0) original.cpu.set_line(adsp2105_device::timer_line, line_clear), copy.cpu.set_line(5, line_clear);
    }

    adsp2105_rig fresh(program);
    state_io truncated = state_io::loader(saved.data(), saved.size() - 3);
    EXPECT_THROW(fresh.cpu.visit_state(truncated), state_error);

    // Find the PC stack depth's byte by saving two states that differ only in it.
    adsp2105_rig probe(program);
    std::vector<uint8_t> zero, one;
    state_io save_zero = state_io::saver(zero);
    probe.cpu.visit_state(save_zero);
    save_zero.finish();
    probe.regs().pc_sp = 1;
    state_io save_one = state_io::saver(one);
    probe.cpu.visit_state(save_one);
    save_one.finish();
    ASSERT_EQ(zero.size(), one.size());
    size_t at = 0;
    while (at < zero.size() && zero[at] == one[at]) ++at;
    ASSERT_LT(at, zero.size());
    one[at] = 17;
    state_io hostile = state_io::loader(one.data(), one.size());
    EXPECT_THROW(fresh.cpu.visit_state(hostile), state_error);
}
