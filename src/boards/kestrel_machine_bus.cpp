// Board A's memory map as the TMS34010 sees it. Addresses are bit addresses; every device
// answers in 16-bit words, word index = (address - range start) / 16. Main RAM is tested
// first and the program ROM second: between them they take nearly every access a game makes.
#include "boards/kestrel_machine.h"

namespace {
// Half-open ranges [start, end) of bit addresses.
constexpr uint32_t cmos_start = 0x01400000, cmos_end = 0x01420000;
constexpr uint32_t cmos_unused_start = 0x01480000, cmos_unused_end = 0x01500000;
constexpr uint32_t inputs_start = 0x01600000, inputs_end = 0x01600040;
constexpr uint32_t palette_start = 0x01800000, palette_end = 0x01880000;
constexpr uint32_t blitter_start = 0x01A80000, blitter_end = 0x01A80100;
constexpr uint32_t video_control_a_start = 0x01B00000, video_control_a_end = 0x01B00020;
constexpr uint32_t video_control_b_start = 0x01F00000, video_control_b_end = 0x01F00020;
constexpr uint32_t sound_status_start = 0x01D00000, sound_status_end = 0x01D00020;
constexpr uint32_t sound_control_start = 0x01D01030, sound_control_end = 0x01D01040;
constexpr uint32_t graphics_start = 0x02000000, graphics_end = 0x08000000;
constexpr uint32_t io_start = 0xC0000000, io_end = 0xC0000200;
// The 1 MiB program ROM appears twice: at the top of memory (reset and trap vectors) and at
// 0x1F800000.
constexpr uint32_t program_low_start = 0x1F800000, program_low_end = 0x20000000;
}  // namespace

// What the processor would read, without what reading does: the sound-status port answers
// without using up one of its busy reads, so a debugger or a peer that peeks changes nothing.
uint16_t kestrel_machine::peek(uint32_t address) {
    if (within(address, sound_status_start, sound_status_end)) return sound_wait_ > 0 ? 0 : 0xFFFF;
    return uint16_t(read(address));
}

uint32_t kestrel_machine::read(uint32_t address) {
    if (within(address, main_ram_start, main_ram_end)) [[likely]]
        return main_ram_[word_of(address, main_ram_start)];
    if (address >= program_high_start) return program_words_[word_of(address, program_high_start)];
    if (address < vram_end) return blitter_.vram_read(address >> 4);
    if (within(address, cmos_start, cmos_end)) return cmos_[word_of(address, cmos_start)];
    if (within(address, inputs_start, inputs_end)) return inputs_[word_of(address, inputs_start)];
    if (within(address, palette_start, palette_end)) return palette_[word_of(address, palette_start)];
    if (within(address, blitter_start, blitter_end)) return blitter_.register_read((address >> 4) & 15);
    if (within(address, sound_status_start, sound_status_end)) {
        // The sound board's handshake: the game polls this after each command until the
        // board reads "ready" again.
        if (sound_wait_ > 0) {
            --sound_wait_;
            return 0;
        }
        return 0xFFFF;
    }
    if (within(address, graphics_start, graphics_end)) return blitter_.rom_read(word_of(address, graphics_start));
    if (within(address, io_start, io_end)) return cpu_.io_read(int(word_of(address, io_start)));
    if (within(address, program_low_start, program_low_end))
        return program_words_[word_of(address, program_low_start)];
    return 0xFFFF;
}

void kestrel_machine::write(uint32_t address, uint32_t data, uint32_t mask) {
    if (within(address, main_ram_start, main_ram_end)) [[likely]] {
        write_main_ram(word_of(address, main_ram_start), data, mask);
        return;
    }
    if (address < vram_end) {
        blitter_.vram_write(address >> 4, uint16_t(data), uint16_t(mask));
    } else if (within(address, cmos_start, cmos_end)) {
        write_cmos(word_of(address, cmos_start), data, mask);
    } else if (within(address, cmos_unused_start, cmos_unused_end)) {
        // The CMOS write-enable latch on the real board; CMOS is always writable here.
    } else if (within(address, palette_start, palette_end)) {
        write_palette(word_of(address, palette_start), uint16_t(data), uint16_t(mask));
    } else if (within(address, blitter_start, blitter_end)) {
        blitter_.register_write((address >> 4) & 15, uint16_t(data), uint16_t(mask));
    } else if (within(address, video_control_a_start, video_control_a_end) ||
               within(address, video_control_b_start, video_control_b_end)) {
        blitter_.video_control_write(uint16_t(data), uint16_t(mask));
    } else if (within(address, sound_control_start, sound_control_end)) {
        write_sound_control(uint16_t(data), uint16_t(mask));
    } else if (within(address, io_start, io_end)) {
        cpu_.io_write(int(word_of(address, io_start)), uint16_t(data), uint16_t(mask));
    }
    // Everything else, the other sound-board addresses included, is dropped.
}

// Bit 8 is the sound board's reset line (0 holds it in reset), bits 0-7 the command byte.
// The board latches only full-word writes: a byte write does not reach the latch strobe.
void kestrel_machine::write_sound_control(uint16_t data, uint16_t mask) {
    if ((mask & 0xFFFF) != 0xFFFF) return;
    sound_.hold_reset((data & 0x0100) == 0);
    sound_.write_command(uint8_t(data));
    sound_wait_ = sound_busy_reads;
}
