// Board B: what it adds to the main board: the Vocade sound board, the DIP word, the
// statistics line, the ROM hash and its state.
#include "boards/osprey_machine.h"

#include "emu/diagnostics.h"
#include "emu/state_io.h"

namespace {
// The processor's video clock: 8 MHz, one pixel per clock; columns 101-500 are shown.
constexpr main_board_config osprey_config{osprey_machine::graphics_rom_size, osprey_machine::cmos_words, 101,
                                          8'000'000, 1, large_rom_form};
}  // namespace

osprey_machine::osprey_machine(board_b_images&& images)
    : main_board(osprey_config, std::move(images.program), std::move(images.graphics)), sound_(machine_),
      rom_hash_(program_rom_hash()) {
    for (uint16_t word : images.sound) {
        const uint8_t bytes[2] = {uint8_t(word), uint8_t(word >> 8)};
        rom_hash_ = fnv1a(rom_hash_, bytes, 2);
    }
    sound_.attach(std::move(images.sound), mixer_.sources());
    reset();
}

osprey_machine::~osprey_machine() = default;

// The CMOS write-enable latch keeps its state: it is not on the reset line.
void osprey_machine::reset() {
    cpu_.reset();
    sound_.set_reset(true);
    sound_.set_reset(false);
}

// The DIP word: bits 1 and 7 always clear, bits 10-11 country, bits 12-15 coinage (bits 12-14
// clear and 15 set is free play). The four-player and video-clip switches are board A's.
void osprey_machine::set_dips(const dip_settings& dips) {
    inputs_[3] = with_country_and_coinage(0x7F7D, dips);
}

std::string osprey_machine::debug_stats() {
    return string_format("frames=%llu dma=%llu vocade in=%u out=%u dacirq=%u cyc=%llu",
                         static_cast<unsigned long long>(frame_count()),
                         static_cast<unsigned long long>(blitter_.start_count()), sound_.in_count(),
                         sound_.out_count(), sound_.dacirq_count(), static_cast<unsigned long long>(sound_.cpu().pc()));
}

uint32_t osprey_machine::rom_hash() { return rom_hash_; }

void osprey_machine::visit_state(state_io& io) {
    io.section("osprey");
    visit_devices(io);
    sound_.visit_state(io);
    mixer_.visit_state(io);
    visit_memories(io);
    io.item(cmos_write_enable_);
    io.item(io_control_);
    visit_frame(io);
}
