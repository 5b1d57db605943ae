// OKI MSM6295: four-voice ADPCM sample player. The program selects a phrase (a start/end
// pair in the table at the bottom of sample memory) with one byte and starts it on chosen
// voices at a chosen attenuation with the next; voices stop at the phrase end or on command.
// Samples are 4-bit OKI/Dialogic ADPCM decoded to 12 bits, one nibble per output sample.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "emu/sound_stream.h"

// The ADPCM decoder of one voice (the standard 49-step OKI/Dialogic scheme).
struct oki_adpcm_state {
    int32_t signal = 0;  // -2048 ... 2047
    int32_t step = 0;    // step index 0 ... 48

    void reset() { signal = 0, step = 0; }
    // Decodes one nibble and returns the new signal.
    int32_t decode(uint8_t nibble);
};

class okim6295_source final : public stream_source {
public:
    static constexpr int voice_count = 4;
    static constexpr uint32_t address_mask = 0x3FFFF;  // 18-bit sample address space

    struct voice {
        bool playing = false;
        uint32_t start = 0;     // byte address of the first sample
        uint32_t position = 0;  // nibbles played
        uint32_t length = 0;    // nibbles in the phrase
        float volume = 0.0f;
        oki_adpcm_state adpcm;
    };

    // Attenuation chosen by the low 4 bits of the start command; 9-15 mute.
    static const std::array<float, 16> attenuation;

    // The owner maps the chip's 18-bit sample address space onto its ROM (with any banking).
    void set_read_function(std::function<uint8_t(uint32_t)> read) { read_ = std::move(read); }

    // A byte written to the chip's command port.
    void write_command(uint8_t data);
    // 0xF0 with bit i set while voice i plays; brings the stream up to date first.
    uint8_t read_status();
    // Stops all voices and forgets a half-received start command (brings the stream up to
    // date first).
    void reset();

    const voice& voice_state(int index) const { return voices_[index & 3]; }
    int32_t pending_phrase() const { return pending_phrase_; }
    void visit_state(state_io& io);

protected:
    void generate(float* out, size_t count) override;

private:
    void start_voices(uint8_t data);

    std::array<voice, voice_count> voices_{};
    int32_t pending_phrase_ = -1;
    std::function<uint8_t(uint32_t)> read_;
};
