// Board A: what it adds to the main board: the ADPCM sound board, the DIP word, the statistics
// line, the ROM hash and its state.
#include "boards/kestrel_machine.h"

#include "emu/diagnostics.h"
#include "emu/state_io.h"

namespace {
// The processor's video clock: 4 MHz, two pixels per clock; columns 100-499 are shown.
constexpr main_board_config kestrel_config{kestrel_machine::graphics_rom_size, kestrel_machine::cmos_words, 100,
                                           4'000'000, 2, small_rom_form};
// The 1 MiB program ROM appears a second time at 0x1F800000.
constexpr uint32_t program_low_start = 0x1F800000;
}  // namespace

kestrel_machine::kestrel_machine(board_a_images&& images)
    : main_board(kestrel_config, std::move(images.program), std::move(images.graphics)), sound_(machine_) {
    cpu_.set_direct_window(program_low_start, uint32_t(program_words_.size()), program_words_.data());
    rom_hash_ = program_rom_hash();
    for (const std::vector<uint8_t>* rom : {&images.sound_program, &images.sound_u12, &images.sound_u13})
        rom_hash_ = fnv1a(rom_hash_, rom->data(), rom->size());
    sound_.attach(std::move(images.sound_program), std::move(images.sound_u12), std::move(images.sound_u13),
                  mixer_.sources());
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

// The DIP word: bit 1 is always clear; bit 5 video clips, bit 7 four-player cabinet, bits
// 10-11 country, bits 12-15 coinage (bits 12-14 clear and 15 set is free play).
void kestrel_machine::set_dips(const dip_settings& dips) {
    uint16_t word = 0x7FFD;
    if (!dips.video_clips) word &= uint16_t(~0x0020);
    if (!dips.four_players) word &= uint16_t(~0x0080);
    inputs_[3] = with_country_and_coinage(word, dips);
}

std::string kestrel_machine::debug_stats() {
    return string_format("frames=%llu dma=%llu snd: cmds=%u oki=%u ym=%u dac=%u",
                         static_cast<unsigned long long>(frame_count()),
                         static_cast<unsigned long long>(blitter_.start_count()), sound_.command_count(),
                         sound_.oki_write_count(), sound_.ym_write_count(), sound_.dac_write_count());
}

uint32_t kestrel_machine::rom_hash() { return rom_hash_; }

// Everything but the ROMs and the frame buffer.
void kestrel_machine::visit_state(state_io& io) {
    io.section("kestrel");
    visit_devices(io);
    sound_.visit_state(io);
    mixer_.visit_state(io);
    visit_memories(io);
    io.item(sound_wait_);
    visit_frame(io);
}
