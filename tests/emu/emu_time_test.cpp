// Exact time arithmetic: sums, differences, saturation to never and clock conversions.
#include <gtest/gtest.h>

#include "emu/emu_time.h"

namespace {

// Half a second and a quarter second in attoseconds, with a second being 10^18 attoseconds as the
// cycle cases below use.
constexpr int64_t half = 500'000'000'000'000'000;
constexpr int64_t quarter = 250'000'000'000'000'000;
// The largest attoseconds field that does not make a whole second.
constexpr int64_t max_as = 999'999'999'999'999'999;

::testing::AssertionResult same(const emu_time& got, const emu_time& want) {
    // On failure both seconds and attoseconds are printed, since a single attosecond off would
    // otherwise be hard to see.
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.seconds << " s + " << got.attoseconds << " as, want "
                                         << want.seconds << " s + " << want.attoseconds << " as";
}

// One table row shared by the addition and subtraction tests; what labels the row in failure
// output.
struct binary_case {
    const char* what;
    emu_time a, b, want;
};

TEST(EmuTime, AdditionCarriesAndSaturates) {
    // 0.5 s + 0.75 s gives 1.25 s, kept as one second plus a quarter; any sum reaching 10^9
    // seconds becomes time_never.
    const binary_case cases[] = {
        {"0.5 s + 0.75 s carries", {0, half}, {0, 3 * quarter}, {1, quarter}},
        {"exactly one second carries", {0, half}, {0, half}, {1, 0}},
        {"largest attoseconds stay", {0, max_as}, {0, 0}, {0, max_as}},
        {"last valid second", {999'999'999, 0}, {0, 600'000'000'000'000'000}, {999'999'999, 600'000'000'000'000'000}},
        {"carry past the last second", {999'999'999, 600'000'000'000'000'000}, {0, 600'000'000'000'000'000}, time_never},
        {"never on the left", time_never, {0, 1}, time_never},
        {"never on the right", {5, 0}, time_never, time_never},
        {"any seconds past never count as never", {2'000'000'000, 0}, {0, 0}, time_never},
    };
    for (const auto& c : cases) EXPECT_TRUE(same(c.a + c.b, c.want)) << c.what;
}

TEST(EmuTime, SubtractionBorrowsAndHandlesNever) {
    // {2, quarter} minus {0, half} borrows one second, giving 1 s and 0.75 s; subtracting
    // time_never clamps to time_zero.
    const binary_case cases[] = {
        {"borrow a second", {2, quarter}, {0, half}, {1, 3 * quarter}},
        {"no borrow", {2, half}, {1, quarter}, {1, quarter}},
        {"equal gives zero", {3, 7}, {3, 7}, time_zero},
        {"never minus anything", time_never, {4, 0}, time_never},
        {"anything minus never", {4, 0}, time_never, time_zero},
    };
    for (const auto& c : cases) EXPECT_TRUE(same(c.a - c.b, c.want)) << c.what;
}

TEST(EmuTime, OrderingComparesSecondsFirst) {
    // A full second of attoseconds still sorts below one whole second, so seconds decide first.
    EXPECT_LT((emu_time{0, max_as}), (emu_time{1, 0}));
    EXPECT_LT((emu_time{1, 5}), (emu_time{1, 6}));
    EXPECT_LT((emu_time{999'999'999, max_as}), time_never);
    EXPECT_TRUE((emu_time{1'500'000'000, 0}).is_never());
    EXPECT_FALSE((emu_time{999'999'999, max_as}).is_never());
}

TEST(EmuTime, ShortSpansInAttoseconds) {
    // Seconds times 10^18 plus attoseconds; time_never reads as 9 * 10^18, the same as nine whole
    // seconds.
    EXPECT_EQ((emu_time{8, 5}).as_attoseconds(), 8'000'000'000'000'000'005);
    EXPECT_EQ((emu_time{9, 0}).as_attoseconds(), 9'000'000'000'000'000'000);
    EXPECT_EQ(time_never.as_attoseconds(), 9'000'000'000'000'000'000);
    EXPECT_EQ((emu_time{0, 18'279'250'000'000'000}).as_attoseconds(), 18'279'250'000'000'000);
}

TEST(EmuTime, CyclesToTimeDividesTheSecondFirst) {
    struct conversion_case {
        uint64_t cycles;
        uint32_t clock;
        emu_time want;
    };
    // Whole seconds come from cycles / clock and only the leftover cycles are multiplied by the
    // rounded period. For example, 7 cycles at 3 Hz give 2 s plus 1 * 333333333333333333 as, and
    // 146234 cycles at 8 MHz give the board frame time.
    const conversion_case cases[] = {
        // 10^18 / 3 = 333333333333333333 per cycle: the remainder of the division is lost.
        {1, 3, {0, 333'333'333'333'333'333}},
        {2, 3, {0, 666'666'666'666'666'666}},
        {3, 3, {1, 0}},
        {7, 3, {2, 333'333'333'333'333'333}},
        {6250 * 8, 50'000'000, {0, 1'000'000'000'000'000}},
        {146234, 8'000'000, {0, 18'279'250'000'000'000}},
        {0, 8'000'000, time_zero},
        {1, 0, time_never},  // no clock: never
        {uint64_t(2'000'000'000) * 10, 10, time_never},  // past 10^9 seconds
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(emu_time::from_cycles(c.cycles, c.clock), c.want)) << c.cycles << " cycles at " << c.clock;
}

TEST(EmuTime, TimeToCyclesAtNanosecondPrecision) {
    struct conversion_case {
        emu_time time;
        uint32_t clock;
        uint64_t want;
    };
    // Attoseconds are cut to whole nanoseconds before multiplying by the clock. For example, 1 s +
    // 999999999 ns at 3579545 Hz is 3579545 + 3579544.99..., which rounds down to 3579544 extra
    // cycles. 2 s at 4 GHz needs a 64-bit result.
    const conversion_case cases[] = {
        {{0, 1'000'000'000'000'000}, 50'000'000, 50'000},       // 1 ms at 50 MHz
        {{2, 0}, 4'000'000'000u, 8'000'000'000},                 // whole seconds at a 32-bit clock
        {{0, 999'999'999}, 1'000'000'000, 0},                    // under a nanosecond: nothing
        {{0, 1'999'999'999}, 1'000'000'000, 1},                  // the attoseconds below 1 ns are dropped
        {{0, 333'333'333'333'333'333}, 3, 0},                    // 0.333333333 s * 3 rounds down
        {{1, max_as}, 3'579'545, 3'579'545 + 3'579'544},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.time.to_cycles(c.clock), c.want) << c.time.seconds << " s + " << c.time.attoseconds << " as";
}

}  // namespace
