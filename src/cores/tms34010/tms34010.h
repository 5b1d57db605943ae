// The TMS34010 graphics system processor: a 32-bit processor addressing memory in bits,
// with field moves of 1 to 32 bits at any bit address, its own video timing generator and
// display interrupt, and 32 memory-mapped I/O registers that the board forwards to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cores/tms34010/display_params.h"
#include "cores/tms34010/pixel_ops.h"
#include "cores/tms34010/registers.h"
#include "emu/device.h"
#include "emu/mem_bus.h"
#include "emu/screen.h"
#include "emu/state_io.h"

class emu_timer;
struct tms34010_ops;
struct tms34010_decode_table;
namespace tms34010 {
struct array_row_span;
struct row_colours;
}  // namespace tms34010

class tms34010_device : public cpu_device, public device_video_interface {
public:
    tms34010_device(std::string name, uint32_t clock);
    // Says how many illegal opcodes ran, if any: each was reported only the first time.
    ~tms34010_device() override;

    // --- Configuration by the board, before start (tms34010.cpp) ---
    void set_bus(mem_bus& bus) { bus_ = &bus; }
    // Plain memory the core may reach without the bus: `word_count` 16-bit words in host
    // order at bit addresses [start, start + 16 * word_count). Instruction fetches and reads
    // use `words`; writes use `writable` when it is given and go through the bus otherwise.
    // Only for memory without side effects (program ROM, work RAM): video RAM and registers
    // must stay on the bus. The memory must outlive the core. Windows are made of whole
    // direct pages (start and size multiples of 64 Ki words); false, and nothing mapped, if not.
    static constexpr uint32_t direct_page_shift = 20;  // bits: 64 Ki words a page
    static constexpr uint32_t direct_page_words = 1u << (direct_page_shift - 4);
    // Writes through a window mark their blocks in `dirty` when it is given (the board's record
    // of what changed, for per-frame state hashes and rewind).
    bool set_direct_window(uint32_t start, uint32_t word_count, const uint16_t* words, uint16_t* writable = nullptr,
                           dirty_blocks* dirty = nullptr);
    void set_halt_on_reset(bool halt) { halt_on_reset_ = halt; }
    void set_pixel_clock(uint32_t hz) { pixel_clock_ = hz; }
    void set_pixels_per_clock(int pixels) {
        pixels_per_clock_ = pixels > 0 ? pixels : 1;
        update_line_params();
    }
    void set_scanline_callback(tms34010_scanline_callback cb) { scanline_cb_ = std::move(cb); }
    void set_to_shiftreg_callback(tms34010_shift_callback cb) { to_shiftreg_cb_ = std::move(cb); }
    void set_from_shiftreg_callback(tms34010_shift_callback cb) { from_shiftreg_cb_ = std::move(cb); }

    // --- cpu_device slots (tms34010.cpp) ---
    void device_start() override;
    void device_reset() override;
    uint64_t clocks_to_cycles(uint64_t clocks) const override { return (clocks + 7) / 8; }
    uint64_t cycles_to_clocks(uint64_t cycles) const override { return cycles * 8; }
    uint32_t min_cycles() const override { return 1; }
    uint32_t max_cycles() const override { return 10000; }
    void execute_run() override;
    void execute_set_input(int line, int state) override;

    // The host interface's interrupt request (HSTCTLL INTIN); these boards have no host.
    void host_interrupt(bool asserted);

    // --- I/O registers and display (io.cpp) ---
    uint16_t io_read(int index);
    void io_write(int index, uint16_t data, uint16_t mask);
    // Called by the board's screen update for one line: renders it through the scanline
    // callback and blanks what lies outside the horizontal blanking bounds.
    void scanline_update(screen_device& screen, bitmap_t<uint16_t>& bitmap, const rectangle& clip);

    // --- State access for the board, tests and diagnostics ---
    tms34010::registers& state() { return regs_; }
    const tms34010::registers& state() const { return regs_; }
    uint32_t pc() const { return regs_.pc; }
    // Of the instructions executed (instructions_done(), skipped idle-loop trips included),
    // those of idle-loop trips charged without being run.
    uint64_t skipped_instructions() const { return skipped_; }
    // Registers, I/O registers and the shift register (an interrupted PIXBLT or FILL keeps its
    // progress in the registers, so a state saved in the middle resumes it).
    void visit_state(state_io& io);

private:
    friend struct tms34010_ops;

    // --- Memory (memory.h, inline: the handlers' hot path; other field shapes in memory.cpp) ---
    uint16_t read_word(uint32_t bit_address);
    uint32_t read_word_pair(uint32_t bit_address);
    void write_word(uint32_t bit_address, uint16_t data, uint16_t mask);
    void write_word_pair(uint32_t bit_address, uint32_t value);
    void note_direct_write(uint32_t bit_address, int words);
    const uint16_t* direct_source(uint32_t bit_address, int size) const;
    uint16_t* direct_target(uint32_t bit_address, int size) const;
    static uint32_t read_direct(const uint16_t* words, int size, uint32_t keep16, int32_t& icount);
    void write_direct(uint16_t* words, uint32_t bit_address, int size, uint32_t value, int32_t& icount);
    // Stack blocks (MMTM and MMFM's registers, a trap's PC and ST): `longs` (1-16) 32-bit words
    // from a word-aligned address, all in one direct page; null otherwise. A target is counted
    // and marked as written.
    const uint16_t* direct_block_source(uint32_t bit_address, int longs) const;
    uint16_t* direct_block_target(uint32_t bit_address, int longs);
    uint16_t fetch();
    uint32_t fetch_long();
    // Word accesses off the direct pages (memory.cpp): the bus, or a pair across two pages.
    [[gnu::noinline, gnu::cold]] uint16_t read_word_from_bus(uint32_t bit_address);
    [[gnu::noinline, gnu::cold]] uint32_t read_word_pair_apart(uint32_t bit_address);
    [[gnu::noinline, gnu::cold]] void write_word_to_bus(uint32_t bit_address, uint16_t data, uint16_t mask);
    [[gnu::noinline, gnu::cold]] void write_word_pair_apart(uint32_t bit_address, uint32_t value);
    uint32_t read_long(uint32_t bit_address);   // 32-bit field at any bit address, no cycles
    void write_long(uint32_t bit_address, uint32_t value);
    // Data fields of 1-32 bits at any bit address; charge 2 cycles per extra word touched.
    uint32_t read_field(uint32_t bit_address, int size);  // zero-extended
    void write_field(uint32_t bit_address, int size, uint32_t value);
    uint32_t read_field_any(uint32_t bit_address, int size);  // memory.cpp
    void write_field_any(uint32_t bit_address, int size, uint32_t value);
    void push(uint32_t value);
    uint32_t pop();

    // --- Status fields ---
    int field_size(int f) const;   // FS0 or FS1, 0 meaning 32
    uint32_t read_field_f(uint32_t bit_address, int f);  // extended per FE(f)

    // --- The run loop (run_loop.cpp) ---
    // The slice: runs of instructions from the direct page holding the PC (at least one each),
    // each until the cycles are spent, the PC leaves the page or an interrupt check is due,
    // and single instructions where the PC is in no direct page.
    // Called once from the constructor with `fill_forms_only`, it only fills `run_forms_`.
    void run_slice(bool fill_forms_only = false);
    // Where the run loop goes for each handler's number (a byte): its label addresses, kept
    // in the device rather than in a static table, so that dispatch reaches them from `this`
    // and the loop has one more host register for its own state.
    const void* run_forms_[256] = {};
    // The fields (0 and 1) as the run loop's inline moves take them: the size when it is 16 or
    // 32 bits outside the shift-register transfer mode, else 0 for the handler; and FE, which
    // only a 16-bit field uses there, as the bits a sign-extended one keeps (all of them, or
    // the low 16 when it is zero-extended). Kept from run to run, worked out again when ST's
    // field bits (`run_fields_from_`) or the mode have changed.
    struct move_field {
        int size;
        uint32_t keep;
    };
    move_field run_fields_[2] = {};
    int run_multiply_size_ = 32;  // FS1 (1 to 32 bits), which MPYS takes whatever the mode
    uint32_t run_fields_from_ = ~0u;  // ST's field bits they were worked out from; none yet
    // One instruction fetched through the bus, or from a PC between word boundaries.
    void step();

    // --- Interrupts and traps (tms34010.cpp) ---
    void check_interrupts();
    void take_trap(int number, bool save_context);
    // After ST changed: a check only when an interrupt could be taken now (whatever makes one
    // pending later asks for the check itself).
    void update_interrupt_check() {
        const bool maskable = (regs_.st & tms34010::st_ie) &&
                              (regs_.io[tms34010::INTPEND] & regs_.io[tms34010::INTENB] & tms34010::int_maskable);
        if (maskable || (regs_.io[tms34010::HSTCTLH] & tms34010::hstctlh_nmi)) irq_check_ = true;
    }
    void report(const std::string& text) const;

    // --- Pixel processing (graphics.cpp, pixblt.cpp) ---
    // A pixel write the window mode forbids: WV in INTPEND.
    void set_window_violation();
    tms34010::pixel_setup pixel_state() const;
    // Linear bit address of an XY address: OFFSET + Y * pitch + X * pixel size, the pitch
    // being the power of two whose LMO the program stored in CONVSP or CONVDP.
    uint32_t xy_to_linear(uint32_t xy, uint16_t conv, int pixel_shift) const;
    bool in_window(uint32_t xy) const;
    // Applies the window mode to a single pixel write at `xy`: sets V, requests WV for a
    // violation, and says whether the pixel is drawn.
    tms34010::window_verdict window_check(uint32_t xy, const tms34010::pixel_setup& px);
    uint32_t read_pixel(uint32_t bit_address, const tms34010::pixel_setup& px);
    // Writes the pixels of `source` selected by `lanes` into the word at `word_address`
    // through the pixel-processing operation, transparency and plane mask.
    void write_pixels(uint32_t word_address, uint16_t source, uint16_t lanes, const tms34010::pixel_setup& px);
    uint16_t read_bits16(uint32_t bit_address);  // 16 bits at any bit address, no cycles
    // PIXBLT and FILL, all eight forms; the form is in opcode bits 5-7 (0x0F00-0x0FE0).
    void pixel_array(uint16_t op);
    void row_transfer(const uint32_t* src, uint32_t dst);  // an array row in SRT mode
    template <int source_kind>
    void array_row(const tms34010::pixel_setup& px, uint32_t dst, uint32_t src, uint32_t width, bool right_to_left);
    // The same row all at once where its memory allows (pixblt_block.cpp); false, with nothing
    // done, where it does not.
    template <int source_kind>
    bool array_row_block(const tms34010::pixel_setup& px, const tms34010::array_row_span& row,
                         const tms34010::row_colours& colours);
    // Whether `count` words from `address` on may be moved a row at a time: all in one direct
    // page (`page` then points at the first) or memory the bus moves (`page` null).
    bool row_movable(uint32_t address, uint32_t count, const uint16_t*& page) const;

    // --- Idle loops (idle_loop.cpp) ---
    // A taken jump at `branch` back to `target` (at or before it), with the PC already moved.
    void backward_jump(uint32_t branch, uint32_t target);
    // Instructions in one trip of the loop from `head` to the jump at `branch` when all of
    // them only read memory and registers and write registers (those in `written`); 0 if not.
    int pure_loop_length(uint32_t head, uint32_t branch, uint32_t& written) const;
    // A taken forward jump leaves any loop being watched.
    void note_forward_jump() { ++effects_; }
    // A taken jump: a backward one may close an idle loop, a forward one leaves it. The loop
    // being watched, once found busy, is passed over here without a call on every trip. True
    // when backward_jump must look at the jump.
    bool note_jump(uint32_t branch, uint32_t target) {
        if (target > branch) {
            note_forward_jump();
            return false;
        }
        return idle_.length != 0 || branch != idle_.branch || target != idle_.head;
    }
    void jump_to(uint32_t branch, uint32_t target) {
        regs_.pc = target;
        if (note_jump(branch, target)) backward_jump(branch, target);
    }

    // --- Display timing (io.cpp) ---
    void update_frame_timing();
    void scanline_timer(int32_t line);
    void arm_scanline_timer(int32_t line);
    void set_display_interrupt();
    // What the scanline renderer is told that only the registers decide (the blanking bounds,
    // whether video is on), worked out when they change rather than on every line.
    void update_line_params();
    void set_line_fields(tms34010_display_params& params, int32_t line) const;
    tms34010_display_params line_params_;

    tms34010::registers regs_;
    int32_t icount_ = 0;
    // The shared decode table, built by the first processor made rather than in a slice.
    const tms34010_decode_table* decode_;
    uint64_t skipped_ = 0;
    // Counts everything an instruction does beyond its registers: memory writes, bus reads,
    // traps, forward jumps, changes from outside (a new slice, input lines, a loaded state).
    // A loop trip that leaves it alone touched nothing but registers and plain memory.
    uint64_t effects_ = 0;
    // The loop being watched for idling: its closing jump and what its last trip left.
    struct idle_watch {
        uint32_t branch = 0, head = 0;
        uint64_t effects = 0, executed = 0;  // at the last trip's end
        int32_t icount = 0;
        int length = 0;        // instructions a trip; 0 when the loop is not pure
        uint32_t written = 0;  // registers the loop writes
        std::array<uint32_t, 32> r{};
        uint32_t st = 0;
    } idle_;
    bool irq_check_ = true;
    bool shiftreg_mode_ = false;  // DPYCTL SRT: data cycles become shift-register transfers
    // Sets it; the run loop's move fields, which depend on it, are worked out again.
    void set_shiftreg_mode(bool on) {
        shiftreg_mode_ = on;
        run_fields_from_ = ~0u;
    }
    bool interlace_reported_ = false;
    // A program of garbage runs millions of illegal opcodes a second: each value is reported
    // once, the total when the processor goes.
    std::vector<bool> illegal_reported_ = std::vector<bool>(65536, false);
    uint64_t illegal_count_ = 0;
    uint32_t illegal_kinds_ = 0;

    mem_bus* bus_ = nullptr;
    // The direct pages: the first word of each page, or null where the bus answers.
    static constexpr size_t direct_page_count = size_t(1) << (32 - direct_page_shift);
    const uint16_t* read_pages_[direct_page_count]{};
    uint16_t* write_pages_[direct_page_count]{};
    // Each writable page's first dirty mark (one byte per block of the page); pages without a
    // record share a scratch array, so the write path needs no test.
    uint8_t* write_marks_[direct_page_count]{};
    static constexpr size_t blocks_per_page = direct_page_words * 2 / state_block_bytes;
    uint8_t scratch_marks_[blocks_per_page]{};
    bool halt_on_reset_ = false;
    uint32_t pixel_clock_ = 0;
    int pixels_per_clock_ = 1;
    tms34010_scanline_callback scanline_cb_;
    tms34010_shift_callback to_shiftreg_cb_;
    tms34010_shift_callback from_shiftreg_cb_;
    emu_timer* scanline_timer_ = nullptr;
    uint16_t shiftreg_[1024]{};  // one video-RAM row of 16-bit cells
};

// The board's processor member: the core under the program's own class name.
class tms34010_cpu final : public tms34010_device {
public:
    using tms34010_device::tms34010_device;
};
