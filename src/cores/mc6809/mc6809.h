// Motorola MC6809E: the 8-bit processor of the ADPCM sound board. It reaches memory through its
// board's byte-wide mem_bus, except plain ROM and RAM the board maps as direct pages; its inputs
// are IRQ (line 0), FIRQ (line 1) and the edge-triggered NMI (line 32). One cycle is one E
// clock (1:1 with the input clock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cores/mc6809/registers.h"
#include "emu/device.h"
#include "emu/mem_bus.h"
#include "emu/state_io.h"

// Operand forms as the decoder resolves them; the disassembler formats operands by them.
enum class mc6809_mode : uint8_t {
    inherent,
    immediate8,
    immediate16,
    direct,
    extended,
    indexed,
    relative8,
    relative16,
    register_pair,    // TFR/EXG post-byte
    register_list_s,  // PSHS/PULS post-byte (the other stack register is U)
    register_list_u,  // PSHU/PULU post-byte (the other stack register is S)
    undefined,
};

struct mc6809_opcode_info {
    const char* mnemonic = nullptr;  // null: undefined opcode
    mc6809_mode mode = mc6809_mode::undefined;
    uint8_t cycles = 0;              // data sheet count, prefix included, before indexed extras
};

struct mc6809_disassembly {
    std::string text;
    int length = 1;  // bytes the instruction occupies
};

// disasm.cpp: one instruction at `pc`; `bytes` must hold at least 5 bytes from `pc`.
mc6809_disassembly mc6809_disassemble(uint16_t pc, const uint8_t* bytes);

// The execution loop's working copies of the program counter and the cycle count, held in
// host registers rather than in the device (the instruction count stays in the device: it is
// only ever incremented, and a register more for the code window is worth more). They are
// written back before anything outside the loop may look at the device (a bus access, an
// operation compiled out of line, the idle-loop watch) and read again after it.
//
// Instruction bytes come straight from the direct page the program runs in: while PC lies in
// the code_window_bytes before code_end, where no instruction can run past the page (nor PC
// wrap round the top of memory), the byte at an address is at host address code_base +
// address. Leaving that window is also when the loop looks at the interrupt inputs and the
// CWAI/SYNC wait, so whatever may change those closes it (code_end 0). Code running straight
// on only moves PC up, so after most instructions the loop compares PC with the end alone.
struct mc6809_run {
    // Every page's window has the length of the top page's, the shortest (PC must not wrap
    // there), so its end alone places it and its start takes no host register.
    static constexpr uint32_t code_window_bytes = 0xFB;
    // PC stays within 16 bits (bus fetches wrap it: advance_pc), but PC and the window's end
    // are held in 32, which the host compares and indexes with without widening them first.
    uint32_t pc;
    uint32_t code_end;
    int32_t icount;
    uintptr_t code_base;
};

// What an indexed post-byte says without further bytes, looked up by the whole byte: bits 5-6
// choose X, Y, U or S (kept as the register's byte offset in mc6809_registers); with bit 7
// clear, bits 0-4 are a signed offset.
struct mc6809_postbyte {
    uint8_t reg;
    int8_t offset;
};

class mc6809e_device;
using mc6809_handler = void (*)(mc6809e_device&, mc6809_run&);

class mc6809e_device final : public cpu_device {
public:
    static constexpr int irq_line = 0;
    static constexpr int firq_line = 1;
    static constexpr int nmi_line = 32;

    mc6809e_device(std::string tag, uint32_t clock);

    void set_bus(mem_bus& bus) { bus_ = &bus; }
    // Plain memory the core reads (and, given `writable`, writes) without the bus: `size`
    // bytes from `start`, in direct pages of 256 bytes (start and size whole pages). Only for
    // memory without side effects that nothing but this processor changes while it runs
    // (program ROM, RAM): ports stay on the bus. Calling it again for the same range moves the
    // window (a ROM bank switch); writes mark their blocks in `dirty` when it is given. The
    // memory must outlive the core. False, and nothing mapped, for a range out of pages.
    static constexpr unsigned direct_page_shift = 8;
    static constexpr unsigned direct_page_bytes = 1u << direct_page_shift;
    bool set_direct_window(uint16_t start, uint32_t size, const uint8_t* bytes, uint8_t* writable = nullptr,
                           dirty_blocks* dirty = nullptr);

    mc6809_registers& registers() { return regs_; }
    const mc6809_registers& registers() const { return regs_; }
    // True while the processor sits in CWAI or SYNC waiting for an interrupt.
    bool waiting() const { return wait_ != wait_state::none; }
    bool in_sync() const { return wait_ == wait_state::sync; }
    // Registers, interrupt inputs and the CWAI/SYNC wait.
    void visit_state(state_io& io);

    // Idle loops (idle_loop.cpp) are fast-forwarded unless this is switched off, which gives
    // the same results instruction by instruction (for tests that compare the two).
    void set_idle_skip(bool enabled) { idle_skip_ = enabled; }
    // Of the instructions executed (instructions_done()), how many were fast-forwarded
    // idle-loop iterations rather than interpreted (measurement only, not machine state).
    uint64_t skipped_instructions() const { return skipped_; }

    uint32_t min_cycles() const override { return 2; }
    uint32_t max_cycles() const override { return 20; }
    bool is_edge_triggered(int line) const override { return line == nmi_line; }
    void execute_run() override;
    void execute_set_input(int line, int state) override;

    // decode.cpp: the decoder's view of an opcode (page 0, 1 = after 0x10, 2 = after 0x11).
    static const mc6809_opcode_info& opcode_info(int page, uint8_t opcode);

protected:
    void device_reset() override;

private:
    friend struct mc6809_map_builder;  // decode.h
    using run = mc6809_run;
    using operation = void (mc6809e_device::*)(run& r, uint16_t ea);
    using operation8 = void (mc6809e_device::*)(run& r, uint8_t value);
    using operation16 = void (mc6809e_device::*)(run& r, uint16_t value);
    struct opcode_entry {
        mc6809_handler handler;
        mc6809_handler handler_direct;  // the same, its instruction known to lie in the code window
        uint32_t cycles;
    };
    struct decode_tables {
        std::array<std::array<opcode_entry, 256>, 3> ops;
        std::array<std::array<mc6809_opcode_info, 256>, 3> info;
    };
    enum class wait_state : uint8_t { none, cwai, sync };

    // ops.h: the handler of one opcode, its address form and operation compiled together.
    template <operation op, mc6809_mode mode, bool direct>
    static void handler(mc6809e_device& cpu, run& r);
    // The same for an operation on the operand's value, which the handler reads.
    template <operation8 op, mc6809_mode mode, bool direct>
    static void handler8(mc6809e_device& cpu, run& r);
    template <operation16 op, mc6809_mode mode, bool direct>
    static void handler16(mc6809e_device& cpu, run& r);
    // instructions.cpp: page 0's opcodes each compiled into the execution loop.
    template <uint8_t opcode, bool direct>
    void execute(run& r);
    template <uint8_t opcode>
    void note_opcode();
    void step_on_bus(run& r);

    // memory.h: the loop's copies written back and read again around out-of-line code.
    [[gnu::always_inline]] void leave(run& r) {
        regs_.pc = r.pc;
        down_counter_ = r.icount;
    }
    [[gnu::always_inline]] void resume(run& r) {
        r.pc = regs_.pc;
        r.icount = down_counter_;
    }
    // After a bus access: if it moved a direct window (a bank switch) or raised an interrupt
    // input, the code window closes and the next instruction looks at both again. Most
    // accesses (a port write) do neither and leave the window open.
    [[gnu::always_inline]] void resume_after_bus(run& r) {
        resume(r);
        if (pages_moved_ | attention_) r.code_end = 0;
    }
    [[gnu::always_inline]] run started() { return {regs_.pc, 0, down_counter_, 0}; }
    bool find_code(run& r);
    // memory.h: direct pages first, the bus for the rest; the bus data is the low byte.
    uint8_t read8(run& r, uint16_t address);
    void write8(run& r, uint16_t address, uint8_t data);
    uint16_t read16(run& r, uint16_t address);
    void write16(run& r, uint16_t address, uint16_t data);
    uint8_t read_bus(uint16_t address);
    template <bool direct>
    uint32_t advance_pc(run& r, uint32_t bytes);
    template <bool direct = false>
    uint8_t fetch8(run& r);
    template <bool direct = false>
    uint16_t fetch16(run& r);
    [[gnu::always_inline]] void push8(run& r, uint16_t& sp, uint8_t data) { write8(r, --sp, data); }
    [[gnu::always_inline]] void push16(run& r, uint16_t& sp, uint16_t data) {
        push8(r, sp, uint8_t(data));
        push8(r, sp, uint8_t(data >> 8));
    }
    [[gnu::always_inline]] uint8_t pull8(run& r, uint16_t& sp) { return read8(r, sp++); }
    [[gnu::always_inline]] uint16_t pull16(run& r, uint16_t& sp) {
        uint16_t high = pull8(r, sp);
        return uint16_t(high << 8 | pull8(r, sp));
    }
    template <mc6809_mode mode, bool direct>
    uint16_t effective_address(run& r);
    template <bool direct>
    uint16_t address_indexed(run& r);
    uint16_t address_indexed_long(run& r, uint8_t postbyte, uint16_t& reg);
    uint16_t& index_register(uint8_t postbyte);

    // decode.h
    static constexpr decode_tables build_tables();
    static const decode_tables decode_map;

    // instructions.cpp: the execution loop, interrupts and the instructions that are neither
    // short nor frequent.
    void dispatch(run& r, int page);  // after a prefix
    uint16_t register_value(const run& r, uint8_t code) const;
    void set_register(run& r, uint8_t code, uint16_t value);
    void push_registers(run& r, uint16_t& sp, uint16_t& other_sp, uint8_t list);
    void pull_registers(run& r, uint16_t& sp, uint16_t& other_sp, uint8_t list);
    void push_entire_state(run& r);
    void enter_interrupt(run& r, uint8_t mask_bits, uint16_t vector, int line);
    void service_interrupts(run& r);
    void update_pending();
    void log_undefined(const run& r, int page);

    // idle_loop.cpp
    void watch_loop(run& r);
    // A round of the candidate loop starts at PC: the state the next round is compared with.
    [[gnu::always_inline]] void start_round(const run& r) {
        loop_.regs = regs_;
        loop_.regs.pc = r.pc;
        loop_.nmi_armed = nmi_armed_;
        loop_.pure = true;
        loop_.down_counter = r.icount;
        loop_.executed = instructions_done_;
    }
    bool restless(uint16_t head) const { return (restless_heads_[head >> 6] >> (head & 63)) & 1; }

    // Operations, each given the effective address its table entry's address form computed,
    // or the operand read there (legend at the top of ops.h). Inline in ops.h unless marked
    // "instructions.cpp".
    void page1(run& r, uint16_t);          // instructions.cpp
    void page2(run& r, uint16_t);          // instructions.cpp
    template <int page> void undefined(run& r, uint16_t) { log_undefined(r, page); }
    void neg_m(run& r, uint16_t ea);
    void com_m(run& r, uint16_t ea);
    void lsr_m(run& r, uint16_t ea);
    void ror_m(run& r, uint16_t ea);
    void asr_m(run& r, uint16_t ea);
    void asl_m(run& r, uint16_t ea);
    void rol_m(run& r, uint16_t ea);
    void dec_m(run& r, uint16_t ea);
    void inc_m(run& r, uint16_t ea);
    void tst_m(run& r, uint16_t ea);
    void clr_m(run& r, uint16_t ea);
    template <uint8_t mc6809_registers::*acc> void neg_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void com_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void lsr_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void ror_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void asr_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void asl_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void rol_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void dec_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void inc_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void tst_acc(run& r, uint16_t);
    template <uint8_t mc6809_registers::*acc> void clr_acc(run& r, uint16_t);
    void jmp(run& r, uint16_t ea);
    void jsr(run& r, uint16_t ea);
    template <int condition> void branch(run& r, uint16_t ea);
    template <int condition> void long_branch(run& r, uint16_t ea);
    template <int condition> bool holds() const;
    void take_branch(run& r, uint16_t target);
    void nop(run&, uint16_t) {}
    void sync(run& r, uint16_t);           // instructions.cpp
    void daa(run& r, uint16_t);            // instructions.cpp
    void orcc_i(run& r, uint16_t ea);
    void andcc_i(run& r, uint16_t ea);
    void sex(run& r, uint16_t);
    void exg_r(run& r, uint16_t ea);       // instructions.cpp
    void tfr_r(run& r, uint16_t ea);       // instructions.cpp
    void leax(run& r, uint16_t ea);
    void leay(run& r, uint16_t ea);
    void leas(run& r, uint16_t ea);
    void leau(run& r, uint16_t ea);
    void pshs_l(run& r, uint16_t ea);      // instructions.cpp (the four PSH/PUL)
    void puls_l(run& r, uint16_t ea);
    void pshu_l(run& r, uint16_t ea);
    void pulu_l(run& r, uint16_t ea);
    void rts(run& r, uint16_t);
    void abx(run& r, uint16_t);
    void rti(run& r, uint16_t);            // instructions.cpp
    void cwai_i(run& r, uint16_t ea);      // instructions.cpp
    void mul(run& r, uint16_t);            // instructions.cpp
    void swi(run& r, uint16_t);            // instructions.cpp (the three SWI)
    void swi2(run& r, uint16_t);
    void swi3(run& r, uint16_t);
    void suba(run& r, uint8_t value);
    void subb(run& r, uint8_t value);
    void cmpa(run& r, uint8_t value);
    void cmpb(run& r, uint8_t value);
    void sbca(run& r, uint8_t value);
    void sbcb(run& r, uint8_t value);
    void anda(run& r, uint8_t value);
    void andb(run& r, uint8_t value);
    void bita(run& r, uint8_t value);
    void bitb(run& r, uint8_t value);
    void lda(run& r, uint8_t value);
    void ldb(run& r, uint8_t value);
    void sta(run& r, uint16_t ea);
    void stb(run& r, uint16_t ea);
    void eora(run& r, uint8_t value);
    void eorb(run& r, uint8_t value);
    void adca(run& r, uint8_t value);
    void adcb(run& r, uint8_t value);
    void ora(run& r, uint8_t value);
    void orb(run& r, uint8_t value);
    void adda(run& r, uint8_t value);
    void addb(run& r, uint8_t value);
    void subd(run& r, uint16_t value);
    void addd(run& r, uint16_t value);
    void cmpd(run& r, uint16_t value);
    void cmpx(run& r, uint16_t value);
    void cmpy(run& r, uint16_t value);
    void cmpu(run& r, uint16_t value);
    void cmps(run& r, uint16_t value);
    void ldd(run& r, uint16_t value);
    void ldx(run& r, uint16_t value);
    void ldy(run& r, uint16_t value);
    void ldu(run& r, uint16_t value);
    void lds(run& r, uint16_t value);
    void std_(run& r, uint16_t ea);
    void stx(run& r, uint16_t ea);
    void sty(run& r, uint16_t ea);
    void stu(run& r, uint16_t ea);
    void sts(run& r, uint16_t ea);

    mc6809_registers regs_;
    int32_t down_counter_ = 0;
    mem_bus* bus_ = nullptr;
    uint64_t skipped_ = 0;
    uint8_t opcode_ = 0;  // the opcode being executed (state; after a prefix, the second byte)

    // Interrupt inputs: IRQ and FIRQ are levels; NMI is latched on its rising edge, and only
    // once the program has loaded S after reset.
    bool irq_ = false;
    bool firq_ = false;
    bool nmi_level_ = false;
    bool nmi_latched_ = false;
    bool nmi_armed_ = false;
    bool attention_ = false;  // a line or a CWAI/SYNC wait needs a look at the next instruction boundary
    wait_state wait_ = wait_state::none;

    // The candidate idle loop (idle_loop.cpp): the state at the last taken backward branch,
    // whether anything since could have had an effect outside the registers, and how many
    // times in a row the loop at this head came round with other registers.
    struct loop_watch {
        mc6809_registers regs;
        bool nmi_armed = false;
        bool pure = false;
        uint8_t changes = 0;
        int32_t down_counter = 0;
        uint64_t executed = 0;
    };
    loop_watch loop_;
    bool idle_skip_ = true;
    // Heads of loops that kept changing registers (counting loops): no longer watched, until
    // the code in a window changes. Only a matter of speed; the results never depend on it.
    std::array<uint64_t, 0x10000 / 64> restless_heads_{};
    // The last head found restless: a counting loop going round. No backward branch reaches
    // 0xFFFF (it would have to start above it), so that stands for none.
    static constexpr uint16_t no_head = 0xFFFF;
    uint16_t last_restless_ = no_head;

    // Direct pages: host memory for reads and writes, and the state block mark of each
    // writable page (a page never spans two blocks).
    static constexpr size_t direct_page_count = 0x10000 >> direct_page_shift;
    static_assert(state_block_bytes % direct_page_bytes == 0);
    const uint8_t* read_pages_[direct_page_count]{};
    uint8_t* write_pages_[direct_page_count]{};
    uint8_t* write_marks_[direct_page_count]{};
    uint8_t scratch_mark_ = 0;
    bool pages_moved_ = true;  // set_direct_window was called since find_code last looked
    uint32_t kept_code_end_ = 0;  // the code window at the end of the last slice
    uintptr_t kept_code_base_ = 0;

    // execute_run's code for each opcode in the code window (its labels' addresses), and the
    // post-byte table (memory.h): copies addressed from the device pointer, where a static
    // table would take a host register of its own (position-independent code reaches it only
    // through a loaded address).
    std::array<const void*, 256> in_window_code_{};
    std::array<mc6809_postbyte, 256> postbytes_;

    std::array<bool, 3 * 256> undefined_logged_{};
    bool bad_postbyte_logged_ = false;
};
