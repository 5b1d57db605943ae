// Timers A and B, their flags and the IRQ output, seen through the owner interface.
#include "ym2151_fixture.h"

using request = std::pair<int, int32_t>;

TEST_F(ym2151_test, timer_periods_follow_the_register_values) {
    // Timer A counts 64 input clocks per step of 1024 - NA; timer B 1024 per step of 256 - NB.
    struct period_case { uint8_t r10, r11, r12; int32_t a_clocks, b_clocks; };
    const period_case cases[] = {
        {0x00, 0x00, 0x00, 64 * 1024, 1024 * 256},
        {0xFF, 0x03, 0xFF, 64, 1024},
        {0xFA, 0x00, 0xC8, 64 * (1024 - 1000), 1024 * 56},
        {0x80, 0x01, 0x01, 64 * (1024 - 513), 1024 * 255},  // NA bits 1-0 come from 0x11
    };
    for (const auto& c : cases) {
        reg(0x14, 0x00);
        reg(0x10, c.r10);
        reg(0x11, c.r11);
        reg(0x12, c.r12);
        owner.timer_requests.clear();
        reg(0x14, 0x03);
        EXPECT_EQ(owner.timer_requests, (std::vector<request>{{0, c.a_clocks}, {1, c.b_clocks}}));
    }
}

TEST_F(ym2151_test, timer_a_overflow_sets_flag_and_irq_until_reset) {
    reg(0x10, 0xFF);
    reg(0x11, 0x00);  // NA = 1020: 256 clocks
    owner.timer_requests.clear();
    reg(0x14, 0x05);  // load A, IRQ enable A
    ASSERT_EQ(owner.timer_requests, (std::vector<request>{{0, 256}}));
    EXPECT_EQ(chip.read(1), 0x00);

    chip.timer_expired(0);
    EXPECT_EQ(chip.read(1), 0x01);
    EXPECT_EQ(chip.read(0), 0xFF);
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true}));
    EXPECT_EQ(owner.timer_requests.back(), (request{0, 256}));  // reloads while LOAD stays set

    chip.timer_expired(0);  // still asserted: no second change
    EXPECT_EQ(owner.irq_changes.size(), 1u);

    reg(0x14, 0x15);  // flag reset A, keep running
    EXPECT_EQ(chip.read(1), 0x00);
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true, false}));

    // Writing LOAD again while running does not restart the count.
    const size_t before = owner.timer_requests.size();
    reg(0x14, 0x05);
    EXPECT_EQ(owner.timer_requests.size(), before);

    reg(0x14, 0x04);  // LOAD off stops the timer; a late expiry is ignored
    EXPECT_EQ(owner.timer_requests.back(), (request{0, -1}));
    chip.timer_expired(0);
    EXPECT_EQ(chip.read(1), 0x00);
    EXPECT_EQ(owner.irq_changes.size(), 2u);
}

TEST_F(ym2151_test, timer_b_flag_and_irq_are_independent_of_timer_a) {
    reg(0x12, 0xF0);  // 16 × 1024 clocks
    reg(0x14, 0x0F);  // load both, IRQ enable both
    chip.timer_expired(1);
    EXPECT_EQ(chip.read(1), 0x02);
    EXPECT_EQ(owner.timer_requests.back(), (request{1, 16 * 1024}));
    chip.timer_expired(0);
    EXPECT_EQ(chip.read(1), 0x03);
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true}));

    reg(0x14, 0x1F);  // reset A only: B still holds the IRQ
    EXPECT_EQ(chip.read(1), 0x02);
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true}));
    reg(0x14, 0x2F);
    EXPECT_EQ(chip.read(1), 0x00);
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true, false}));
}

TEST_F(ym2151_test, each_irq_enable_gates_only_its_own_timer_flag) {
    // 0x14 bit 2 enables timer A's flag and IRQ, bit 3 timer B's.
    const struct { uint8_t control; uint8_t status_after_a, status_after_both; } cases[] = {
        {0x03, 0x00, 0x00}, {0x07, 0x01, 0x01}, {0x0B, 0x00, 0x02}, {0x0F, 0x01, 0x03}};
    for (const auto& c : cases) {
        chip.reset();
        owner.irq_changes.clear();
        reg(0x14, c.control);
        chip.timer_expired(0);
        EXPECT_EQ(chip.read(1), c.status_after_a) << std::hex << int(c.control);
        chip.timer_expired(1);
        EXPECT_EQ(chip.read(1), c.status_after_both) << std::hex << int(c.control);
        EXPECT_EQ(chip.irq(), c.status_after_both != 0) << std::hex << int(c.control);
        chip.timer_expired(2);  // no such timer
        EXPECT_EQ(chip.read(1), c.status_after_both);
    }
}

TEST_F(ym2151_test, new_timer_value_applies_at_the_next_reload) {
    reg(0x10, 0x00);
    reg(0x14, 0x01);
    reg(0x10, 0xFF);
    reg(0x11, 0x03);
    EXPECT_EQ(owner.timer_requests.back(), (request{0, 64 * 1024}));
    chip.timer_expired(0);
    EXPECT_EQ(owner.timer_requests.back(), (request{0, 64}));
}

TEST_F(ym2151_test, reset_stops_both_timers_and_releases_the_irq) {
    reg(0x14, 0x0F);
    chip.timer_expired(0);
    owner.timer_requests.clear();
    chip.reset();
    EXPECT_EQ(owner.timer_requests, (std::vector<request>{{0, -1}, {1, -1}}));
    EXPECT_EQ(owner.irq_changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(chip.read(1), 0x00);
}

TEST_F(ym2151_test, control_outputs_are_kept_from_register_1b) {
    const struct { uint8_t data; bool ct1, ct2; } cases[] = {
        {0x00, false, false}, {0x40, true, false}, {0x80, false, true}, {0xC3, true, true}};
    for (const auto& c : cases) {
        reg(0x1B, c.data);
        EXPECT_EQ(chip.ct1(), c.ct1) << int(c.data);
        EXPECT_EQ(chip.ct2(), c.ct2) << int(c.data);
    }
}

TEST_F(ym2151_test, the_selected_register_stays_selected_for_further_data) {
    chip.write(0, 0x12);
    chip.write(1, 0x10);
    chip.write(1, 0xF0);  // same register again
    chip.write(0, 0x14);
    chip.write(1, 0x02);
    EXPECT_EQ(owner.timer_requests.back(), (request{1, 16 * 1024}));
    // Writes to unused addresses change nothing that can be observed.
    for (int address : {0x00, 0x02, 0x09, 0x13, 0x15, 0x1A, 0x1C, 0x1F}) reg(static_cast<uint8_t>(address), 0xFF);
    EXPECT_EQ(owner.timer_requests.back(), (request{1, 16 * 1024}));
    EXPECT_EQ(chip.read(1), 0x00);
    EXPECT_FALSE(chip.ct1());
    EXPECT_EQ(peak(render(500)), 0);
}
