// A board for testing the application: counts the calls it gets, draws a fixed picture,
// produces a fixed block of samples per frame and keeps NVRAM bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "boards/arcade_machine.h"
#include "emu/state_io.h"

class fake_board final : public arcade_machine {
public:
    int32_t width = 400, height = 254;
    double rate = 54.7068;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(400) * 254, 0xFF102030u);
    std::vector<float> frame_samples;
    std::vector<uint8_t> nvram{1, 2, 3, 4};
    std::vector<uint8_t> loaded_nvram;
    player_inputs inputs{};
    dip_settings dips{};
    int resets = 0, frames = 0, dips_set = 0;
    // Called as the board is destroyed: what it was asked to do can be checked after the
    // application has let go of it.
    std::function<void(const fake_board&)> on_destroy;

    ~fake_board() override {
        if (on_destroy) on_destroy(*this);
    }

    void reset() override { ++resets; }
    void run_frame() override { ++frames; }
    int32_t frame_width() const override { return width; }
    int32_t frame_height() const override { return height; }
    const uint32_t* frame_buffer() const override { return pixels.data(); }
    double frame_rate() const override { return rate; }
    void set_inputs(const player_inputs& in) override { inputs = in; }
    void set_dips(const dip_settings& d) override {
        dips = d;
        ++dips_set;
    }
    int32_t sample_rate() const override { return 48000; }
    void fetch_audio(std::vector<float>& out) override { out.insert(out.end(), frame_samples.begin(), frame_samples.end()); }
    std::vector<uint8_t> save_nvram() override { return nvram; }
    void load_nvram(const std::vector<uint8_t>& data) override { loaded_nvram = data; }
    std::string debug_stats() override { return "fake"; }
    uint32_t main_pc() override { return 0; }
    device_t* main_device() override { return nullptr; }
    device_t* sound_device() override { return nullptr; }
    uint32_t ram_hash() override { return 0x1234; }
    uint32_t rom_hash() override { return 0x5678; }
    uint16_t peek(uint32_t) override { return 0xFFFF; }
    void poke(uint32_t, uint16_t, uint16_t) override {}
    // Its state is the frame count, so saving, loading and rewinding show in `frames`.
    const char* board_name() const override { return "fake"; }
    void visit_state(state_io& io) override {
        io.section("fake");
        io.item(frames);
    }
};
