// The shared main board: construction and wiring, the frame loop and the picture taken at
// VBLANK, the palette, the input words, NVRAM, hashes and the shared part of the state.
#include "boards/main_board.h"

#include <algorithm>
#include <cstring>

#include "emu/screen.h"
#include "emu/state_io.h"

namespace {
std::vector<uint8_t> cut_or_pad(std::vector<uint8_t>&& image, size_t size, uint8_t fill) {
    std::vector<uint8_t> sized = std::move(image);
    sized.resize(size, fill);
    sized.shrink_to_fit();
    return sized;
}

// The boards' video timing before the game programs its own: an 8 MHz dot clock, 506 dots a
// line of which 400 are shown, 289 lines of which 20-273 are shown (about 54.7 Hz).
constexpr uint32_t initial_dot_clock = 8'000'000;

// Emulated-time steps of run_frame: half a millisecond, giving up after a tenth of a second
// without VBLANK (a program that switched the video timing off).
constexpr emu_time frame_step{0, 500'000'000'000'000};
constexpr emu_time frame_give_up{0, 100'000'000'000'000'000};

constexpr uint32_t fnv_offset_basis = 0x811C9DC5u;
constexpr uint32_t fnv_prime = 16777619u;

// 5-bit colour channel to 8 bits: the top bits repeat into the low ones so 31 becomes 255.
inline uint32_t expand5(uint32_t c) { return (c << 3) | (c >> 2); }

struct input_bit {
    uint8_t word;  // 0 = IN0, 1 = IN1, 2 = IN2
    uint8_t bit;
    uint8_t byte;  // byte of player_inputs
};

// Where each byte of player_inputs lands in the active-low input words.
constexpr input_bit input_bits[] = {
    // IN0: players 1 and 2 up, down, left, right, shoot, pass, turbo.
    {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, {0, 5, 5}, {0, 6, 6},
    {0, 8, 9}, {0, 9, 10}, {0, 10, 11}, {0, 11, 12}, {0, 12, 13}, {0, 13, 14}, {0, 14, 15},
    // IN2: players 3 and 4.
    {2, 0, 18}, {2, 1, 19}, {2, 2, 20}, {2, 3, 21}, {2, 4, 22}, {2, 5, 23}, {2, 6, 24},
    {2, 8, 27}, {2, 9, 28}, {2, 10, 29}, {2, 11, 30}, {2, 12, 31}, {2, 13, 32}, {2, 14, 33},
    // IN1: coins, starts, TEST, the service credit and the two reserved bytes.
    {1, 0, 8}, {1, 1, 17}, {1, 2, 7}, {1, 4, 37}, {1, 5, 16}, {1, 6, 36}, {1, 7, 26},
    {1, 8, 35}, {1, 9, 25}, {1, 10, 34}, {1, 11, 39}, {1, 12, 38},
};
}  // namespace

main_board::main_board(const main_board_config& config, std::vector<uint8_t>&& program,
                       std::vector<uint8_t>&& graphics)
    : cpu_("maincpu", main_clock), mixer_(machine_),
      program_words_(program_rom_size / 2),
      main_ram_(main_ram_words, 0), cmos_(config.cmos_words, 0), palette_(palette_words, 0),
      colour_table_(palette_words, 0), cmos_dirty_(config.cmos_words * sizeof(uint16_t)),
      frame_(size_t(400) * 254, 0), converted_(frame_.size(), 0), kept_(frame_.size(), 0) {
    screen_device& screen = machine_.screen();
    const int32_t first = config.first_visible_column;
    screen.set_video_timing(initial_dot_clock, 506, first, first + 400, 289, 20, 274);
    screen.set_update_callback([this](screen_device& s, bitmap_t<uint16_t>& bitmap, const rectangle& clip) {
        cpu_.scanline_update(s, bitmap, clip);
    });
    screen.set_vblank_callback([this] {
        take_frame();
        ++frame_count_;
    });
    screen.set_redraw_callback([this] {
        if (frame_pending_ && !picture_kept_) keep_picture();
    });

    cpu_.set_machine(machine_);
    cpu_.set_bus(*this);
    // The processor reads the program ROM and reads and writes main RAM straight from these
    // arrays: plain memory with no side effects, where a call through read() and write() for
    // every instruction word would cost more than the instruction. The program ROM is
    // little-endian byte pairs, kept only as words for this.
    {
        const std::vector<uint8_t> program_rom = cut_or_pad(std::move(program), program_rom_size, 0xFF);
        // The graphics ROM is left out of the ROM hash: it is large, and a set that differs
        // there cannot agree on the program and sound ROMs by accident.
        program_rom_hash_ = fnv1a(fnv_offset_basis, program_rom.data(), program_rom.size());
        for (size_t word = 0; word < program_words_.size(); ++word)
            program_words_[word] = uint16_t(program_rom[2 * word] | (program_rom[2 * word + 1] << 8));
    }
    cpu_.set_direct_window(program_high_start, uint32_t(program_words_.size()), program_words_.data());
    cpu_.set_direct_window(main_ram_start, uint32_t(main_ram_.size()), main_ram_.data(), main_ram_.data(),
                           &main_ram_dirty_);
    cpu_.set_screen(screen);
    cpu_.set_halt_on_reset(false);
    cpu_.set_pixel_clock(config.video_clock);
    cpu_.set_pixels_per_clock(config.pixels_per_clock);
    cpu_.set_scanline_callback([this](screen_device& s, bitmap_t<uint16_t>& bitmap, int32_t line,
                                      const tms34010_display_params& params) {
        blitter_.scanline_update(s, bitmap, line, params);
    });
    cpu_.set_to_shiftreg_callback(
        [this](uint32_t address, uint16_t* shift_register) { blitter_.to_shift_register(address, shift_register); });
    cpu_.set_from_shiftreg_callback(
        [this](uint32_t address, uint16_t* shift_register) { blitter_.from_shift_register(address, shift_register); });
    cpu_.pc_query = [this] { return cpu_.pc(); };
    machine_.add_cpu(cpu_);
    cpu_.start();

    blitter_.set_rom_form(config.rom_form);
    // A short graphics ROM stays short: the blitter reads zeros past its end.
    if (graphics.size() > config.graphics_rom_size) graphics = cut_or_pad(std::move(graphics), config.graphics_rom_size, 0x00);
    blitter_.build(machine_, std::move(graphics));
    // The blitter's interrupt output is the TMS34010's external interrupt 1.
    blitter_.interrupt_hook = [this](int state) { cpu_.set_line(0, state); };
}

main_board::~main_board() = default;

void main_board::run_frame() {
    const uint64_t frames_before = frame_count_;
    const emu_time limit = machine_.time_now() + frame_give_up;
    while (machine_.time_now() < limit) {
        machine_.run_until(machine_.time_now() + frame_step);
        if (frame_count_ != frames_before) break;
    }
}

double main_board::frame_rate() const {
    const emu_time& period = machine_.screen().frame_period();
    const double seconds = double(period.seconds) + double(period.attoseconds) * 1e-18;
    return seconds > 0.0 ? 1.0 / seconds : 0.0;
}

// The picture is the visible area of the screen bitmap at VBLANK, through the palette; a
// program that changed the visible area gets a frame buffer of the new size. The frame is no
// larger than the largest screen bitmap, whatever the timing registers say.
void main_board::take_frame() {
    const screen_device& screen = machine_.screen();
    frame_area_ = screen.visible_area();
    const int32_t width = std::min(frame_area_.width(), screen_device::max_bitmap_extent);
    const int32_t height = std::min(frame_area_.height(), screen_device::max_bitmap_extent);
    if (width != frame_width_ || height != frame_height_) {
        frame_width_ = width;
        frame_height_ = height;
        frame_.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
        converted_.assign(frame_.size(), 0);
        kept_.assign(frame_.size(), 0);
        convert_all_ = true;
    }
    frame_pending_ = true;
    picture_kept_ = false;
}

bool main_board::picture_within_bitmap() const {
    const bitmap_t<uint16_t>& bitmap = machine_.screen().bitmap();
    const rectangle& area = frame_area_;
    return area.min_x >= 0 && area.min_y >= 0 && area.max_x < bitmap.width && area.max_y < bitmap.height;
}

void main_board::keep_picture() {
    if (!picture_within_bitmap()) {
        convert_frame();
        return;
    }
    const bitmap_t<uint16_t>& bitmap = machine_.screen().bitmap();
    const size_t width = size_t(frame_width_);
    for (int32_t y = 0; y < frame_height_; ++y)
        std::memcpy(kept_.data() + size_t(y) * width, bitmap.row(frame_area_.min_y + y) + frame_area_.min_x,
                    width * sizeof(uint16_t));
    picture_kept_ = true;
}

void main_board::convert_frame() const {
    frame_pending_ = false;
    const rectangle& visible = frame_area_;
    const int32_t width = frame_width_, height = frame_height_;
    const bitmap_t<uint16_t>& bitmap = machine_.screen().bitmap();
    const uint32_t* colours = colour_table_.data();
    if (!picture_within_bitmap()) {
        // A visible area reaching past the bitmap never comes from the TMS34010, which checks
        // its timing registers; should one be set anyway, what lies outside reads as colour 0.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t bx = visible.min_x + x, by = visible.min_y + y;
                const bool inside = bx >= 0 && by >= 0 && bx < bitmap.width && by < bitmap.height;
                frame_[size_t(y) * size_t(width) + size_t(x)] = colours[inside ? bitmap.row(by)[bx] & 0x7FFF : 0];
            }
        convert_all_ = true;
        return;
    }
    // A row whose pixels are those it was last converted from, under the same palette, still
    // shows the right colours: most of a picture stays the same from one frame to the next.
    const size_t row_bytes = size_t(width) * sizeof(uint16_t);
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* source = picture_kept_ ? kept_.data() + size_t(y) * size_t(width)
                                               : bitmap.row(visible.min_y + y) + visible.min_x;
        uint16_t* converted = converted_.data() + size_t(y) * size_t(width);
        if (!convert_all_ && std::memcmp(source, converted, row_bytes) == 0) continue;
        std::memcpy(converted, source, row_bytes);
        uint32_t* dest = frame_.data() + size_t(y) * size_t(width);
#pragma GCC unroll 4
        for (int32_t x = 0; x < width; ++x) dest[x] = colours[source[x] & 0x7FFF];
    }
    convert_all_ = false;
    picture_kept_ = false;
}

void main_board::write_palette(uint32_t index, uint16_t data, uint16_t mask) {
    uint16_t& word = palette_[index];
    word = merge(word, data, mask);
    palette_dirty_.mark_word16(index);
    const uint32_t red = expand5((word >> 10) & 31), green = expand5((word >> 5) & 31), blue = expand5(word & 31);
    const uint32_t colour = 0xFF000000u | (red << 16) | (green << 8) | blue;
    // Games rewrite whole palettes every frame; only a different colour needs new pixels (and
    // the picture taken before it, its old ones).
    if (colour != colour_table_[index]) {
        if (frame_pending_) convert_frame();
        convert_all_ = true;
        colour_table_[index] = colour;
        colour_table_dirty_.mark_bytes(index * sizeof(uint32_t), sizeof(uint32_t));
    }
}

// The processor's PIXBLT and FILL move video RAM a row at a time; everything else on the map
// has side effects or other paths and goes a word at a time.
void main_board::read_words(uint32_t address, uint32_t count, uint16_t* out) {
    if (moves_words(address, count)) blitter_.vram_read_words(address >> 4, count, out);
    else mem_bus::read_words(address, count, out);
}

void main_board::write_words(uint32_t address, uint32_t count, const uint16_t* data, const uint16_t* masks) {
    if (moves_words(address, count)) blitter_.vram_write_words(address >> 4, count, data, masks);
    else mem_bus::write_words(address, count, data, masks);
}

void main_board::set_inputs(const player_inputs& inputs) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&inputs);
    std::array<uint16_t, 3> words{0xFFFF, 0xFFFF, 0xFFFF};
    for (const input_bit& entry : input_bits)
        if (bytes[entry.byte]) words[entry.word] &= uint16_t(~(1u << entry.bit));
    inputs_[0] = words[0];
    inputs_[1] = words[1];
    inputs_[2] = words[2];
}

std::vector<uint8_t> main_board::save_nvram() {
    std::vector<uint8_t> bytes(cmos_.size() * 2);
    for (size_t i = 0; i < cmos_.size(); ++i) {
        bytes[2 * i] = uint8_t(cmos_[i]);
        bytes[2 * i + 1] = uint8_t(cmos_[i] >> 8);
    }
    return bytes;
}

// Whole little-endian words only; a short file leaves the rest of the CMOS as it was.
void main_board::load_nvram(const std::vector<uint8_t>& data) {
    const size_t words = std::min(data.size() / 2, cmos_.size());
    for (size_t i = 0; i < words; ++i) cmos_[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    cmos_dirty_.mark_all();
}

uint32_t main_board::fnv1a(uint32_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * fnv_prime;
    return hash;
}

uint32_t main_board::ram_hash() {
    uint32_t hash = fnv_offset_basis;
    for (uint16_t word : main_ram_) {
        const uint8_t bytes[2] = {uint8_t(word), uint8_t(word >> 8)};
        hash = fnv1a(hash, bytes, 2);
    }
    return hash;
}


void main_board::visit_devices(state_io& io) {
    machine_.visit_state(io);
    cpu_.visit_state(io);
    blitter_.visit_state(io);
}

void main_board::visit_memories(state_io& io) {
    io.section("main board");
    io.fixed(main_ram_, &main_ram_dirty_);
    io.fixed(cmos_, &cmos_dirty_);
    io.fixed(palette_, &palette_dirty_);
    io.item(inputs_);
}

// The frame buffer is not state: the picture is taken again from the loaded screen bitmap.
void main_board::visit_frame(state_io& io) {
    io.item(frame_count_);
    // The colour table follows the palette, but entries never written stay transparent black:
    // it is kept whole rather than recomputed (and, following the palette, not hashed).
    if (!io.hashing()) io.fixed(colour_table_, &colour_table_dirty_);
    if (io.loading()) {
        convert_all_ = true;
        take_frame();
    }
}
