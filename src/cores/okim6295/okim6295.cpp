// MSM6295 command handling, phrase playback and ADPCM decoding.
#include "cores/okim6295/okim6295.h"

#include "emu/state_io.h"

#include <algorithm>
#include <cmath>

namespace {

// Step sizes floor(16 * 1.1^s), s = 0 ... 48: 16, 17, 19, ... 1552.
struct step_table {
    std::array<int32_t, 49> size{};
    step_table() {
        // Each size is computed once at startup and rounded down; for example s = 1 gives
        // floor(17.6) = 17.
        for (int s = 0; s < 49; ++s) size[s] = int32_t(std::floor(16.0 * std::pow(1.1, s)));
    }
};
const step_table steps;

// Indexed by the nibble's magnitude (bits 0-2): magnitudes 0-3 lower the step index by one, and
// 4-7 raise it by 2, 4, 6 or 8.
constexpr int32_t step_adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int32_t oki_adpcm_state::decode(uint8_t nibble) {
    const int32_t size = steps.size[step];
    const int32_t magnitude = nibble & 7;
    // The difference is size/8 plus a share of size for each magnitude bit, using integer
    // division; for example size 16 and magnitude 5 give 2 + 4 + 16 = 22. Bit 3 negates it.
    int32_t difference = size / 8;
    if (magnitude & 1) difference += size / 4;
    if (magnitude & 2) difference += size / 2;
    if (magnitude & 4) difference += size;
    if (nibble & 8) difference = -difference;
    // Clamping keeps the signal in 12 bits and the step index inside the 49-entry table.
    signal = std::clamp(signal + difference, -2048, 2047);
    step = std::clamp(step + step_adjust[magnitude], 0, 48);
    return signal;
}

// 0, -3.2, -6, -9.2, -12, -14.5, -18, -20.5, -24 dB as the data sheet lists them, in 32nds.
const std::array<float, 16> okim6295_source::attenuation = {
    1.0f, 0.6875f, 0.5f, 0.34375f, 0.25f, 0.1875f, 0.125f, 0.09375f, 0.0625f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

void okim6295_source::write_command(uint8_t data) {
    // A pending phrase of 0 or more means the previous byte selected a phrase, so this byte
    // completes the start command.
    if (pending_phrase_ >= 0) {
        // Second byte of a start command: voice bits 4-7, attenuation in bits 0-3.
        update();
        start_voices(data);
        pending_phrase_ = -1;
    } else if (data & 0x80) {
        // Bit 7 set only records the phrase (0-127) and waits for the second byte.
        pending_phrase_ = data & 0x7F;
    } else {
        // Stop command: voice bits 3-6.
        update();
        for (int i = 0; i < voice_count; ++i) {
            if (data & (0x08 << i)) voices_[i].playing = false;
        }
    }
}

void okim6295_source::start_voices(uint8_t data) {
    if (!read_) return;
    // Each table entry takes 8 bytes: a big-endian 24-bit start address, then the end address,
    // both masked to 18 bits.
    const uint32_t entry = uint32_t(pending_phrase_) * 8;
    auto read24 = [&](uint32_t at) {
        return (uint32_t(read_(at & address_mask)) << 16 | uint32_t(read_((at + 1) & address_mask)) << 8 |
                uint32_t(read_((at + 2) & address_mask))) & address_mask;
    };
    for (int i = 0; i < voice_count; ++i) {
        voice& v = voices_[i];
        // A voice not named in bits 4-7, or one already playing, ignores the start.
        if (!(data & (0x10 << i)) || v.playing) continue;
        const uint32_t start = read24(entry);
        const uint32_t end = read24(entry + 3);
        // An empty or reversed range leaves the voice idle.
        if (start >= end) continue;
        v.playing = true;
        v.start = start;
        v.position = 0;
        // The end address is the phrase's last byte, so both its nibbles play.
        v.length = (end - start) * 2 + 2;
        v.adpcm.reset();
        v.volume = attenuation[data & 0x0F];
    }
}

uint8_t okim6295_source::read_status() {
    update();
    uint8_t status = 0xF0;
    for (int i = 0; i < voice_count; ++i) {
        if (voices_[i].playing) status |= uint8_t(1 << i);
    }
    return status;
}

void okim6295_source::reset() {
    update();
    for (voice& v : voices_) v.playing = false;
    pending_phrase_ = -1;
}

void okim6295_source::generate(float* out, size_t count) {
    std::fill(out, out + count, 0.0f);
    for (voice& v : voices_) {
        if (!v.playing || !read_) continue;
        // Scale maps the 12-bit signal to about ±1, times the attenuation.
        const float scale = v.volume / 2048.0f;
        for (size_t k = 0; k < count; ++k) {
            const uint8_t byte = read_((v.start + v.position / 2) & address_mask);
            // The high nibble of each byte plays first.
            const uint8_t nibble = (v.position & 1) ? (byte & 0x0F) : uint8_t(byte >> 4);
            out[k] += float(v.adpcm.decode(nibble)) * scale;
            // The voice stops right after its last nibble, and the rest of the buffer keeps only
            // the other voices' sums.
            if (++v.position >= v.length) {
                v.playing = false;
                break;
            }
        }
    }
}

void okim6295_source::visit_state(state_io& io) {
    io.section("okim6295");
    visit_stream_state(io);
    for (voice& v : voices_) {
        io.item(v.playing);
        io.item(v.start);
        io.item(v.position);
        io.item(v.length);
        io.item(v.volume);
        // Bounded restores keep decode's step index inside the table.
        io.ranged<int32_t>(v.adpcm.signal, -2048, 2047);
        io.ranged<int32_t>(v.adpcm.step, 0, 48);
    }
    // -1 means no start command is half received.
    io.ranged<int32_t>(pending_phrase_, -1, 127);
}
