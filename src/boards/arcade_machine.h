// The one interface through which the application drives any board, and the two small
// records it exchanges with it: the controls of one frame and the DIP switches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class device_t;
class state_io;

// The nine controls of a player, always in this order: it also indexes the key binding
// table, names the settings keys and orders the bits of the packed online controls.
enum player_control : int {
    control_up, control_down, control_left, control_right,
    control_shoot, control_pass, control_turbo, control_start, control_coin,
    controls_per_player
};

// 40 bytes, each 0 or 1.
struct player_inputs {
    uint8_t player[4][controls_per_player] = {};
    uint8_t service_credit = 0;  // the 9 key
    uint8_t test_switch = 0;     // the TEST switch (toggled with F2)
    uint8_t reserved[2] = {};    // always 0

    bool operator==(const player_inputs&) const = default;
};
static_assert(sizeof(player_inputs) == 40);

struct dip_settings {
    bool free_play = true;
    bool four_players = true;
    int32_t country = 0;  // 0, 1 or 2
    bool video_clips = true;

    bool operator==(const dip_settings&) const = default;
};

class arcade_machine {
public:
    virtual ~arcade_machine() = default;

    virtual void reset() = 0;
    // Emulates until the next VBLANK.
    virtual void run_frame() = 0;
    virtual int32_t frame_width() const = 0;
    virtual int32_t frame_height() const = 0;
    // frame_width * frame_height pixels, top row first, each 0xAARRGGBB with alpha 0xFF.
    virtual const uint32_t* frame_buffer() const = 0;
    // Frames per second of the current video timing; 0 if the frame period is zero.
    virtual double frame_rate() const = 0;
    virtual void set_inputs(const player_inputs& inputs) = 0;
    virtual void set_dips(const dip_settings& dips) = 0;
    virtual int32_t sample_rate() const = 0;
    // Appends the mono samples of the emulated time since the previous call.
    virtual void fetch_audio(std::vector<float>& out) = 0;
    virtual std::vector<uint8_t> save_nvram() = 0;
    virtual void load_nvram(const std::vector<uint8_t>& data) = 0;
    virtual std::string debug_stats() = 0;
    virtual uint32_t main_pc() = 0;
    virtual device_t* main_device() = 0;
    virtual device_t* sound_device() = 0;
    virtual uint32_t ram_hash() = 0;
    virtual uint32_t rom_hash() = 0;
    virtual uint16_t peek(uint32_t bit_address) = 0;
    virtual void poke(uint32_t bit_address, uint16_t data, uint16_t mask) = 0;

    // Machine state (save states, rewind, full-state hashes): the board's kind, as written into
    // and checked against a saved state, and the one visit of everything that changes as the
    // board runs. Called between frames only.
    virtual const char* board_name() const = 0;
    virtual void visit_state(state_io& io) = 0;
};
