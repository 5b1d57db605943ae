// Idle loops: a polling loop over plain memory is charged a slice at a time instead of run
// trip by trip, and must end exactly as if it had run: the same registers, status, PC, cycle
// count and instruction count, and the same exit, whether an interrupt or a device writing
// the polled word ends it and however the time is cut into slices. Each run is compared with
// the same program on memory reached only through the bus, where nothing is skipped.
#include <algorithm>
#include <array>

#include "rig.h"

#include "cores/tms34010/registers.h"

namespace {

using namespace tms34010;

// `body` polls the word at `flag` from the label `wait` until it is no longer 0; a3 then
// counts, so the final state tells exactly when the loop ended. External interrupt 1 sets
// the flag.
std::string polling_program(const std::string& body) {
    return "  movi 0x100000, sp\n"
           "  movi 0x0002, a0\n  move a0, @0xC0000110, 0\n"  // INTENB: X1
           "  clr a1\n  movi 0x1234, a4\n"
           "  eint\n" +
           body +
           "  clr a3\n"
           "count: addk 1, a3\n  jruc count\n"
           "int1: movk 1, a2\n  move a2, @flag, 0\n  reti\n"
           "flag: .word 0\n";
}

struct idle_rig : tms34010_rig {
    // Direct: the low RAM is the core's plain memory, as main RAM is on the board.
    idle_rig(const std::string& source, bool direct) {
        if (direct) cpu.set_direct_window(0, uint32_t(bus.low.size()), bus.low.data(), bus.low.data());
        load(source);
        set_vector(trap_int1, label("int1"));
    }
    // Runs to `end` cycles in steps of `step`; at `event` (in clock periods, so it may fall
    // inside a cycle) interrupt 1 is raised, or a device writes the flag. Notes where each
    // step ended: the instruction, the cycle and the instruction count.
    void run(uint64_t event, bool by_interrupt, uint64_t step, uint64_t end) {
        machine.fire_once(emu_time::from_cycles(event, clock), [this, by_interrupt](int32_t) {
            if (by_interrupt) cpu.set_line(0, line_hold);
            else poke(label("flag"), 1);
        });
        for (uint64_t at = step; at < end + step; at += step) {
            machine.run_until(emu_time::from_cycles(8 * std::min(at, end), clock));
            stops.push_back({cpu.pc(), cpu.cycles_done(), cpu.instructions_done()});
        }
    }
    std::vector<std::array<uint64_t, 3>> stops;
};

void expect_same_run(idle_rig& skipped, idle_rig& bus_only) {
    EXPECT_EQ(skipped.stops, bus_only.stops);
    EXPECT_EQ(skipped.cpu.state().r, bus_only.cpu.state().r) << skipped.dump() << bus_only.dump();
    EXPECT_EQ(skipped.st(), bus_only.st());
    EXPECT_EQ(skipped.cpu.pc(), bus_only.cpu.pc());
    EXPECT_EQ(skipped.cpu.cycles_done(), bus_only.cpu.cycles_done());
    EXPECT_EQ(skipped.cpu.instructions_done(), bus_only.cpu.instructions_done());
    EXPECT_EQ(bus_only.cpu.skipped_instructions(), 0u);
}

struct polling_case {
    const char* name;
    const char* body;
};

const polling_case pure_loops[] = {
    {"read, compare, jump", "wait: move @flag, a0, 0\n  cmp a1, a0\n  jreq wait\n"},
    {"two reads and a way out",
     "wait: move @flag, a0, 0\n  move @flag, a5, 0\n  cmp a0, a5\n  jrne out\n  cmp a1, a0\n  jreq wait\nout:\n"},
    {"register changed and restored",
     "  movi flag, a6\nwait: addk 3, a4\n  move *a6(0), a0, 0\n  subk 3, a4\n  move a0, a0\n  jrz wait\n"},
    {"a long jump back", "wait: movb @flag, a0\n  cmpi 0, a0\n  jaeq wait\n"},
};

TEST(Tms34010IdleLoop, SkippedPollingEndsExactlyAsWhenRunTripByTrip) {
    struct timing {
        uint64_t event;  // clock periods
        uint64_t step;   // cycles
    };
    const timing timings[] = {{8 * 2000 + 3, 100000}, {8 * 3333 + 5, 97}, {8 * 1500 + 1, 41}};
    for (const polling_case& loop : pure_loops) {
        const std::string source = polling_program(loop.body);
        for (bool by_interrupt : {true, false}) {
            for (const timing& t : timings) {
                SCOPED_TRACE(std::string(loop.name) + (by_interrupt ? ", interrupt" : ", device write") +
                             ", step " + std::to_string(t.step));
                idle_rig skipped(source, true), bus_only(source, false);
                skipped.run(t.event, by_interrupt, t.step, 6000);
                bus_only.run(t.event, by_interrupt, t.step, 6000);
                EXPECT_GT(skipped.cpu.skipped_instructions(), 0u);
                EXPECT_GT(skipped.a(3), 0u);  // the loop was left
                expect_same_run(skipped, bus_only);
            }
        }
    }
}

// Loops that do something each trip, or whose reads might: they run instruction by instruction.
TEST(Tms34010IdleLoop, LoopsWithEffectsOrChangingRegistersAreRun) {
    const polling_case busy_loops[] = {
        {"writes memory", "wait: move a0, @0x200000, 0\n  move @flag, a0, 0\n  cmp a1, a0\n  jreq wait\n"},
        {"reads through the bus", "wait: move @0x02000000, a5, 0\n  move @flag, a0, 0\n  cmp a1, a0\n  jreq wait\n"},
        {"counts", "wait: addk 1, a4\n  move @flag, a0, 0\n  cmp a1, a0\n  jreq wait\n"},
        {"post-increments", "  movi flag, a6\nwait: move *a6+, a0, 0\n  subk 16, a6\n  cmp a1, a0\n  jreq wait\n"},
        {"jumps out and back",
         "wait: move @flag, a0, 0\n  cmp a1, a0\n  jrne out\n  jruc there\nback: jruc wait\nthere: jruc back\nout:\n"},
    };
    for (const polling_case& loop : busy_loops) {
        SCOPED_TRACE(loop.name);
        const std::string source = polling_program(loop.body);
        idle_rig direct(source, true), bus_only(source, false);
        direct.run(8 * 2500 + 3, true, 1000, 5000);
        bus_only.run(8 * 2500 + 3, true, 1000, 5000);
        EXPECT_EQ(direct.cpu.skipped_instructions(), 0u);
        EXPECT_GT(direct.a(3), 0u);
        expect_same_run(direct, bus_only);
    }
}

// Reading an I/O register goes through the bus even on the direct pages' board: a loop
// waiting for a line of VCOUNT is run and sees the line arrive.
TEST(Tms34010IdleLoop, WaitingForAVideoLineIsRun) {
    const std::string source = polling_program(
        "wait: move @0xC00001C0, a0, 0\n  cmpi 5, a0\n  jrne wait\n");
    idle_rig rig(source, true);
    rig.machine.screen().set_video_timing(4'000'000, 100, 0, 80, 50, 0, 40);
    rig.run(8 * 100000, true, 1000, 5000);
    EXPECT_EQ(rig.cpu.skipped_instructions(), 0u);
    EXPECT_GT(rig.a(3), 0u);
}

}  // namespace
