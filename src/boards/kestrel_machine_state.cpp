// Board A's exchanges with the application: controls and DIP switches into the input words,
// the CMOS as NVRAM bytes, and the hashes of RAM and ROM for online play.
#include "boards/kestrel_machine.h"

namespace {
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

constexpr uint32_t fnv_offset_basis = 0x811C9DC5u;
constexpr uint32_t fnv_prime = 16777619u;

inline uint32_t fnv1a(uint32_t hash, uint8_t byte) { return (hash ^ byte) * fnv_prime; }

uint32_t fnv1a(uint32_t hash, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) hash = fnv1a(hash, byte);
    return hash;
}
}  // namespace

void kestrel_machine::set_inputs(const player_inputs& inputs) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&inputs);
    std::array<uint16_t, 3> words{0xFFFF, 0xFFFF, 0xFFFF};
    for (const input_bit& entry : input_bits)
        if (bytes[entry.byte]) words[entry.word] &= uint16_t(~(1u << entry.bit));
    inputs_[0] = words[0];
    inputs_[1] = words[1];
    inputs_[2] = words[2];
}

// The DIP word: bit 1 is always clear; bit 5 video clips, bit 7 four-player cabinet, bits
// 10-11 country, bits 12-15 coinage (bits 12-14 clear and 15 set is free play).
void kestrel_machine::set_dips(const dip_settings& dips) {
    uint16_t word = 0x7FFD;
    if (!dips.video_clips) word &= uint16_t(~0x0020);
    if (!dips.four_players) word &= uint16_t(~0x0080);
    word &= uint16_t(~0x0C00);
    switch (dips.country) {
    case 1: word |= 0x0800; break;
    case 2: word |= 0x0400; break;
    default: word |= 0x0C00; break;
    }
    if (dips.free_play) word = uint16_t((word & ~0x7000) | 0x8000);
    inputs_[3] = word;
}

std::vector<uint8_t> kestrel_machine::save_nvram() {
    std::vector<uint8_t> bytes(cmos_.size() * 2);
    for (size_t i = 0; i < cmos_.size(); ++i) {
        bytes[2 * i] = uint8_t(cmos_[i]);
        bytes[2 * i + 1] = uint8_t(cmos_[i] >> 8);
    }
    return bytes;
}

// Whole little-endian words only; a short file leaves the rest of the CMOS as it was.
void kestrel_machine::load_nvram(const std::vector<uint8_t>& data) {
    const size_t words = std::min(data.size() / 2, cmos_.size());
    for (size_t i = 0; i < words; ++i) cmos_[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    cmos_dirty_.mark_all();
}

uint32_t kestrel_machine::ram_hash() {
    uint32_t hash = fnv_offset_basis;
    for (uint16_t word : main_ram_) hash = fnv1a(fnv1a(hash, uint8_t(word)), uint8_t(word >> 8));
    return hash;
}

// The graphics ROM is left out: it is large, and a set that differs there cannot agree on
// the program and sound ROMs by accident.
uint32_t kestrel_machine::rom_hash() {
    uint32_t hash = fnv_offset_basis;
    hash = fnv1a(hash, program_rom_);
    hash = fnv1a(hash, sound_program_);
    hash = fnv1a(hash, sound_u12_);
    return fnv1a(hash, sound_u13_);
}
