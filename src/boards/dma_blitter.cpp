// The blitter's register file, start sequence and completion interrupt, and the main
// processor's and the display's access to video RAM and the graphics ROM.
#include "boards/dma_blitter.h"

#include <algorithm>
#include <cstring>

#include "emu/running_machine.h"

namespace {

// CONTROL bits.
constexpr uint16_t control_flip_y = 0x0020;
constexpr uint16_t control_split_skips = 0x0040;
constexpr uint16_t control_skip_coded = 0x0080;
constexpr uint16_t control_start = 0x8000;

// Which register each of the 16 write slots reaches, by CONFIG bit 5. With the bit clear the
// clip-window slots 12 and 13 reach the left and right clip instead of the top and bottom.
constexpr std::array<uint8_t, 16> layout_horizontal_clip{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 14, 15};
constexpr std::array<uint8_t, 16> layout_direct{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr uint16_t config_direct_layout = 0x0020;

constexpr uint16_t merge(uint16_t old, uint16_t data, uint16_t mask) {
    return uint16_t((data & mask) | (old & ~mask));
}

constexpr int32_t scale_step(uint16_t value) { return value ? value : 0x100; }

}  // namespace

dma_blitter::dma_blitter() = default;
dma_blitter::~dma_blitter() = default;

void dma_blitter::build(running_machine& machine, std::vector<uint8_t> graphics_rom) {
    rom_ = std::move(graphics_rom);
    rom_size_ = rom_.size();
    // The byte the draw routines may read past the image; reserved first so the image is not
    // held twice while it grows.
    rom_.reserve(rom_size_ + 1);
    rom_.push_back(0);
    vram_.assign(vram_cells, 0);
    vram_dirty_.resize(vram_cells * sizeof(uint16_t));
    completion_timer_ = machine.timer_alloc("blitter.completion", [this](int32_t param) { complete(param); });
}

// ---- registers and the start sequence --------------------------------------------------

void dma_blitter::register_write(uint32_t slot, uint16_t data, uint16_t mask) {
    const auto& layout = (registers_[CONFIG] & config_direct_layout) ? layout_direct : layout_horizontal_clip;
    const uint8_t index = layout[slot & 0xF];
    registers_[index] = merge(registers_[index], data, mask);
    if (index == CONTROL) start();
}

uint16_t dma_blitter::register_read(uint32_t slot) const {
    // Reads bypass the layout; slot 0 answers CONTROL so the busy bit can be polled there.
    slot &= 0xF;
    return registers_[slot == 0 ? uint32_t(CONTROL) : slot];
}

void dma_blitter::start() {
    // Every CONTROL write acknowledges the previous completion.
    raise_interrupt(0);
    if (!(registers_[CONTROL] & control_start)) return;
    ++start_count_;

    if (!decode_transfer()) {
        completion_timer_->arm(time_zero, 0, time_never);
        return;
    }
    const uint16_t control = registers_[CONTROL];
    const uint32_t entry = (control & 0x1F) * 8u + ((control >> 12) & 7u);
    blitter_draw_routines(transfer_.scaled(), control & control_skip_coded)[entry](transfer_, rom_.data(), rom_size_,
                                                                                   vram_.data());
    mark_drawn_rows();
    completion_timer_->arm(completion_delay(), 0, time_never);
}

void dma_blitter::mark_drawn_rows() {
    const blitter_transfer& t = transfer_;
    constexpr int32_t rows_in_vram = 512, cells_per_row = 512;
    int64_t rows = t.height;
    if (t.scaled()) rows = (int64_t(t.height) * 256 + t.step_y - 1) / std::max<int32_t>(t.step_y, 1);
    rows = std::min<int64_t>(rows, rows_in_vram);
    if (rows <= 0) return;
    constexpr size_t row_bytes = cells_per_row * sizeof(uint16_t);
    // The rows drawn run from DEST_Y down or up, wrapping at the edge of video RAM: at most two
    // ranges. x runs on to 1023, past the 512 cells of a row, so each clipped range is marked
    // with the row after it.
    const auto mark = [&](int32_t first, int32_t last) {
        first = std::max(first, t.clip_top);
        last = std::min(last, t.clip_bottom);
        if (first <= last) vram_dirty_.mark_bytes(size_t(first) * row_bytes, size_t(last - first + 2) * row_bytes);
    };
    const int32_t count = int32_t(rows);
    if (!t.flip_y) {
        const int32_t end = t.y + count - 1;  // the last row before wrapping
        mark(t.y, std::min(end, rows_in_vram - 1));
        if (end >= rows_in_vram) mark(0, end - rows_in_vram);
    } else {
        const int32_t end = t.y - count + 1;
        mark(std::max(end, 0), t.y);
        if (end < 0) mark(end + rows_in_vram, rows_in_vram - 1);
    }
}

bool dma_blitter::decode_transfer() {
    const auto& r = registers_;
    const uint16_t control = r[CONTROL];
    blitter_transfer& t = transfer_;

    t.x = r[DEST_X] & 0x3FF;
    t.y = r[DEST_Y] & 0x1FF;
    t.width = r[WIDTH] & 0x3FF;
    t.height = r[HEIGHT] & 0x3FF;
    t.palette = r[PALETTE] & 0x7F00;
    t.colour = r[COLOUR] & 0x00FF;
    t.flip_y = control & control_flip_y;
    t.pre_shift = uint8_t((control >> 8) & 3);
    t.post_shift = uint8_t((control >> 10) & 3);
    t.clip_top = r[CLIP_TOP] & 0x1FF;
    t.clip_bottom = r[CLIP_BOTTOM] & 0x1FF;
    t.clip_left = r[CLIP_LEFT] & 0x3FF;
    t.clip_right = r[CLIP_RIGHT] & 0x3FF;
    if (control & control_split_skips) {
        t.start_skip = r[SKIPS] & 0xFF;
        t.end_skip = r[SKIPS] >> 8;
    } else {
        t.start_skip = 0;
        t.end_skip = r[SKIPS];
    }
    t.step_x = scale_step(r[SCALE_X]);
    t.step_y = scale_step(r[SCALE_Y]);

    // Operation 12 paints every cell with the colour and never fetches, so it takes no address.
    if ((control & 0xF) == 12) {
        t.source = 0;
        return true;
    }
    uint32_t source = uint32_t(r[SOURCE_HI]) << 16 | r[SOURCE_LO];
    if (form_.source_origin) {
        // A source below the ROM's place in the processor's map is a ROM offset as it stands.
        if (source < form_.source_origin) {
            t.source = source;
            return true;
        }
        source -= form_.source_origin;
    }
    if (source > 0xF7FFFFFF) {
        t.source = source + 0x08000000;  // wraps in 32 bits
        return true;
    }
    if (source > 0x0FFFFFFF) return false;
    t.source = source;
    return true;
}

emu_time dma_blitter::completion_delay() const {
    const blitter_transfer& t = transfer_;
    uint64_t pixels;
    if (t.scaled())
        pixels = uint64_t((t.width * 256) / t.step_x) * uint64_t((t.height * 256) / t.step_y);
    else
        pixels = uint64_t(t.width) * uint64_t(t.height);
    // Formed in nanoseconds: the largest scaled transfer takes about 2800 s, beyond what
    // attoseconds in 64 bits can hold.
    const uint64_t ns = pixels * nanoseconds_per_pixel;
    return emu_time{int32_t(ns / 1'000'000'000), int64_t(ns % 1'000'000'000) * 1'000'000'000};
}

void dma_blitter::complete(int32_t) {
    registers_[CONTROL] &= uint16_t(~control_start);
    raise_interrupt(1);
}

// ---- video control, video RAM and graphics ROM windows ---------------------------------

void dma_blitter::video_control_write(uint16_t data, uint16_t mask) {
    video_control_ = merge(video_control_, data, mask);
    // Board A's bit 7 would select the upper 8 MB of a large ROM, which that board never has.
    rom_bank_base_[0] = form_.window_bank_shift ? ((video_control_ >> form_.window_bank_shift) & 3) * 0x800000u : 0;
    video_bank_select_ = video_control_ & form_.bank_select_bit;
}

// Each processor word covers two cells: the low byte lane the even cell, the high lane the odd
// one. With bank select set the processor sees the colour index bytes (and writes take the
// palette bank from PALETTE); with it clear it sees the palette bank bytes.
namespace {

using cells8 = uint16_t __attribute__((vector_size(16)));

template <bool colour_bytes>
void store_words(uint16_t* vram, dirty_blocks& dirty, uint32_t word, uint32_t count, const uint16_t* data,
                 const uint16_t* masks, uint16_t palette) {
    const uint16_t low_bank = uint16_t((palette & 0x00FF) << 8), high_bank = uint16_t(palette & 0xFF00);
    // The span's blocks are marked at once: a block it covers without writing is only hashed
    // again for nothing.
    dirty.mark_bytes(4 * size_t(word), 4 * size_t(count));
    uint16_t* cells = vram + 2 * word;
    uint32_t i = 0;
    if constexpr (colour_bytes) {
        // Runs of eight whole words (a PIXBLT or FILL row) as sixteen cells at once: each word's
        // low and high bytes under the two bank bytes.
        const cells8 banks{low_bank, high_bank, low_bank, high_bank, low_bank, high_bank, low_bank, high_bank};
        for (; i + 8 <= count; i += 8, cells += 16) {
            uint64_t m[2];
            std::memcpy(m, masks + i, sizeof m);
            if ((m[0] & m[1]) != ~uint64_t(0)) break;
            cells8 words;
            std::memcpy(&words, data + i, sizeof words);
            const cells8 low = words & 0xFF, high = words >> 8;
            const cells8 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11) | banks;
            const cells8 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15) | banks;
            std::memcpy(cells, &first, sizeof first);
            std::memcpy(cells + 8, &second, sizeof second);
        }
    }
    for (; i < count; ++i, cells += 2) {
        const uint16_t mask = masks[i], value = data[i];
        if constexpr (colour_bytes) {
            if (mask & 0x00FF) cells[0] = uint16_t(low_bank | (value & 0x00FF));
            if (mask & 0xFF00) cells[1] = uint16_t(high_bank | (value >> 8));
        } else {
            if (mask & 0x00FF) cells[0] = uint16_t((cells[0] & 0x00FF) | (value & 0x00FF) << 8);
            if (mask & 0xFF00) cells[1] = uint16_t((cells[1] & 0x00FF) | (value & 0xFF00));
        }
    }
}

template <bool colour_bytes>
void load_words(const uint16_t* vram, uint32_t word, uint32_t count, uint16_t* out) {
    const uint16_t* cells = vram + 2 * word;
    for (uint32_t i = 0; i < count; ++i, cells += 2) {
        if constexpr (colour_bytes) out[i] = uint16_t((cells[0] & 0x00FF) | (cells[1] & 0x00FF) << 8);
        else out[i] = uint16_t((cells[0] >> 8) | (cells[1] & 0xFF00));
    }
}

}  // namespace

void dma_blitter::vram_write(uint32_t word, uint16_t data, uint16_t mask) {
    vram_write_words(word & 0x3FFFF, 1, &data, &mask);
}

uint16_t dma_blitter::vram_read(uint32_t word) const {
    uint16_t value;
    vram_read_words(word & 0x3FFFF, 1, &value);
    return value;
}

void dma_blitter::vram_read_words(uint32_t word, uint32_t count, uint16_t* out) const {
    if (video_bank_select_) load_words<true>(vram_.data(), word, count, out);
    else load_words<false>(vram_.data(), word, count, out);
}

void dma_blitter::vram_write_words(uint32_t word, uint32_t count, const uint16_t* data, const uint16_t* masks) {
    if (video_bank_select_) store_words<true>(vram_.data(), vram_dirty_, word, count, data, masks, registers_[PALETTE]);
    else store_words<false>(vram_.data(), vram_dirty_, word, count, data, masks, 0);
}

uint16_t dma_blitter::rom_read(uint32_t word) const {
    const uint32_t half = form_.window_half_words;
    const uint64_t offset = half ? uint64_t(rom_bank_base_[(word / half) & 1]) + uint64_t(word & (half - 1)) * 2
                                 : uint64_t(rom_bank_base_[0]) + uint64_t(word) * 2;
    // Past the ROM's end (a short ROM, or a window moved up to the last bank) reads zero.
    const auto byte = [this](uint64_t i) { return i < rom_size_ ? rom_[i] : 0u; };
    return uint16_t(byte(offset) | byte(offset + 1) << 8);
}

// ---- display side ------------------------------------------------------------------------

namespace {
constexpr uint32_t shift_register_cells = 1024;
constexpr uint32_t last_shift_row = dma_blitter::vram_cells - shift_register_cells;
}  // namespace

void dma_blitter::to_shift_register(uint32_t bit_address, uint16_t* shift_register) const {
    const uint32_t first = std::min(bit_address >> 3, last_shift_row);
    std::memcpy(shift_register, vram_.data() + first, shift_register_cells * sizeof(uint16_t));
}

void dma_blitter::from_shift_register(uint32_t bit_address, const uint16_t* shift_register) {
    const uint32_t first = std::min(bit_address >> 3, last_shift_row);
    std::memcpy(vram_.data() + first, shift_register, shift_register_cells * sizeof(uint16_t));
    vram_dirty_.mark_bytes(first * sizeof(uint16_t), shift_register_cells * sizeof(uint16_t));
}

void dma_blitter::scanline_update(screen_device&, bitmap_t<uint16_t>& bitmap, int32_t line,
                                  const tms34010_display_params& params) const {
    if (line < 0 || line >= bitmap.height) return;
    uint16_t* out = bitmap.row(line);
    const uint16_t* row = vram_.data() + ((uint32_t(params.rowaddr) << 9) & 0x3FE00);
    const int32_t first = params.heblnk;
    // The blanking registers are the game's to program; never draw past the bitmap.
    const int32_t last = std::min<int32_t>(params.hsblnk, bitmap.width);
    uint32_t column = uint32_t(params.coladdr) * 2;
    // The row wraps at 512 pixels: copied in runs up to the wrap, each a straight masked copy.
    for (int32_t x = first; x < last;) {
        column &= 0x1FF;
        const int32_t run = std::min<int32_t>(last - x, int32_t(0x200 - column));
        const uint16_t* source = row + column;
        uint16_t* dest = out + x;
        int32_t i = 0;
#pragma GCC unroll 4
        for (; i + 8 <= run; i += 8) {  // eight pixels at a time
            cells8 pixels;
            std::memcpy(&pixels, source + i, sizeof pixels);
            pixels &= 0x7FFF;
            std::memcpy(dest + i, &pixels, sizeof pixels);
        }
        for (; i < run; ++i) dest[i] = source[i] & 0x7FFF;
        x += run;
        column += uint32_t(run);
    }
}

void dma_blitter::visit_state(state_io& io) {
    io.section("blitter");
    io.item(start_count_);
    io.item(registers_);
    io.item(video_control_);
    io.item(rom_bank_base_);
    io.item(video_bank_select_);
    blitter_transfer& t = transfer_;
    io.item(t.source);
    io.item(t.x);
    io.item(t.y);
    io.item(t.width);
    io.item(t.height);
    io.item(t.palette);
    io.item(t.colour);
    io.item(t.flip_y);
    io.item(t.pre_shift);
    io.item(t.post_shift);
    io.item(t.clip_top);
    io.item(t.clip_bottom);
    io.item(t.clip_left);
    io.item(t.clip_right);
    io.item(t.start_skip);
    io.item(t.end_skip);
    io.item(t.step_x);
    io.item(t.step_y);
    io.fixed(vram_, &vram_dirty_);
    if (io.loading()) {
        // The bank bases follow from the video control word; the decoded transfer only sets the
        // completion delay, which the saved timer already holds.
        video_control_write(video_control_, 0);
        if (t.step_x <= 0 || t.step_y <= 0) state_io::fail("a blitter scale step is out of range");
    }
}
