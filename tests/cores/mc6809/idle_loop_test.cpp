// Idle-loop skip: a polling loop fast-forwarded to the end of each slice must leave exactly
// what running it instruction by instruction leaves (registers, cycles, memory, and the time
// of every port access after an interrupt ends the wait), and loops that act or read ports
// must not be skipped at all. Each program runs twice on the same schedule, skip on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm6809/asm6809.h"
#include "cores/mc6809/mc6809.h"
#include "emu/running_machine.h"

namespace {

constexpr uint32_t clock_hz = 2000000;

// RAM 0x0000-0x1FFF and ROM 0x8000-0xFFFF are direct pages, as on the sound board; ports at
// 0x2000-0x3FFF go through the bus, which logs every access with its emulated time. 0x3000 is
// a command latch: reading it acknowledges the IRQ; a write to 0x2800 acknowledges FIRQ and
// NMI.
class port_bus final : public mem_bus {
public:
    struct access {
        bool write;
        uint16_t address;
        uint8_t data;
        emu_time when;
        bool operator==(const access&) const = default;
    };

    uint32_t read(uint32_t address) override {
        const uint16_t a = uint16_t(address);
        const uint8_t data = a == 0x3000 ? latch : memory[a];
        if (a == 0x3000 && cpu) cpu->set_line(mc6809e_device::irq_line, line_clear);
        log.push_back({false, a, data, machine->time_now()});
        return data;
    }
    void write(uint32_t address, uint32_t data, uint32_t) override {
        const uint16_t a = uint16_t(address);
        memory[a] = uint8_t(data);
        if (a == 0x2800 && cpu) {
            cpu->set_line(mc6809e_device::firq_line, line_clear);
            cpu->set_line(mc6809e_device::nmi_line, line_clear);
        }
        log.push_back({true, a, uint8_t(data), machine->time_now()});
    }

    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    std::vector<access> log;
    uint8_t latch = 0;
    running_machine* machine = nullptr;
    mc6809e_device* cpu = nullptr;
};

// One processor on its own machine; timers raise lines at given times, as the board's latch
// timer does.
struct rig {
    rig(const std::string& source, bool skip) {
        asm6809::result program = asm6809::assemble(source);
        for (const std::string& error : program.errors) ADD_FAILURE() << error;
        program.load(bus.memory.data());
        bus.machine = &machine;
        bus.cpu = &cpu;
        cpu.set_bus(bus);
        EXPECT_TRUE(cpu.set_direct_window(0x0000, 0x2000, bus.memory.data(), bus.memory.data()));
        EXPECT_TRUE(cpu.set_direct_window(0x8000, 0x8000, bus.memory.data() + 0x8000));
        cpu.set_idle_skip(skip);
        cpu.set_machine(machine);
        machine.add_cpu(cpu);
        cpu.start();
        cpu.reset();
    }

    void schedule(int line, uint64_t at_cycle) {
        emu_timer* timer = machine.timer_alloc("test.raise" + std::to_string(at_cycle), [this](int32_t line) {
            if (line == mc6809e_device::irq_line) ++bus.latch;
            cpu.set_line(line, line_assert);
        });
        timer->arm(emu_time::from_cycles(at_cycle, clock_hz), line, time_never);
    }

    // Runs to `end_us` in steps of `step_cycles`, so slices end at many points of the loop.
    void run(uint64_t end_us, uint64_t step_cycles) {
        for (uint64_t c = step_cycles; c < end_us * 2; c += step_cycles)
            machine.run_until(emu_time::from_cycles(c, clock_hz));
        machine.run_until(emu_time::from_cycles(end_us * 2, clock_hz));
    }

    port_bus bus;
    running_machine machine;
    mc6809e_device cpu{"adpcm:cpu", clock_hz};
};

// Vectors and handlers shared by the programs: every handler counts into $0010 (IRQ, reading
// the latch into $0011), $0012 (FIRQ) or $0013 (NMI), sets the flag at $0001 and writes its
// count to the port at $2800 so the test sees when it ran.
const char* const handlers = R"(
irq:    lda $3000
        sta $0011
        inc $0010
        bra signal
firq:   inc $0012
        bra signal
nmi:    inc $0013
signal: lda #1
        sta $0001
        sta $2800
        rti
        org $FFF6
        fdb firq,irq,0,nmi,start
)";

}  // namespace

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
            rig skipped(*s.program + handlers, true);
            rig stepped(*s.program + handlers, false);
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
    rig skipped(program, true);
    rig stepped(program, false);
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
        rig skipped(program, true);
        rig stepped(program, false);
        skipped.run(2000, 100);
        stepped.run(2000, 100);
        EXPECT_EQ(skipped.cpu.skipped_instructions(), 0u);
        EXPECT_EQ(skipped.cpu.registers(), stepped.cpu.registers());
        EXPECT_EQ(skipped.bus.memory, stepped.bus.memory);
        EXPECT_EQ(skipped.bus.log, stepped.bus.log);
    }
}
