// OKI MSM6295: the two-byte start command, stop command, status, phrase table, playback to
// the phrase end and ADPCM decoding (against the published algorithm and against an
// independent encoder's output).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "cores/okim6295/okim6295.h"
#include "emu/running_machine.h"

#include <unistd.h>

namespace {

class oki_rig {
public:
    explicit oki_rig(sample_rate rate = 1000) {
        oki.configure(machine, rate, 1.0f);
        oki.set_read_function([this](uint32_t address) { return memory.at(address); });
    }

    // Phrase table entry: 24-bit big-endian start and end; bits above 18 are ignored by the
    // chip, so `junk` lands there to prove it.
    void set_phrase(int phrase, uint32_t start, uint32_t end, uint32_t junk = 0) {
        const uint32_t s = start | junk << 18, e = end | junk << 18;
        const uint8_t entry[6] = {uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s), uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e)};
        for (int i = 0; i < 6; ++i) memory[phrase * 8 + i] = entry[i];
    }

    void advance_ms(int64_t ms) {
        elapsed_ms += ms;
        machine.run_until(emu_time::from_attoseconds(elapsed_ms * 1'000'000'000'000'000));
        oki.update();
    }

    running_machine machine;
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x40000, 0);
    okim6295_source oki;
    int64_t elapsed_ms = 0;
};

TEST(okim6295, start_and_stop_commands) {
    oki_rig rig;
    rig.set_phrase(1, 0x00100, 0x001FF, 0x3F);
    rig.oki.write_command(0x81);  // phrase 1 ...
    EXPECT_EQ(rig.oki.pending_phrase(), 1);
    EXPECT_EQ(rig.oki.read_status(), 0xF0);
    rig.oki.write_command(0x62);  // ... on voices 1 and 2 at attenuation 2 (-6 dB)
    EXPECT_EQ(rig.oki.pending_phrase(), -1);
    EXPECT_EQ(rig.oki.read_status(), 0xF6);
    for (int v : {1, 2}) {
        const auto& voice = rig.oki.voice_state(v);
        EXPECT_EQ(voice.start, 0x100u);
        EXPECT_EQ(voice.length, 0x200u);  // both nibbles of the end byte play
        EXPECT_EQ(voice.volume, 0.5f);
    }

    rig.oki.write_command(0x20);  // stop voice 2 (bit 3 + 2)
    EXPECT_EQ(rig.oki.read_status(), 0xF2);
    rig.oki.write_command(0x78);  // stop all
    EXPECT_EQ(rig.oki.read_status(), 0xF0);
}

TEST(okim6295, start_on_a_playing_voice_is_ignored_but_consumes_the_phrase) {
    oki_rig rig;
    rig.set_phrase(1, 0x400, 0x4FF);
    rig.set_phrase(2, 0x800, 0x8FF);
    rig.oki.write_command(0x81);
    rig.oki.write_command(0x10);
    rig.oki.write_command(0x82);
    rig.oki.write_command(0x10);  // voice 0 is busy with phrase 1
    EXPECT_EQ(rig.oki.voice_state(0).start, 0x400u);
    EXPECT_EQ(rig.oki.pending_phrase(), -1);
    // So the next byte is a command of its own: 0x08 stops voice 0.
    rig.oki.write_command(0x08);
    EXPECT_EQ(rig.oki.read_status(), 0xF0);
}

TEST(okim6295, a_phrase_ending_at_or_before_its_start_starts_nothing) {
    struct { uint32_t start, end; } cases[] = {{0x500, 0x500}, {0x500, 0x4FF}, {0x3FFFF, 0}};
    for (const auto& c : cases) {
        oki_rig rig;
        rig.set_phrase(3, c.start, c.end);
        rig.oki.write_command(0x83);
        rig.oki.write_command(0xF0);
        EXPECT_EQ(rig.oki.read_status(), 0xF0) << std::hex << c.start << "-" << c.end;
        EXPECT_EQ(rig.oki.pending_phrase(), -1);
    }
}

TEST(okim6295, plays_each_nibble_high_first_until_the_phrase_end) {
    oki_rig rig(1000);
    rig.set_phrase(1, 0x100, 0x101);
    rig.memory[0x100] = 0x7F;
    rig.memory[0x101] = 0x07;
    rig.oki.write_command(0x81);
    rig.oki.write_command(0x10);
    rig.advance_ms(3);
    EXPECT_EQ(rig.oki.read_status(), 0xF1);
    rig.advance_ms(3);
    EXPECT_EQ(rig.oki.read_status(), 0xF0);
    // Nibbles 7, F, 0, 7 from signal 0 and step 16 by the published rule, then silence.
    const std::vector<float> expected = {30 / 2048.0f, -33 / 2048.0f, -24 / 2048.0f, 99 / 2048.0f, 0, 0};
    EXPECT_EQ(rig.oki.buffer(), expected);
}

TEST(okim6295, attenuation_scales_the_voice) {
    // The data sheet's steps of about 3 dB down to -24 dB at 8; 9-15 mute the voice.
    struct { uint8_t attenuation; float factor; } cases[] = {{0, 1.0f}, {1, 0.6875f}, {4, 0.25f}, {8, 0.0625f}, {9, 0.0f}, {15, 0.0f}};
    for (const auto& c : cases) {
        oki_rig rig(1000);
        rig.set_phrase(1, 0x100, 0x101);
        rig.memory[0x100] = 0x70;  // first nibble 7 decodes to 30
        rig.oki.write_command(0x81);
        rig.oki.write_command(uint8_t(0x20 | c.attenuation));
        rig.advance_ms(1);
        ASSERT_EQ(rig.oki.buffer().size(), 1u);
        EXPECT_FLOAT_EQ(rig.oki.buffer()[0], 30 / 2048.0f * c.factor) << int(c.attenuation);
    }
}

TEST(okim6295, decoder_clamps_signal_and_step_index) {
    oki_adpcm_state adpcm;
    for (int i = 0; i < 32; ++i) adpcm.decode(0x7);
    EXPECT_EQ(adpcm.signal, 2047);
    EXPECT_EQ(adpcm.step, 48);
    // Step 48 is floor(16 * 1.1^48) = 1552: a zero-magnitude nibble moves by 1552 / 8.
    EXPECT_EQ(adpcm.decode(0x8), 2047 - 194);
    for (int i = 0; i < 40; ++i) adpcm.decode(0xF);
    EXPECT_EQ(adpcm.signal, -2048);
}

TEST(okim6295, reset_silences_voices_and_forgets_half_a_command) {
    oki_rig rig;
    rig.set_phrase(1, 0x100, 0x1FF);
    rig.oki.write_command(0x81);
    rig.oki.write_command(0xF0);
    rig.oki.write_command(0x81);
    rig.oki.reset();
    EXPECT_EQ(rig.oki.read_status(), 0xF0);
    EXPECT_EQ(rig.oki.pending_phrase(), -1);
}

// sox's "vox" format is OKI/Dialogic ADPCM written by an encoder independent of this one.
// A two-tone waveform encoded by it and played back must come out as the original within
// the error a 4-bit ADPCM leaves.
TEST(okim6295, plays_back_what_an_independent_encoder_wrote) {
    if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    const auto folder = std::filesystem::temp_directory_path() / ("oki_vox_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    constexpr int count = 4000;
    std::vector<int16_t> original(count);
    for (int i = 0; i < count; ++i)
        original[i] = int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * i / 8000.0) + 6000 * std::sin(2 * std::numbers::pi * 1250 * i / 8000.0));
    {
        std::ofstream raw(folder / "in.raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(original.data()), count * 2);
    }
    const std::string command = "sox -t raw -r 8000 -b 16 -c 1 -e signed-integer '" + (folder / "in.raw").string() +
                                "' -t vox '" + (folder / "out.vox").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream vox_file(folder / "out.vox", std::ios::binary);
    const std::vector<uint8_t> vox((std::istreambuf_iterator<char>(vox_file)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    ASSERT_EQ(vox.size(), size_t(count / 2));

    oki_rig rig(8000);
    std::copy(vox.begin(), vox.end(), rig.memory.begin() + 0x1000);
    rig.set_phrase(5, 0x1000, 0x1000 + uint32_t(vox.size()) - 1);
    rig.oki.write_command(0x85);
    rig.oki.write_command(0x80);
    rig.advance_ms(500);
    ASSERT_EQ(rig.oki.buffer().size(), size_t(count));
    EXPECT_EQ(rig.oki.read_status(), 0xF0);  // ended with the last nibble

    // The decoder starts at the smallest step and needs a few dozen samples to catch up.
    double error = 0, signal = 0;
    for (int i = 64; i < count; ++i) {
        const double expected = original[i] / 32768.0;
        const double got = rig.oki.buffer()[i];
        error += (got - expected) * (got - expected);
        signal += expected * expected;
        ASSERT_NEAR(got, expected, 0.1) << "sample " << i;
    }
    EXPECT_LT(std::sqrt(error / signal), 0.1);  // better than 20 dB signal to noise
}

}  // namespace
