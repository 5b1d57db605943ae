// Two programs in one process, each with its own board running a board's system-test
// program, play 2000 frames in lockstep over a link that loses and reorders datagrams. The
// client's board is set up from what the host sent (NVRAM, DIP switches), as the lobby does.
// Both must see the same RAM hash on every frame, and a third board run offline with the
// combined controls must too.
#include <gtest/gtest.h>

#include <filesystem>

#include "boards/kestrel_machine.h"
#include "boards/machine_state.h"
#include "net/lockstep_rig.h"
#include "boards/osprey_machine.h"
#include "system_test_data/system_test_images.h"

using namespace net_test;

namespace {

constexpr uint32_t frames = 2000;

std::unique_ptr<arcade_machine> make_board_a() {
    static const board_a_images images =
        system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test");
    return std::make_unique<kestrel_machine>(board_a_images(images));
}

std::unique_ptr<arcade_machine> make_board_b() {
    static const board_b_images images = system_test_images::build_osprey(
        std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test_osprey");
    return std::make_unique<osprey_machine>(board_b_images(images));
}

// Each board with its system-test program.
struct system_test_board {
    const char* name;
    std::unique_ptr<arcade_machine> (*make)();
};

const system_test_board boards[] = {{"board_a", make_board_a}, {"board_b", make_board_b}};

class lockstep_boards : public ::testing::TestWithParam<system_test_board> {
protected:
    std::unique_ptr<arcade_machine> make_system_test_board() { return GetParam().make(); }
};

// Each program's own player presses with the first player's keys, in stretches that overlap
// the other player's.
player_inputs host_keys(uint32_t frame) {
    player_inputs in;
    const uint32_t phase = frame % 300;
    in.player[0][control_right] = phase >= 20 && phase < 90;
    in.player[0][control_left] = phase >= 120 && phase < 160;
    in.player[0][control_turbo] = phase >= 60 && phase < 70;
    in.player[0][control_coin] = frame == 500;
    return in;
}

player_inputs client_keys(uint32_t frame) {
    player_inputs in;
    const uint32_t phase = (frame + 37) % 250;
    in.player[0][control_shoot] = phase < 30;
    in.player[0][control_up] = phase >= 100 && phase < 140;
    in.player[0][control_start] = frame == 777;
    return in;
}

}  // namespace

TEST_P(lockstep_boards, two_boards_stay_identical_over_a_lossy_reordering_link_and_match_an_offline_run) {
    std::vector<lossy_transport*> links;
    auto lossy = [&](uint32_t i) {
        auto link = std::make_unique<lossy_transport>(0.2, 0.2, 1000 + i);
        links.push_back(link.get());
        return std::unique_ptr<datagram_transport>(std::move(link));
    };

    // The host's save file from an earlier run, so there is CMOS worth sending.
    std::vector<uint8_t> save_file;
    {
        auto earlier = make_system_test_board();
        earlier->reset();
        for (int i = 0; i < 20; ++i) earlier->run_frame();
        save_file = earlier->save_nvram();
    }
    // Set up as the program does: the host from its file and settings, the client from what
    // the host sent; each board is reset once, after its memory and switches are in (a second
    // reset arms the board's timers in another order, and the full states differ).
    auto host_board = make_system_test_board();
    host_board->load_nvram(save_file);
    dip_settings dips;
    dips.free_play = false;
    dips.country = 1;
    host_board->set_dips(dips);
    host_board->reset();
    const std::vector<uint8_t> nvram = host_board->save_nvram();

    lockstep_rig rig(1, 5, lossy, nvram, dips);
    ASSERT_EQ(rig.client(1).game_data(), nvram);
    auto client_board = make_system_test_board();
    client_board->load_nvram(rig.client(1).game_data());
    client_board->set_dips(rig.client(1).dips());
    client_board->reset();

    // Each side's full state after the last compared frame (one may run on a little).
    uint64_t host_state = 0, client_state = 0;
    auto emulate_on = [](arcade_machine& board, uint64_t& state) {
        return [&board, &state](uint32_t frame, const player_inputs& all) {
            board.set_inputs(all);
            board.run_frame();
            if (frame == frames - 1) state = machine_state_hash(board, false);
            return board.ram_hash();
        };
    };
    rig.programs[0].keys = host_keys;
    rig.programs[0].emulate = emulate_on(*host_board, host_state);
    rig.programs[1].keys = client_keys;
    rig.programs[1].emulate = emulate_on(*client_board, client_state);
    ASSERT_TRUE(rig.run_frames(frames, 600000));

    EXPECT_GT(links[0]->dropped, links[0]->sent / 10);
    EXPECT_GT(links[1]->dropped, links[1]->sent / 10);
    const auto& host = rig.programs[0];
    const auto& client = rig.programs[1];
    EXPECT_FALSE(rig.host().desync());
    EXPECT_FALSE(rig.client(1).desync());
    for (uint32_t f = 0; f < frames; ++f) {
        ASSERT_EQ(client.fed[f], host.fed[f]) << "frame " << f;
        ASSERT_EQ(client.hashes[f], host.hashes[f]) << "frame " << f;
    }
    // The controls moved the sprite both ways and both players' buttons arrived.
    int32_t p1_right = 0, p2_shoot = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        p1_right += host.fed[f].player[0][control_right];
        p2_shoot += host.fed[f].player[1][control_shoot];
    }
    EXPECT_GT(p1_right, 300);
    EXPECT_GT(p2_shoot, 200);

    // The same start and the same combined controls, without any network.
    auto offline = make_system_test_board();
    offline->load_nvram(save_file);
    offline->set_dips(dips);
    offline->reset();
    for (uint32_t f = 0; f < frames; ++f) {
        offline->set_inputs(host.fed[f]);
        offline->run_frame();
        ASSERT_EQ(offline->ram_hash(), host.hashes[f]) << "frame " << f;
    }
    // Every other part of the machines too: video RAM, sound board, timers.
    EXPECT_EQ(client_state, host_state);
    EXPECT_EQ(machine_state_hash(*offline, false), host_state);
}

INSTANTIATE_TEST_SUITE_P(system_tests, lockstep_boards, ::testing::ValuesIn(boards),
                         [](const ::testing::TestParamInfo<system_test_board>& info) { return info.param.name; });
