// Idle-loop skip: a polling loop fast-forwarded to the end of each slice must leave exactly
// what running it instruction by instruction leaves (registers, cycles, memory, and the time
// of every port access after an interrupt ends the wait), and loops that act or read ports
// must not be skipped at all. Each program runs twice on the same schedule, skip on and off.
#include <string>
#include <vector>

#include "port_rig.h"

TEST(mc6809_idle_loop, skipped_polling_ends_exactly_as_stepped) {
    // Loops of two and three instructions (7 and 11 cycles a round), DP-relative and extended.
    const std::string two = R"(
        org $8000
start:  lds #$1F00
        andcc #$AF
again:  clr $0001
wait:   lda <$01
        beq wait
        sta $2801
        bra again
)";
    const std::string three = R"(
        org $8000
start:  lds #$1F00
        ldx #$0000
        andcc #$AF
again:  clr $0001
wait:   ldb #$01
        lda 1,x
        beq wait
        sta $2801
        bra again
)";
    struct event {
        int line;
        uint64_t at_cycle;
    };
    struct scenario {
        const char* name;
        const std::string* program;
        std::vector<event> events;
    };
    const std::vector<scenario> scenarios = {
        {"irq ends the wait", &two, {{mc6809e_device::irq_line, 3001}}},
        {"firq ends the wait", &two, {{mc6809e_device::firq_line, 2713}}},
        {"nmi ends the wait", &three, {{mc6809e_device::nmi_line, 1999}}},
        {"two commands", &three, {{mc6809e_device::irq_line, 1500}, {mc6809e_device::irq_line, 4403}}},
    };
    for (const scenario& s : scenarios) {
        for (uint64_t step : {100u, 37u, 251u}) {
            SCOPED_TRACE(std::string(s.name) + ", steps of " + std::to_string(step) + " cycles");
            rig skipped(*s.program + handlers, {.skip = true});
            rig stepped(*s.program + handlers, {.skip = false});
            for (rig* r : {&skipped, &stepped}) {
                for (const event& e : s.events) r->schedule(e.line, e.at_cycle);
                r->run(3000, step);
            }
            EXPECT_GT(skipped.cpu.skipped_instructions(), 0u) << "nothing was skipped";
            EXPECT_EQ(stepped.cpu.skipped_instructions(), 0u);
            EXPECT_EQ(skipped.cpu.registers(), stepped.cpu.registers());
            EXPECT_EQ(skipped.cpu.cycles_done(), stepped.cpu.cycles_done());
            EXPECT_EQ(skipped.cpu.instructions_done(), stepped.cpu.instructions_done());
            EXPECT_EQ(skipped.bus.memory, stepped.bus.memory);
            EXPECT_EQ(skipped.bus.log, stepped.bus.log) << "port accesses at other times";
            EXPECT_FALSE(skipped.bus.log.empty());
        }
    }
}

TEST(mc6809_idle_loop, a_masked_interrupt_leaves_the_wait_skipped_and_exact) {
    const std::string program = std::string(R"(
        org $8000
start:  lds #$1F00
wait:   lda <$01
        beq wait
        sta $2801
done:   bra done
)") + handlers;
    rig skipped(program, {.skip = true});
    rig stepped(program, {.skip = false});
    for (rig* r : {&skipped, &stepped}) {
        r->schedule(mc6809e_device::irq_line, 1001);  // I is set since reset
        r->run(3000, 61);
    }
    EXPECT_GT(skipped.cpu.skipped_instructions(), 0u);
    EXPECT_EQ(skipped.cpu.registers(), stepped.cpu.registers());
    EXPECT_EQ(skipped.cpu.cycles_done(), stepped.cpu.cycles_done());
    EXPECT_TRUE(skipped.bus.log.empty());
}

// Loops that are not idle: one acts (a RAM write, even of the same value), one polls a port
// (a read may act, and a port may change without the processor), one counts while it polls.
TEST(mc6809_idle_loop, loops_with_effects_or_port_reads_are_not_skipped) {
    struct loop_case {
        const char* name;
        const char* body;
    };
    const loop_case cases[] = {
        {"counts in RAM", "wait: inc $0020\n lda <$01\n beq wait\n"},
        {"stores an unchanged value", "wait: lda <$01\n sta $0021\n beq wait\n"},
        {"polls a port", "wait: lda $2000\n beq wait\n"},
        {"counts in a register", "wait: leay 1,y\n lda <$01\n beq wait\n"},
    };
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = std::string("        org $8000\nstart: lds #$1F00\n ldy #0\n") + c.body +
                                    "done: bra done\n" + handlers;
        rig skipped(program, {.skip = true});
        rig stepped(program, {.skip = false});
        skipped.run(2000, 100);
        stepped.run(2000, 100);
        EXPECT_EQ(skipped.cpu.skipped_instructions(), 0u);
        EXPECT_EQ(skipped.cpu.registers(), stepped.cpu.registers());
        EXPECT_EQ(skipped.bus.memory, stepped.bus.memory);
        EXPECT_EQ(skipped.bus.log, stepped.bus.log);
    }
}
