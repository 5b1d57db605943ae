// Board A: construction and wiring, reset, the frame loop and the frame conversion at VBLANK.
#include "boards/kestrel_machine.h"

#include <algorithm>
#include <cstring>

#include "emu/diagnostics.h"
#include "emu/screen.h"

namespace {
std::vector<uint8_t> cut_or_pad(std::vector<uint8_t>&& image, size_t size, uint8_t fill) {
    std::vector<uint8_t> sized = std::move(image);
    sized.resize(size, fill);
    sized.shrink_to_fit();
    return sized;
}

// The board's video timing before the game programs its own: an 8 MHz dot clock, 506 dots a
// line of which 100-499 are shown, 289 lines of which 20-273 are shown (about 54.7 Hz).
constexpr uint32_t initial_dot_clock = 8'000'000;

// The processor's video clock: 4 MHz video clock, two pixels per clock.
constexpr uint32_t video_clock = 4'000'000;
constexpr int pixels_per_video_clock = 2;

// Emulated-time steps of run_frame: half a millisecond, giving up after a tenth of a second
// without VBLANK (a program that switched the video timing off).
constexpr emu_time frame_step{0, 500'000'000'000'000};
constexpr emu_time frame_give_up{0, 100'000'000'000'000'000};
}  // namespace

kestrel_machine::kestrel_machine(board_a_images&& images)
    : cpu_("maincpu", main_clock), sound_(machine_), mixer_(machine_),
      program_rom_(cut_or_pad(std::move(images.program), program_rom_size, 0xFF)),
      program_words_(program_rom_size / 2),
      sound_program_(std::move(images.sound_program)), sound_u12_(std::move(images.sound_u12)),
      sound_u13_(std::move(images.sound_u13)), main_ram_(main_ram_words, 0), cmos_(cmos_words, 0),
      palette_(palette_words, 0), colour_table_(palette_words, 0), frame_(size_t(400) * 254, 0),
      converted_(frame_.size(), 0) {
    screen_device& screen = machine_.screen();
    screen.set_video_timing(initial_dot_clock, 506, 100, 500, 289, 20, 274);
    screen.set_update_callback([this](screen_device& s, bitmap_t<uint16_t>& bitmap, const rectangle& clip) {
        cpu_.scanline_update(s, bitmap, clip);
    });
    screen.set_vblank_callback([this] { convert_frame(); });

    cpu_.set_machine(machine_);
    cpu_.set_bus(*this);
    map_direct_windows();
    cpu_.set_screen(screen);
    cpu_.set_halt_on_reset(false);
    cpu_.set_pixel_clock(video_clock);
    cpu_.set_pixels_per_clock(pixels_per_video_clock);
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

    blitter_.build(machine_, cut_or_pad(std::move(images.graphics), graphics_rom_size, 0x00));
    // The blitter's interrupt output is the TMS34010's external interrupt 1.
    blitter_.interrupt_hook = [this](int state) { cpu_.set_line(0, state); };

    sound_.attach(sound_program_, sound_u12_, sound_u13_, mixer_.sources());
    reset();
}

kestrel_machine::~kestrel_machine() = default;

void kestrel_machine::reset() {
    cpu_.reset();
    // The main board pulses the sound board's reset line as it comes out of reset itself.
    sound_.reset();
    sound_.hold_reset(true);
    sound_.hold_reset(false);
    sound_wait_ = 0;
}

void kestrel_machine::run_frame() {
    const uint64_t frames_before = frame_count_;
    const emu_time limit = machine_.time_now() + frame_give_up;
    while (machine_.time_now() < limit) {
        machine_.run_until(machine_.time_now() + frame_step);
        if (frame_count_ != frames_before) break;
    }
}

double kestrel_machine::frame_rate() const {
    const emu_time& period = machine_.screen().frame_period();
    const double seconds = double(period.seconds) + double(period.attoseconds) * 1e-18;
    return seconds > 0.0 ? 1.0 / seconds : 0.0;
}

// At VBLANK the visible area of the screen bitmap goes through the palette into the frame
// buffer; a program that changed the visible area gets a frame buffer of the new size. The
// frame is no larger than the largest screen bitmap, whatever the timing registers say.
void kestrel_machine::convert_frame() {
    reconvert_frame();
    ++frame_count_;
}

void kestrel_machine::reconvert_frame() {
    const screen_device& screen = machine_.screen();
    const rectangle& visible = screen.visible_area();
    const int32_t width = std::min(visible.width(), screen_device::max_bitmap_extent);
    const int32_t height = std::min(visible.height(), screen_device::max_bitmap_extent);
    if (width != frame_width_ || height != frame_height_) {
        frame_width_ = width;
        frame_height_ = height;
        frame_.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
        converted_.assign(frame_.size(), 0);
        convert_all_ = true;
    }
    const bitmap_t<uint16_t>& bitmap = screen.bitmap();
    const uint32_t* colours = colour_table_.data();
    if (visible.min_x < 0 || visible.min_y < 0 || visible.max_x >= bitmap.width || visible.max_y >= bitmap.height) {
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
        const uint16_t* source = bitmap.row(visible.min_y + y) + visible.min_x;
        uint16_t* converted = converted_.data() + size_t(y) * size_t(width);
        if (!convert_all_ && std::memcmp(source, converted, row_bytes) == 0) continue;
        std::memcpy(converted, source, row_bytes);
        uint32_t* dest = frame_.data() + size_t(y) * size_t(width);
#pragma GCC unroll 4
        for (int32_t x = 0; x < width; ++x) dest[x] = colours[source[x] & 0x7FFF];
    }
    convert_all_ = false;
}

std::string kestrel_machine::debug_stats() {
    return string_format("frames=%llu dma=%llu snd: cmds=%u oki=%u ym=%u dac=%u",
                         static_cast<unsigned long long>(frame_count_),
                         static_cast<unsigned long long>(blitter_.start_count()), sound_.command_count(),
                         sound_.oki_write_count(), sound_.ym_write_count(), sound_.dac_write_count());
}

// Everything but the ROMs and the frame buffer, which is converted again from the screen bitmap.
void kestrel_machine::visit_state(state_io& io) {
    io.section("kestrel");
    machine_.visit_state(io);
    cpu_.visit_state(io);
    blitter_.visit_state(io);
    sound_.visit_state(io);
    mixer_.visit_state(io);
    io.section("main board");
    io.fixed(main_ram_, &main_ram_dirty_);
    io.fixed(cmos_, &cmos_dirty_);
    io.fixed(palette_, &palette_dirty_);
    io.item(inputs_);
    io.item(sound_wait_);
    io.item(frame_count_);
    // The colour table follows the palette, but entries never written stay transparent black:
    // it is kept whole rather than recomputed (and, following the palette, not hashed).
    if (!io.hashing()) io.fixed(colour_table_, &colour_table_dirty_);
    if (io.loading()) {
        convert_all_ = true;
        reconvert_frame();
    }
}
