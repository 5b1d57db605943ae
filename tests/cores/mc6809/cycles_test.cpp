// Cycle counts from the data sheet's tables: base counts per addressing mode, the indexed
// post-byte extras, stack transfers per byte, and the taken long branch.
#include "harness.h"

namespace {

struct cycle_case {
    const char* instruction;
    uint64_t cycles;
};

// Each instruction runs once after this setup (Z and C clear, I and F still set).
const char* const setup = R"(
        org $1000
start:  lds #$0800
        ldu #$0700
        ldx #$2000
        ldy #$2100
        andcc #$FA
)";

}  // namespace

TEST(mc6809_cycles, instruction_table) {
    const cycle_case cases[] = {
        {"nop", 2},           {"lda #1", 2},          {"lda <$10", 4},         {"lda $2000", 5},
        {"lda ,x", 4},        {"lda 5,x", 5},         {"lda 100,x", 5},        {"lda 1000,x", 8},
        {"lda a,x", 5},       {"lda b,y", 5},         {"lda d,x", 8},          {"lda ,x+", 6},
        {"lda ,x++", 7},      {"lda ,-x", 6},         {"lda ,--x", 7},         {"lda [,x]", 7},
        {"lda [,x++]", 10},   {"lda [,--x]", 10},     {"lda [100,x]", 8},      {"lda [1000,x]", 11},
        {"lda [d,x]", 11},    {"lda [$2000]", 9},     {"lda *,pcr", 5},        {"lda >*,pcr", 9},
        {"lda [*,pcr]", 8},   {"sta <$10", 4},        {"sta ,x", 4},           {"sta $2000", 5},
        {"ldd #1", 3},        {"ldd <$10", 5},        {"ldd ,x", 5},           {"ldd $2000", 6},
        {"std ,x", 5},        {"ldx #1", 3},          {"stx $2000", 6},        {"ldu ,x", 5},
        {"ldy #1", 4},        {"ldy <$10", 6},        {"ldy ,x", 6},           {"ldy $2000", 7},
        {"sty ,x", 6},        {"lds #$800", 4},       {"sts $2000", 7},        {"addd #1", 4},
        {"addd <$10", 6},     {"subd ,x", 6},         {"subd $2000", 7},       {"cmpx #1", 4},
        {"cmpx ,x", 6},       {"cmpd #1", 5},         {"cmpy <$10", 7},        {"cmpu ,x", 7},
        {"cmps $2000", 8},    {"inc <$10", 6},        {"inc ,x", 6},           {"clr 5,x", 7},
        {"neg $2000", 7},     {"incb", 2},            {"lsra", 2},             {"tst ,x", 6},
        {"jmp <$10", 3},      {"jmp ,x", 3},          {"jmp $2000", 4},        {"jsr <$10", 7},
        {"jsr ,x", 7},        {"jsr $2000", 8},       {"bsr *", 7},            {"lbsr *", 9},
        {"bra *", 3},         {"beq *", 3},           {"lbra *", 5},           {"lbeq *", 5},
        {"lbne *", 6},        {"lbrn *", 5},          {"rts", 5},              {"leax 5,x", 5},
        {"leas -2,s", 5},     {"leay [,x]", 7},       {"pshs a", 6},           {"pshs a,b,x", 9},
        {"pshs cc,a,b,dp,x,y,u,pc", 17},             {"puls a", 6},           {"pulu x,y", 9},
        {"tfr x,y", 6},       {"exg a,b", 8},         {"mul", 11},             {"sex", 2},
        {"abx", 3},           {"daa", 2},             {"andcc #$FF", 3},       {"orcc #0", 3},
        {"swi", 19},          {"swi2", 20},           {"swi3", 20},            {"cwai #$FF", 20},
        {"sync", 4},          {"rti", 6},
    };
    for (const cycle_case& c : cases) {
        SCOPED_TRACE(c.instruction);
        mc6809_harness h(std::string(setup) + "measured: " + c.instruction + "\n");
        h.run_to_label("measured");
        EXPECT_EQ(h.step(), c.cycles);
    }
}

// RTI with E set pulls the entire state: 15 cycles.
TEST(mc6809_cycles, rti_of_entire_state) {
    mc6809_harness h(R"(
        org $1000
start:  lds #$0800
        ldx #back
        pshs x
        orcc #$80
        pshs cc,a,b,dp,x,y,u
measured: rti
back:   nop
)");
    h.run_to_label("measured");
    EXPECT_EQ(h.step(), 15u);
    EXPECT_EQ(h.regs().pc, h.address_of("back"));
}

// The scheduler runs whole instructions: a budget that ends inside one is overshot and the
// overshoot counts, so the processor's own time stays exact.
TEST(mc6809_cycles, slices_end_on_instruction_boundaries_and_count_overshoot) {
    mc6809_harness h(R"(
        org $1000
start:  mul             ; 11
        mul             ; 11
        nop
)");
    h.machine.run_until(emu_time::from_cycles(12, mc6809_harness::clock));
    EXPECT_EQ(h.cpu.cycles_done(), 22u);
    EXPECT_EQ(h.regs().pc, 0x1002);
}
