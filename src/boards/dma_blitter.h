// The DMA blitter both boards draw with, together with the memory it draws from and into.
//
// The main processor fills a register file describing a rectangle of packed pixels in the
// graphics ROM, a destination in video RAM, a pixel operation and optional scaling, flipping,
// clipping and run-length skipping. Setting the start bit draws the whole image at once; the
// completion interrupt follows after 41 ns per pixel, which is what the games pace against.
//
// The object also owns video RAM (its bank-select access modes, the TMS34010 shift-register
// transfers and the scanline read-out) and the graphics ROM image (with the main processor's
// direct reads of it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "boards/dma_blitter_state.h"
#include "cores/tms34010/display_params.h"
#include "emu/emu_time.h"
#include "emu/screen.h"
#include "emu/state_io.h"

class running_machine;
class emu_timer;

// How a board wires the blitter to its graphics ROM. The two boards' forms differ only in these
// numbers, so the blitter's code is one path for both.
struct blitter_rom_form {
    // Where ROM byte 0 sits in the processor's map as source registers give it: board A's ROM is
    // at 0x02000000 there (lower sources are ROM offsets as they stand); 0: sources are offsets.
    uint32_t source_origin;
    // The video control bit that makes the processor see video RAM's colour bytes.
    uint16_t bank_select_bit;
    // The video control bits (two, from this one up) that start the processor's ROM window in
    // steps of 8 MiB; 0: the window starts at byte 0.
    uint8_t window_bank_shift;
    // The window is made of two halves of this many words, each from its own bank base; 0: one
    // window as long as the ROM.
    uint32_t window_half_words;
};

// Board A: a 12 MiB ROM behind the processor's 0x02000000 window.
constexpr blitter_rom_form small_rom_form{0x02000000, 0x0020, 0, 0x200000};
// Board B: 32 MiB, whose window the video control word's bits 8-9 move.
constexpr blitter_rom_form large_rom_form{0, 0x0800, 8, 0};

class dma_blitter {
public:
    // Register indices; the main processor reaches them through 16 slots (see register_write).
    enum reg : uint8_t {
        SKIPS = 0,
        CONTROL = 1,
        SOURCE_LO = 2,
        SOURCE_HI = 3,
        DEST_X = 4,
        DEST_Y = 5,
        WIDTH = 6,
        HEIGHT = 7,
        PALETTE = 8,
        COLOUR = 9,
        SCALE_X = 10,
        SCALE_Y = 11,
        CLIP_TOP = 12,
        CLIP_BOTTOM = 13,
        SPARE = 14,
        CONFIG = 15,
        CLIP_LEFT = 16,
        CLIP_RIGHT = 17,
        register_count = 18,
    };

    static constexpr uint32_t vram_cells = 0x80000;
    // Delay before the completion interrupt, per pixel drawn (or skipped over).
    static constexpr uint64_t nanoseconds_per_pixel = 41;

    dma_blitter();
    ~dma_blitter();
    dma_blitter(const dma_blitter&) = delete;
    dma_blitter& operator=(const dma_blitter&) = delete;

    // The board's ROM form; set before build.
    void set_rom_form(const blitter_rom_form& form) { form_ = form; }

    // Takes over the graphics ROM as it is (bytes past its end read as zero wherever a source
    // address or the processor's window reaches them), clears video RAM and creates the
    // completion timer on the board's machine.
    void build(running_machine& machine, std::vector<uint8_t> graphics_rom);

    // Called with 0 on every CONTROL write and with 1 when a transfer completes; the boards
    // wire it to the main processor's external interrupt 1.
    std::function<void(int)> interrupt_hook;

    // Slot = bit address bits 4-7. Writes merge under the byte-lane mask; a write reaching
    // CONTROL may start a transfer.
    void register_write(uint32_t slot, uint16_t data, uint16_t mask);
    uint16_t register_read(uint32_t slot) const;

    // The board's video control register: board A's form on a small-ROM board, board B's on a
    // large-ROM board.
    void video_control_write(uint16_t data, uint16_t mask);
    uint16_t video_control() const { return video_control_; }

    // The main processor's video RAM window, word = bit address >> 4.
    void vram_write(uint32_t word, uint16_t data, uint16_t mask);
    uint16_t vram_read(uint32_t word) const;
    // `count` words from `word` on, within the window (word + count <= 0x40000), for the
    // processor's row moves: word i as vram_read(word + i), or as vram_write(word + i, data[i],
    // masks[i]) for masks other than 0.
    void vram_read_words(uint32_t word, uint32_t count, uint16_t* out) const;
    void vram_write_words(uint32_t word, uint32_t count, const uint16_t* data, const uint16_t* masks);

    // The main processor's graphics ROM window, word = (bit address - 0x02000000) >> 4.
    uint16_t rom_read(uint32_t word) const;

    // TMS34010 callbacks: shift-register transfers of one 1024-cell row and the scanline
    // read-out of 15-bit colour numbers.
    void to_shift_register(uint32_t bit_address, uint16_t* shift_register) const;
    void from_shift_register(uint32_t bit_address, const uint16_t* shift_register);
    void scanline_update(screen_device& screen, bitmap_t<uint16_t>& bitmap, int32_t line,
                         const tms34010_display_params& params) const;

    uint64_t start_count() const { return start_count_; }
    uint16_t register_value(uint32_t index) const { return registers_[index]; }
    const blitter_transfer& transfer() const { return transfer_; }
    uint16_t* vram() { return vram_.data(); }
    const uint16_t* vram() const { return vram_.data(); }
    uint32_t rom_bank_base(int bank) const { return rom_bank_base_[bank & 1]; }
    bool video_bank_select() const { return video_bank_select_; }
    // Which blocks of video RAM were written: every write path marks what it touched.
    dirty_blocks& vram_dirty() { return vram_dirty_; }

    // Registers, the transfer in flight, video control and video RAM (the ROM is not state).
    void visit_state(state_io& io);

private:
    void start();
    // Returns false when the source address is out of range and nothing may be drawn.
    bool decode_transfer();
    // Marks the rows the transfer just drawn may have written (each reaches into the next).
    void mark_drawn_rows();
    emu_time completion_delay() const;
    void complete(int32_t);
    void raise_interrupt(int state) {
        if (interrupt_hook) interrupt_hook(state);
    }

    blitter_rom_form form_ = small_rom_form;
    emu_timer* completion_timer_ = nullptr;
    uint64_t start_count_ = 0;
    std::vector<uint8_t> rom_;  // the image and one zero byte after it
    size_t rom_size_ = 0;
    std::vector<uint16_t> vram_;
    dirty_blocks vram_dirty_;
    uint16_t video_control_ = 0;
    std::array<uint32_t, 2> rom_bank_base_{0, 0x400000};
    bool video_bank_select_ = false;
    std::array<uint16_t, register_count> registers_{};
    blitter_transfer transfer_;
};
