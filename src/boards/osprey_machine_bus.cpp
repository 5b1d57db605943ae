// Board B's memory map as the TMS34010 sees it. Addresses are bit addresses; every device
// answers in 16-bit words, word index = (address - range start) / 16. Main RAM and the
// program ROM are tested first: between them they take nearly every access a game makes.
#include "boards/osprey_machine.h"

namespace {
// Half-open ranges [start, end) of bit addresses.
constexpr uint32_t cmos_start = 0x01400000, cmos_end = 0x01460000;
constexpr uint32_t cmos_enable_start = 0x01480000, cmos_enable_end = 0x01500000;
constexpr uint32_t sound_data_start = 0x01680000, sound_data_read_end = 0x01680020, sound_data_write_end = 0x01680010;
constexpr uint32_t io_words_start = 0x01800000, io_words_end = 0x01880000;
constexpr uint32_t palette_start = 0x01880000, palette_end = 0x01900000;
constexpr uint32_t blitter_start = 0x01A00000, blitter_end = 0x01A00100;
constexpr uint32_t blitter_mirror_start = 0x01A80000, blitter_mirror_end = 0x01A80100;
constexpr uint32_t video_control_start = 0x01B00000, video_control_end = 0x01B00020;
constexpr uint32_t graphics_start = 0x02000000, graphics_end = 0x07000000;
constexpr uint32_t io_start = 0xC0000000, io_end = 0xC0000200;

// The input words sit at n = 0-3 of the I/O range (address bit 6 clear), in the order IN0,
// IN2, DIP, IN1; n = 4 (bit 6 set) is the sound board's status.
constexpr uint8_t input_word_at[4] = {0, 2, 3, 1};
constexpr uint32_t sound_status_word = 4;
constexpr uint32_t sound_reset_control = 1;
constexpr uint16_t sound_reset_bit = 0x0010;

inline uint32_t io_word_of(uint32_t address) { return (address >> 4) & 7; }
}  // namespace

// What the processor would read, without what reading does: the sound data answers without
// marking the output word read.
uint16_t osprey_machine::peek(uint32_t address) {
    if (main_board::within(address, sound_data_start, sound_data_read_end)) return sound_.output_latch() & 0xFF;
    return uint16_t(read(address));
}

uint32_t osprey_machine::read(uint32_t address) {
    if (within(address, main_ram_start, main_ram_end)) [[likely]]
        return main_ram_[word_of(address, main_ram_start)];
    if (address >= program_high_start) return program_words_[word_of(address, program_high_start)];
    if (address < vram_end) return blitter_.vram_read(address >> 4);
    if (within(address, cmos_start, cmos_end)) return cmos_[word_of(address, cmos_start)];
    if (within(address, sound_data_start, sound_data_read_end)) return sound_.read_data() & 0xFF;
    if (within(address, io_words_start, io_words_end)) {
        const uint32_t n = io_word_of(address);
        if (n < 4) return inputs_[input_word_at[n]];
        return n == sound_status_word ? sound_.status() : 0xFFFF;
    }
    if (within(address, palette_start, palette_end)) return palette_[word_of(address, palette_start)];
    if (within(address, blitter_start, blitter_end) || within(address, blitter_mirror_start, blitter_mirror_end))
        return blitter_.register_read((address >> 4) & 15);
    if (within(address, video_control_start, video_control_end)) return blitter_.video_control();
    if (within(address, graphics_start, graphics_end)) return blitter_.rom_read(word_of(address, graphics_start));
    if (within(address, io_start, io_end)) return cpu_.io_read(int(word_of(address, io_start)));
    return 0xFFFF;
}

void osprey_machine::write(uint32_t address, uint32_t data, uint32_t mask) {
    if (within(address, main_ram_start, main_ram_end)) [[likely]] {
        write_main_ram(word_of(address, main_ram_start), data, mask);
        return;
    }
    if (address < vram_end) {
        blitter_.vram_write(address >> 4, uint16_t(data), uint16_t(mask));
    } else if (within(address, cmos_start, cmos_end)) {
        // The write-enable latch lets exactly one write through.
        if (cmos_write_enable_) write_cmos(word_of(address, cmos_start), data, mask);
        cmos_write_enable_ = false;
    } else if (within(address, cmos_enable_start, cmos_enable_end)) {
        cmos_write_enable_ = true;
    } else if (within(address, sound_data_start, sound_data_write_end)) {
        // The latch is wired to the low byte lane only.
        if (mask & 0x00FF) sound_.write_data(uint8_t(data));
    } else if (within(address, io_words_start, io_words_end)) {
        write_io_control(io_word_of(address), uint16_t(data), uint16_t(mask));
    } else if (within(address, palette_start, palette_end)) {
        write_palette(word_of(address, palette_start), uint16_t(data), uint16_t(mask));
    } else if (within(address, blitter_start, blitter_end) || within(address, blitter_mirror_start, blitter_mirror_end)) {
        blitter_.register_write((address >> 4) & 15, uint16_t(data), uint16_t(mask));
    } else if (within(address, video_control_start, video_control_end)) {
        blitter_.video_control_write(uint16_t(data), uint16_t(mask));
    } else if (within(address, io_start, io_end)) {
        cpu_.io_write(int(word_of(address, io_start)), uint16_t(data), uint16_t(mask));
    }
}

// Control word 1, bit 4 is the sound board's reset line (1 holds it in reset).
void osprey_machine::write_io_control(uint32_t n, uint16_t data, uint16_t mask) {
    io_control_[n] = merge(io_control_[n], data, mask);
    if (n == sound_reset_control) sound_.set_reset((io_control_[n] & sound_reset_bit) != 0);
}
