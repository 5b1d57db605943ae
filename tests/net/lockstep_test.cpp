// The lockstep exchange: programs on loopback running frames together, and hand-built 'i'
// and 'f' datagrams against a host and a client whose other end the test plays.
#include <gtest/gtest.h>

#include "lockstep_rig.h"
#include "net/session_texts.h"

using namespace net_test;

namespace {

// A host with one client played by hand through a scripted transport, running.
struct hand_client : session_rig {
    // The host plays against a client address the test speaks for, so nothing arrives unless give
    // delivers it.
    explicit hand_client(int32_t delay = 4) {
        auto transport = std::make_unique<scripted_transport>();
        sent = transport->sent;
        host = &add(std::move(transport));
        std::string status;
        host->host_session(7845, status);
        // A knock with version 1 from port 40000 makes that address the peer in slot 1.
        give(datagram('h').u16(1));
        // Ten bytes of game data; the host then waits in the transfer for its one client.
        host->start_game_as_host("dunkora", 1, dip_settings{}, std::vector<uint8_t>(10, 1), delay);
        // The client's 'a' reply with an empty text is what moves the host to running; the check
        // below throws otherwise.
        give(datagram('a').u8(1).u32(1).u32(0).u8(1).text(""));
        if (host->state() != session_state::running) throw std::runtime_error("not running");
    }
    void give(const std::vector<uint8_t>& bytes) { deliver(*host, client, bytes); }
    // 'i' from the client: its controls for frames first, first + 1, ...
    static datagram inputs(uint32_t slot, uint32_t acknowledged, uint32_t first, std::vector<uint16_t> keys,
                           uint32_t hash_frame = 0, uint32_t hash = 0) {
        // After the 10-byte header come: slot at 10, acknowledged frame at 11, first frame at 15,
        // key count at 19, 16-bit keys from 20, then the hash frame and the hash.
        datagram d('i');
        d.u8(slot).u32(acknowledged).u32(first).u8(uint32_t(keys.size()));
        for (uint16_t k : keys) d.u16(k);
        d.u32(hash_frame).u32(hash);
        return d;
    }
    // Feeds the client's idle controls up to (not including) `frame`, one datagram each.
    void feed_until(uint32_t frame) {
        // Starts at the input delay because frames below it are fixed at 0. Acknowledged stays 0,
        // so each call only adds controls.
        for (uint32_t f = host->input_delay(); f < frame; ++f) give(inputs(1, 0, f, {0}));
    }
    // The newest 'f' the host sent, after a send tick.
    std::vector<uint8_t> last_frames() {
        // Clearing first means only what this 10 ms tick sent is searched; an empty result means
        // no 'f' went out.
        sent->clear();
        step(10);
        for (auto it = sent->rbegin(); it != sent->rend(); ++it)
            if (it->bytes[0] == 'f') return it->bytes;
        return {};
    }
    // The port the scripted client speaks from; the host records its peer under this address.
    net_address client{loopback, 40000};
    net_session* host = nullptr;
    // Shared with the scripted transport, which keeps appending to it after being moved into the
    // host session.
    std::shared_ptr<std::vector<scripted_transport::sent_datagram>> sent;
};

// A client whose host the test plays through a scripted transport, with the data applied.
struct hand_host : session_rig {
    explicit hand_host(int32_t delay = 4) {
        auto transport = std::make_unique<scripted_transport>();
        sent = transport->sent;
        client = &add(std::move(transport));
        std::string status;
        // join_session sets the host address, and every reply here is delivered by hand.
        client->join_session("127.0.0.1", 7845, status);
        // A welcome as slot 1 of 2, so the client's controls go to player index 1.
        give(datagram('w').u8(1).u8(2));
        start_fields start;
        // Only the fields the client needs are set: the delay and a 10-byte size in one chunk.
        start.delay = uint32_t(delay);
        start.size = 10;
        start.chunks = 1;
        give(start_message(start));
        give(chunk_message(0, std::vector<uint8_t>(10, 1)));
        // The data is applied, but the client runs only once an 'f' arrives after this, as
        // a_client_runs_only_after_good_data_and_its_first_f checks.
        client->data_ready(true, "");
    }
    void give(const std::vector<uint8_t>& bytes) { deliver(*client, host, bytes); }
    // 'f' from the host: combined frames from `first`, each player 0's controls in the low word.
    static datagram frames(uint32_t first, std::vector<uint64_t> combined, uint8_t flags = 0,
                           std::optional<uint32_t> acknowledged = 0) {
        // After the header come: first frame at 10, count at 14, eight bytes per frame from 15,
        // the flags after them, and the acknowledged frame last unless it is left out.
        datagram d('f');
        d.u32(first).u8(uint32_t(combined.size()));
        // Low 32 bits first, then high.
        for (uint64_t c : combined) d.u32(uint32_t(c)).u32(uint32_t(c >> 32));
        d.u8(flags);
        // nullopt omits the field, so tests can send a datagram that ends after the flags.
        if (acknowledged) d.u32(*acknowledged);
        return d;
    }
    // Like last_frames, but finds the client's newest 'i' after one send tick.
    std::vector<uint8_t> last_inputs() {
        sent->clear();
        step(10);
        for (auto it = sent->rbegin(); it != sent->rend(); ++it)
            if (it->bytes[0] == 'i') return it->bytes;
        return {};
    }
    net_address host{loopback, 7845};
    net_session* client = nullptr;
    std::shared_ptr<std::vector<scripted_transport::sent_datagram>> sent;
};

// The fields of an 'f' as read back by read_frames.
struct frames_body {
    uint32_t first, count;
    uint8_t flags;
    uint32_t acknowledged;
};

// With count n, the flags are at 15 + 8n and the acknowledged frame at 16 + 8n. at() makes a
// missing or short datagram throw std::out_of_range and fail the test instead of reading past the
// end.
frames_body read_frames(const std::vector<uint8_t>& f) {
    const uint32_t count = f.at(14);
    return {u32_at(f, 10), count, f.at(15 + 8 * count), u32_at(f, 16 + 8 * count)};
}

// The fields of an 'i' as read back by read_inputs.
struct inputs_body {
    uint32_t slot, acknowledged, first, count, hash_frame, hash;
};

// With count n, the hash frame is at 20 + 2n and the hash at 24 + 2n.
inputs_body read_inputs(const std::vector<uint8_t>& i) {
    const uint32_t count = i.at(19);
    return {i.at(10), u32_at(i, 11), u32_at(i, 15), count, u32_at(i, 20 + 2 * count), u32_at(i, 24 + 2 * count)};
}

}  // namespace

TEST(lockstep, a_key_pressed_before_frame_10_acts_in_frame_14_on_every_program) {
    // Two clients and an input delay of 4: a control given while frame f is about to run is used
    // in frame f + 4.
    lockstep_rig rig(2, 4);
    // Player 2 (the first client) holds shoot only while frame 10 is about to run.
    rig.programs[1].keys = [](uint32_t frame) { return frame == 10 ? held(0, control_shoot) : player_inputs{}; };
    ASSERT_TRUE(rig.run_frames(30));
    for (size_t p = 0; p < rig.programs.size(); ++p) {
        const auto& fed = rig.programs[p].fed;
        for (uint32_t f = 0; f < 30; ++f) {
            player_inputs want;
            // Frame 14 is 10 plus the delay. Index 1 is the first client's slot, though it pressed
            // as player 0.
            if (f == 14) want.player[1][control_shoot] = 1;
            // Every program, the host included, must be fed the same inputs on every frame.
            EXPECT_EQ(fed[f], want) << "program " << p << ", frame " << f;
        }
    }
}

TEST(lockstep, every_player_controls_their_own_slot_and_all_programs_see_the_same) {
    // Four programs with a delay of 2.
    lockstep_rig rig(3, 2);
    // Each program presses with the first player's keys; the lockstep puts them in its slot.
    for (int32_t p = 0; p < 4; ++p)
        rig.programs[size_t(p)].keys = [p](uint32_t frame) {
            player_inputs in;
            // Each program rotates through the controls offset by its own index, so the slots can
            // be told apart.
            in.player[0][(frame + uint32_t(p)) % controls_per_player] = 1;
            in.player[1][control_coin] = 1;  // not this player's: ignored
            in.service_credit = 1;           // nobody's online
            in.test_switch = 1;
            return in;
        };
    ASSERT_TRUE(rig.run_frames(100));
    for (uint32_t f = 0; f < 100; ++f) {
        player_inputs want;
        // Frames 0 and 1 lie inside the delay and carry no controls. From frame 2 on, each player
        // shows what it pressed two frames earlier; at frame 2, player p holds control p.
        if (f >= 2)
            for (int32_t p = 0; p < 4; ++p) want.player[p][(f - 2 + uint32_t(p)) % controls_per_player] = 1;
        for (auto& program : rig.programs) ASSERT_EQ(program.fed[f], want) << "frame " << f;
    }
    // Identical inputs and hashes leave no desync flag.
    EXPECT_FALSE(rig.host().desync());
}

TEST(lockstep, a_host_alone_combines_its_own_controls_at_once_and_never_waits) {
    session_rig rig;
    net_session& host = rig.add_host();
    // No clients and no game data, so the start goes straight to running.
    host.start_game_as_host("dunkora", 1, dip_settings{}, {}, 3);
    ASSERT_EQ(host.state(), session_state::running);
    for (uint32_t f = 0; f < 1000; ++f) {
        rig.step(10);
        // Alone, the host never has to wait for anyone's controls.
        ASSERT_TRUE(host.can_advance()) << f;
        // The three frames of delay are always ready ahead.
        EXPECT_EQ(host.frames_ready(), 3);
        const player_inputs all = host.exchange_inputs(held(0, control_right));
        // The right control, held from frame 0, first acts at frame 3.
        EXPECT_EQ(all.player[0][control_right], f >= 3 ? 1 : 0);
        // The frame number doubles as its hash, so the hash history can be checked by key and by
        // value below.
        host.end_frame(f);
        EXPECT_EQ(host.stall_time(), 0u);
    }
    // Only the last 900 frames are kept, hashes every 30 of them.
    EXPECT_EQ(host.combined_history().begin()->first, 1000u - 900u);
    EXPECT_EQ(host.input_history(0).begin()->first, 1000u - 900u);
    // Within the kept range from 100, the first frame hashed is 120, the next multiple of 30, and
    // the last is 990.
    EXPECT_EQ(host.hash_history().begin()->first, 120u);
    EXPECT_EQ(host.hash_history().rbegin()->first, 990u);
    EXPECT_EQ(host.hash_history().at(990), 990u);
}

TEST(lockstep, a_client_silent_for_two_seconds_freezes_the_others_who_then_go_on) {
    lockstep_rig rig(2, 4);
    // Program 1 presses pass on every seventh frame, so its inputs vary and any mix-up shows in
    // the comparison below.
    rig.programs[1].keys = [](uint32_t frame) { return frame % 7 == 0 ? held(0, control_pass) : player_inputs{}; };
    ASSERT_TRUE(rig.run_frames(50));
    // The second client stops polling and emulating, and the rig also mutes its session.
    rig.programs[2].muted = true;
    rig.mute(rig.client(2));
    for (int i = 0; i < 20; ++i) rig.tick();  // the inputs already sent run out
    // The frame counts once the others have run out of its controls; neither may grow while it
    // stays silent.
    const size_t host_frames = rig.programs[0].fed.size(), other_frames = rig.programs[1].fed.size();
    uint32_t waited = 0;
    // 1800 ms of silence, recording the highest stall seen, which must reach 1700 ms.
    for (int i = 0; i < 180; ++i) {
        rig.tick();
        waited = std::max(waited, rig.host().stall_time());
    }
    EXPECT_EQ(rig.programs[0].fed.size(), host_frames);
    EXPECT_EQ(rig.programs[1].fed.size(), other_frames);
    // Both the host and the other client report the stall.
    EXPECT_GT(rig.host().stall_time(), 400u);
    EXPECT_GT(rig.client(1).stall_time(), 400u);
    EXPECT_GE(waited, 1700u);

    // Both the program and its session are unmuted, so it can catch up.
    rig.programs[2].muted = false;
    rig.muted.assign(rig.muted.size(), false);
    ASSERT_TRUE(rig.run_frames(host_frames + 100));
    // Under two seconds of silence does not end the session, and the stall clears once frames move
    // again.
    EXPECT_EQ(rig.host().role(), session_role::host);
    EXPECT_EQ(rig.host().stall_time(), 0u);
    // After the freeze, every program was fed the same inputs on every frame.
    for (size_t f = 0; f < host_frames + 100; ++f) {
        EXPECT_EQ(rig.programs[1].fed[f], rig.programs[0].fed[f]) << f;
        EXPECT_EQ(rig.programs[2].fed[f], rig.programs[0].fed[f]) << f;
    }
}

TEST(lockstep, a_hash_that_differs_on_frame_30_raises_the_flag_on_both_sides_but_frame_0_is_never_compared) {
    struct case_ {
        uint32_t differing_frame;
        bool desync;
    };
    // Only multiples of 30 are compared, and never frame 0. So a bad hash at 0 or 31 goes
    // unnoticed, while 30 and 60 raise the flag.
    for (const case_ c : {case_{0, false}, case_{30, true}, case_{60, true}, case_{31, false}}) {
        lockstep_rig rig(2, 4);
        // Only the second client computes a different hash, and only on the chosen frame.
        rig.programs[2].emulate = [&](uint32_t frame, const player_inputs&) {
            return frame == c.differing_frame ? 0xBAD : 0xC0FFEE00u + frame;
        };
        ASSERT_TRUE(rig.run_frames(120));
        // Extra ticks let the hashes and the flag travel between programs.
        for (int32_t i = 0; i < 40; ++i) rig.tick();
        // The flag reaches every program, including the client whose hash was right.
        for (size_t p = 0; p < 3; ++p)
            EXPECT_EQ(rig.programs[p].session->desync(), c.desync) << "frame " << c.differing_frame << ", program " << p;
    }
}

TEST(lockstep, hashes_of_forgotten_frames_are_not_compared) {
    // Delay 1, so each frame f + 1 needs one 'i' from the client.
    hand_client rig(1);
    net_session& host = *rig.host;
    for (uint32_t f = 0; f < 1000; ++f) {
        // Sends the client's control for the next frame and acknowledges up to f.
        rig.give(hand_client::inputs(1, f, f + 1, {0}));
        ASSERT_TRUE(host.can_advance()) << f;
        host.exchange_inputs({});
        // Frames 30 and 990 get a hash that differs from the client's 0x2222.
        host.end_frame(f == 30 || f == 990 ? 0x1111 : 0x2222);
    }
    rig.give(hand_client::inputs(1, 0, 0, {}, 30, 0x2222));  // frame 30 differed, but it is gone
    EXPECT_FALSE(host.desync());
    rig.give(hand_client::inputs(1, 0, 0, {}, 960, 0x2222));  // kept and equal
    EXPECT_FALSE(host.desync());
    rig.give(hand_client::inputs(1, 0, 0, {}, 990, 0x2222).bytes);
    EXPECT_TRUE(host.desync());
    // The host passes the desync on to the client as flags 1 in its next 'f'.
    EXPECT_EQ(read_frames(rig.last_frames()).flags, 1);
}

TEST(lockstep, an_i_with_another_slot_or_cut_short_changes_nothing_it_should_not) {
    hand_client rig;
    net_session& host = *rig.host;
    // Frame 0 gets a hash, the only frame hashed so far.
    host.end_frame(0x99);  // frame 0 hashed
    // Slot 2 is not this address's slot, so the whole 'i' is dropped: no keys, no acknowledgement,
    // no hash check.
    rig.give(hand_client::inputs(2, 10, 4, {0x1F, 0x1F}, 30, 1));
    EXPECT_EQ(host.input_history(1).size(), 4u);  // the prefilled frames only
    EXPECT_EQ(host.peers()[0].acknowledged_frame, 0u);

    // Cut inside the inputs: the whole ones are taken, the hash is not read.
    datagram cut = hand_client::inputs(1, 2, 4, {0x11, 0x22, 0x33}, 0, 0);
    // Removes the 8 bytes of hash frame and hash, plus one byte of the third key, leaving that key
    // half there.
    cut.bytes.resize(cut.bytes.size() - 8 - 1);
    rig.give(cut);
    EXPECT_EQ(host.input_history(1).at(4), 0x11);
    EXPECT_EQ(host.input_history(1).at(5), 0x22);
    EXPECT_EQ(host.input_history(1).count(6), 0u);
    // The acknowledgement, which comes before the keys, is still taken.
    EXPECT_EQ(host.peers()[0].acknowledged_frame, 2u);

    // A hash frame whose hash is cut off would read as hash 0: not a mismatch.
    datagram no_hash = hand_client::inputs(1, 2, 6, {}, 30, 0);
    // Cuts the last two bytes of the hash, leaving the hash frame whole.
    no_hash.bytes.resize(no_hash.bytes.size() - 2);
    host.end_frame(1);  // nothing at 30 yet, so make frame 30's hash real first
    // Hashes frames 1 through 30, with frame 30 at 0x77, so a hash misread as 0 would differ.
    for (uint32_t f = 2; f <= 30; ++f) host.end_frame(f == 30 ? 0x77 : 0);
    rig.give(no_hash);
    EXPECT_FALSE(host.desync());
    // Inputs below the input delay are fixed at 0.
    rig.give(hand_client::inputs(1, 2, 0, {0x1FF, 0x1FF, 0x1FF, 0x1FF}));
    for (uint32_t f = 0; f < 4; ++f) EXPECT_EQ(host.input_history(1).at(f), 0) << f;
}

TEST(lockstep, the_host_sends_at_most_the_newest_32_combined_frames_and_what_the_client_lacks) {
    // Delay 1, so the host's own control for frame f + 1 is combined while it runs frame f.
    hand_client rig(1);
    net_session& host = *rig.host;
    // Client controls for frames 1 to 49, so the host is never held up by them.
    rig.feed_until(50);
    for (uint32_t f = 0; f < 40; ++f) {
        ASSERT_TRUE(host.can_advance());
        host.exchange_inputs({});
        host.end_frame(0);
    }
    ASSERT_EQ(host.next_combined(), 41u);  // the host's own controls reach frame 40
    frames_body f = read_frames(rig.last_frames());
    // Combined frames 0 to 40 exist and the client has acknowledged none, yet only the newest 32,
    // frames 9 to 40, go.
    EXPECT_EQ(f.first, 9u);
    EXPECT_EQ(f.count, 32u);
    EXPECT_EQ(f.acknowledged, 50u);  // the client's controls are held up to frame 49

    // The client now acknowledges up to 30, so the host sends frames 30 to 40.
    rig.give(hand_client::inputs(1, 30, 0, {}));
    f = read_frames(rig.last_frames());
    EXPECT_EQ(f.first, 30u);
    EXPECT_EQ(f.count, 11u);
    // Acknowledging 41 means the client has everything, which gives an empty 'f'.
    rig.give(hand_client::inputs(1, 41, 0, {}));
    EXPECT_EQ(read_frames(rig.last_frames()).count, 0u);
    rig.give(hand_client::inputs(1, 20, 0, {}));  // never backwards
    // A lower acknowledgement is ignored, so sending still starts at 41.
    EXPECT_EQ(read_frames(rig.last_frames()).first, 41u);
}

TEST(lockstep, an_acknowledgement_beyond_the_combined_frames_does_not_silence_the_host_for_good) {
    hand_client rig(1);
    net_session& host = *rig.host;
    // An acknowledgement far beyond anything combined is clamped to next_combined.
    rig.give(hand_client::inputs(1, 0xFFFFFFFF, 0, {}));
    EXPECT_EQ(host.peers()[0].acknowledged_frame, host.next_combined());
    // Controls for frames 1 to 19 let the host run ten frames.
    rig.feed_until(20);
    for (uint32_t f = 0; f < 10; ++f) {
        host.exchange_inputs({});
        host.end_frame(0);
    }
    const frames_body f = read_frames(rig.last_frames());
    EXPECT_EQ(f.first, 1u);  // from the old clamp: frames 1 to 10 are still sent
    EXPECT_EQ(f.count, 10u);
}

TEST(lockstep, the_host_keeps_a_clients_controls_only_up_to_64_frames_beyond_the_combined_ones) {
    // Delay 4: frames 0 to 3 are prefilled and next_combined is 4.
    hand_client rig(4);
    net_session& host = *rig.host;
    ASSERT_EQ(host.next_combined(), 4u);
    std::vector<uint16_t> keys(32, 0x3);
    rig.give(hand_client::inputs(1, 0, 40, keys));     // frames 40-71: up to 67 kept
    rig.give(hand_client::inputs(1, 0, 0xFFFFFFF0, keys));  // wraps: none kept
    const auto& history = host.input_history(1);
    // 4 + 64 - 1 = 67 is the last frame kept, so frames 68 to 71 are dropped.
    EXPECT_EQ(history.rbegin()->first, 67u);
    EXPECT_EQ(history.count(40), 1u);
    // Four prefilled frames plus 40 to 67, and nothing from the wrapping datagram.
    EXPECT_EQ(history.size(), 4u + 28u);
}

TEST(lockstep, a_client_sends_at_most_its_newest_32_inputs_from_what_the_host_lacks) {
    hand_host rig(4);
    net_session& client = *rig.client;
    // The host says it holds only up to frame 5 of this client's controls.
    std::vector<uint64_t> combined(60, 0);
    // Combined frames 4 to 63 start the client running. The host names 6, acknowledging this
    // client's controls only up to frame 5.
    rig.give(hand_host::frames(4, combined, 0, 6));
    ASSERT_EQ(client.state(), session_state::running);
    for (uint32_t f = 0; f < 50; ++f) {
        ASSERT_TRUE(client.can_advance()) << f;
        // Up, pressed as player 0; the session places it into slot 1.
        client.exchange_inputs(held(0, control_up));
        // The frame number as the hash, so the reported hash equals its frame.
        client.end_frame(f);
    }
    // Its own controls reach frame 53; the host lacks 6 onwards: the newest 32 go.
    inputs_body i = read_inputs(rig.last_inputs());
    EXPECT_EQ(i.slot, 1u);
    // Frames 22 to 53.
    EXPECT_EQ(i.first, 54u - 32u);
    EXPECT_EQ(i.count, 32u);
    EXPECT_EQ(i.acknowledged, 64u);  // first frame it lacks
    // 30 is the newest multiple of 30 the client has hashed after frames 0 to 49.
    EXPECT_EQ(i.hash_frame, 30u);
    EXPECT_EQ(i.hash, 30u);

    // Acknowledging 50 leaves frames 50 to 53 to send.
    rig.give(hand_host::frames(0, {}, 0, 50));
    i = read_inputs(rig.last_inputs());
    EXPECT_EQ(i.first, 50u);
    EXPECT_EQ(i.count, 4u);
    // 54 is past the client's newest control, which gives an empty 'i'.
    rig.give(hand_host::frames(0, {}, 0, 54));
    EXPECT_EQ(read_inputs(rig.last_inputs()).count, 0u);
}

TEST(lockstep, a_client_keeps_combined_frames_only_up_to_64_beyond_its_frame_and_reads_f_carefully) {
    hand_host rig(4);
    net_session& client = *rig.client;
    // Frames 40 to 71 arrive, but frame 0 plus 64 allows only up to 63.
    rig.give(hand_host::frames(40, std::vector<uint64_t>(32, 0x5)));
    EXPECT_EQ(client.combined_history().rbegin()->first, 63u);
    EXPECT_EQ(client.frames_ready(), 4);  // 0-3 prefilled, 4 missing
    rig.give(hand_host::frames(0xFFFFFFF8, std::vector<uint64_t>(16, 0x5)));  // wraps: none kept
    // Four prefilled frames plus 40 to 63.
    EXPECT_EQ(client.combined_history().size(), 4u + 24u);

    // Cut in the frames: the rest is not used, not even the desync flag.
    datagram cut = hand_host::frames(4, {0x1, 0x2}, 1, 9);
    // Drops the acknowledged field, the flags and three bytes of the second frame, leaving that
    // frame incomplete.
    cut.bytes.resize(cut.bytes.size() - 4 - 1 - 3);
    rig.give(cut);
    // The whole first frame is kept.
    EXPECT_EQ(client.combined_history().at(4), 0x1u);
    EXPECT_EQ(client.combined_history().count(5), 0u);
    // The flag was set but sits after the cut, so it is not read.
    EXPECT_FALSE(client.desync());
    // Frame 4 arrived, so frames 0 to 4 are ready.
    EXPECT_EQ(client.frames_ready(), 5);
    // Without the acknowledged field the flag still counts.
    rig.give(hand_host::frames(5, {0x2}, 1, std::nullopt));
    EXPECT_TRUE(client.desync());
    // Frame 5 from the same datagram is taken too.
    EXPECT_EQ(client.frames_ready(), 6);
}

TEST(lockstep, a_client_runs_only_after_good_data_and_its_first_f) {
    session_rig rig;
    auto transport = std::make_unique<scripted_transport>();
    net_session& client = rig.add(std::move(transport));
    std::string status;
    client.join_session("127.0.0.1", 7845, status);
    const net_address host{loopback, 7845};
    deliver(client, host, datagram('w').u8(1).u8(2));
    start_fields start;
    start.size = 10;
    start.chunks = 1;
    deliver(client, host, start_message(start));
    deliver(client, host, chunk_message(0, std::vector<uint8_t>(10, 1)));
    // An 'f' that arrives before data_ready does not start the client.
    deliver(client, host, hand_host::frames(4, {0x1}));
    EXPECT_EQ(client.state(), session_state::transfer);  // the data is not applied yet
    EXPECT_FALSE(client.can_advance());
    // Applying the data alone does not start it either.
    client.data_ready(true, "");
    EXPECT_EQ(client.state(), session_state::transfer);
    // The first 'f' after the data is applied moves it to running.
    deliver(client, host, hand_host::frames(4, {0x1}));
    EXPECT_EQ(client.state(), session_state::running);
    EXPECT_TRUE(client.can_advance());
    // Prefilled frames 0 to 3 plus frame 4.
    EXPECT_EQ(client.frames_ready(), 5);
}

TEST(lockstep, a_game_stalled_by_a_client_that_still_talks_ends_naming_it) {
    language_guard language;
    english = true;
    hand_client rig;
    net_session& host = *rig.host;
    // After the four delay frames, the host needs the client's control for frame 4, which never
    // arrives.
    for (uint32_t f = 0; f < 4; ++f) {
        host.exchange_inputs({});
        host.end_frame(0);
    }
    // The client keeps talking but never sends a control.
    for (int i = 0; i < 1200 && host.role() != session_role::none; ++i) {
        // Keeps the client heard, so the end comes from the stall and not from silence.
        rig.give(hand_client::inputs(1, 0, 0, {}));
        rig.step(10);
        // After about a second of stall, the host is still waiting.
        if (i == 100) {
            EXPECT_GT(host.stall_time(), 900u);
            EXPECT_EQ(host.role(), session_role::host);
        }
    }
    EXPECT_EQ(host.role(), session_role::none);
    // The client in slot 1 is named P2.
    EXPECT_EQ(host.closing_message(), "lost the connection with P2");
    // The rig clock ends between 11000 and 11200 ms.
    EXPECT_GT(rig.now, 1000u + 10000u);
    EXPECT_LT(rig.now, 1000u + 10200u);
}

TEST(lockstep, a_client_whose_controls_the_host_ignores_gives_up_after_12_seconds) {
    language_guard language;
    english = true;
    struct case_ {
        uint32_t acknowledged;
        const char* text;
    };
    // With acknowledged 0 the closing text names P2; with 9 it names the host.
    for (const case_ c : {case_{0, "lost the connection with P2"}, case_{9, "lost the connection with the host"}}) {
        hand_host rig;
        net_session& client = *rig.client;
        // An 'f' from frame 4 with no combined frames starts the client but gives it nothing to
        // run past frame 3.
        rig.give(hand_host::frames(4, {}, 0, c.acknowledged));
        for (uint32_t f = 0; f < 4; ++f) {
            client.exchange_inputs({});
            client.end_frame(0);
        }
        // The time when the client runs out of combined frames.
        const uint32_t stalled_at = rig.now;
        for (int i = 0; i < 1500 && client.role() != session_role::none; ++i) {
            // The host keeps talking, so only the stall ends the game.
            rig.give(hand_host::frames(4, {}, 0, c.acknowledged));
            rig.step(10);
        }
        EXPECT_EQ(client.closing_message(), c.text);
        // The end comes 12000 to 12100 ms after the stall.
        EXPECT_GT(rig.now - stalled_at, 12000u);
        EXPECT_LT(rig.now - stalled_at, 12100u);
    }
}

TEST(lockstep, a_host_text_with_a_port_joins_that_port) {
    struct case_ {
        const char* text;
        const char* host;
        uint16_t port;
    };
    // Only a trailing colon followed by a number from 1 to 65535 is split off. An empty host, an
    // empty, zero or too large port, or any other character leaves both the text and the default
    // 7845 unchanged.
    for (const case_ c : {case_{"1.2.3.4:7846", "1.2.3.4", 7846}, case_{"example.org:1", "example.org", 1},
                          case_{"1.2.3.4", "1.2.3.4", 7845}, case_{"1.2.3.4:", "1.2.3.4:", 7845},
                          case_{"1.2.3.4:0", "1.2.3.4:0", 7845}, case_{"1.2.3.4:65536", "1.2.3.4:65536", 7845},
                          case_{"1.2.3.4:123456", "1.2.3.4:123456", 7845}, case_{":80", ":80", 7845},
                          case_{"1.2.3.4:8a", "1.2.3.4:8a", 7845}}) {
        std::string host = c.text;
        uint16_t port = 7845;
        // Works in place: the host text loses its port only when the port is taken.
        split_host_port(host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }

    session_rig rig;
    net_session& host = rig.add_host();
    net_session& client = rig.add();
    std::string status;
    // The port in the text wins over the 1 passed as the port argument.
    ASSERT_TRUE(client.join_session("127.0.0.1:" + std::to_string(host.local_port()), 1, status)) << status;
    // Being welcomed into slot 1 shows the client reached the host's real port.
    EXPECT_TRUE(rig.run_until([&] { return client.my_slot() == 1; }));
}
