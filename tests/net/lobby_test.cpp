// Joining, refusing, renumbering and keeping the lobby current, with real sessions on
// loopback and a clock the test moves.
#include <gtest/gtest.h>

#include "net_rig.h"

using namespace net_test;

namespace {

// A client's slot is -1 until the host takes it in, and the refused fifth program below stays
// there. The host holds 0, so a slot of 1 or more can only come from a welcome.
bool welcomed(const net_session& client) { return client.my_slot() >= 1; }

// The host and `clients` clients, each one welcomed before the next one knocks.
struct lobby : session_rig {
    // Each client must be welcomed before the next is added, so the host sees the knocks in vector
    // order and clients[i] ends up in slot i + 1. A constructor cannot use ASSERT, so a client
    // never welcomed within run_until's limit throws instead.
    explicit lobby(int clients) {
        host = &add_host();
        for (int i = 0; i < clients; ++i) {
            net_session& client = add_client(host->local_port());
            if (!run_until([&] { return welcomed(client); })) throw std::runtime_error("not welcomed");
            this->clients.push_back(&client);
        }
    }
    // Points into the rig's own sessions, so it stays valid only while this rig lives.
    net_session* host = nullptr;
    // In join order, which is also slot order while nobody leaves.
    std::vector<net_session*> clients;
};

}  // namespace

TEST(session_lobby, a_host_alone_starts_straight_into_the_running_state) {
    session_rig rig;
    net_session& host = rig.add_host();
    EXPECT_EQ(host.role(), session_role::host);
    EXPECT_EQ(host.my_slot(), 0);
    EXPECT_EQ(host.player_count(), 1);
    // Nothing can be emulated before the start, even with no peer to wait for.
    EXPECT_FALSE(host.can_advance());
    // Asks for an input delay of 40 with 2048 bytes of game data. With no clients there is nobody
    // to transfer to, and the state goes straight to running.
    host.start_game_as_host("dunkora", 1, {}, std::vector<uint8_t>(2048, 5), 40);
    EXPECT_EQ(host.state(), session_state::running);
    EXPECT_EQ(host.input_delay(), 15);  // clamped
    // The 2048 bytes are split into two chunks even though no client will ask for them.
    EXPECT_EQ(host.chunk_count(), 2);
    EXPECT_TRUE(host.can_advance());
    // A second without any peer must not end a lone host, since there is nobody whose silence
    // could time out.
    rig.run_for(1000);
    EXPECT_EQ(host.role(), session_role::host);
}

TEST(session_lobby, clients_get_slots_in_join_order_and_a_fifth_program_is_refused) {
    // The guard puts the language back when the test ends, because english is shared by every
    // test.
    language_guard guard;
    english = true;
    lobby rig(3);
    net_session& host = *rig.host;
    ASSERT_EQ(host.peers().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The host's peer list keeps join order and numbers from 1, the host itself being slot 0.
        EXPECT_EQ(host.peers()[size_t(i)].slot, i + 1);
        // Each peer is recorded under the address its datagrams came from: loopback plus the
        // client's own port.
        EXPECT_EQ(host.peers()[size_t(i)].address, (net_address{loopback, rig.clients[size_t(i)]->local_port()}));
    }
    EXPECT_EQ(host.player_count(), 4);
    // The earlier clients learn the final count from the lobby message.
    ASSERT_TRUE(rig.run_until([&] {
        // Earlier clients were welcomed with a smaller count, and only a later lobby message
        // brings them to 4, so this waits instead of checking at once.
        return std::all_of(rig.clients.begin(), rig.clients.end(), [](auto* c) { return c->player_count() == 4; });
    }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.clients[size_t(i)]->my_slot(), i + 1);

    // Host plus three clients makes 4 players, the limit the refusal text below gives in brackets.
    net_session& fifth = rig.add_client(host.local_port());
    ASSERT_TRUE(rig.run_until([&] { return fifth.role() == session_role::none; }));
    // Only the prefix follows the language setting; the reason itself is always in both languages.
    EXPECT_EQ(fifth.closing_message(), "rejected: la partida esta llena / the game is full (4)");
    // A refused client never gets a slot and stays at -1.
    EXPECT_EQ(fifth.my_slot(), -1);
    // The refusal must leave the host's count and peer list as they were.
    EXPECT_EQ(host.player_count(), 4);
    EXPECT_EQ(host.peers().size(), 3u);
}

TEST(session_lobby, a_knock_with_another_version_or_none_is_refused_with_the_version_text) {
    session_rig rig;
    net_session& host = rig.add_host();
    // Sends hand-built bytes, so the knocks can carry versions no real session would send.
    raw_peer stranger;
    // Three knocks are stamped with time 77: one has version 2 as a 16-bit field, one has no
    // version at all, and one has a single byte where the 16 bits belong. All three must get the
    // same refusal.
    for (const std::vector<uint8_t>& hello : {datagram('h', 77).u16(2).bytes, datagram('h', 77).bytes,
                                              datagram('h', 77).u8(1).bytes}) {
        stranger.send(host.local_port(), hello);
        // One step lets the host poll and answer, and each refusal is exactly one reply.
        rig.step();
        const auto replies = stranger.receive_all();
        ASSERT_EQ(replies.size(), 1u);
        const std::vector<uint8_t>& r = replies[0].second;
        // The type byte 'r' followed by 'J' marks a refusal to join, and the host's own clock
        // follows at offset 2.
        EXPECT_EQ(r[0], 'r');
        EXPECT_EQ(r[1], 'J');
        EXPECT_EQ(u32_at(r, 2), rig.now);
        EXPECT_EQ(u32_at(r, 6), 77u);  // the knock's own time, unchanged
        // The version text is in both languages whatever the setting.
        EXPECT_EQ(text_of(r, 10), "version distinta de Dunkora Recomp / different Dunkora Recomp version");
        // Nothing follows the text: the reply is 11 bytes plus the text's length.
        EXPECT_EQ(r.size(), 11 + text_of(r, 10).size());
    }
    // None of the refused knocks adds a peer.
    EXPECT_TRUE(host.peers().empty());
    EXPECT_EQ(host.player_count(), 1);
}

TEST(session_lobby, knocking_after_the_start_is_refused) {
    language_guard guard;
    // Runs twice, so both prefixes are checked against the same bilingual reason.
    for (bool in_english : {true, false}) {
        english = in_english;
        // Each pass needs a fresh lobby, as a started host refuses every new knock.
        lobby rig(1);
        rig.host->start_game_as_host("dunkora", 1, {}, std::vector<uint8_t>(100, 1), 4);
        net_session& late = rig.add_client(rig.host->local_port());
        ASSERT_TRUE(rig.run_until([&] { return late.role() == session_role::none; }));
        EXPECT_EQ(late.closing_message(), std::string(in_english ? "rejected: " : "rechazado: ") +
                                              "la partida ya ha empezado / the game has already started");
        // The refused program never enters the host's list, which keeps its one client.
        EXPECT_EQ(rig.host->peers().size(), 1u);
    }
}

TEST(session_lobby, a_client_leaving_or_falling_silent_moves_the_later_ones_down) {
    lobby rig(3);
    net_session& host = *rig.host;
    // Kept by address, because the third client's index in host.peers() changes when the first one
    // leaves.
    const net_address third{loopback, rig.clients[2]->local_port()};

    // Closing sends word to the host, so one step is enough for it to drop the client, with no
    // timeout involved.
    rig.clients[0]->close_session();
    rig.step();
    ASSERT_EQ(host.peers().size(), 2u);
    EXPECT_EQ(host.player_count(), 3);
    // The third client moves from index 2 to index 1 and from slot 3 to slot 2: the gap closes
    // instead of staying empty.
    EXPECT_EQ(host.peers()[1].address, third);
    EXPECT_EQ(host.peers()[1].slot, 2);
    EXPECT_EQ(rig.clients[0]->closing_message(), "");  // closed by the user: no text
    // Clients learn their new slots only from the next lobby message, so this waits for it.
    ASSERT_TRUE(rig.run_until([&] { return rig.clients[1]->my_slot() == 1 && rig.clients[2]->my_slot() == 2; }));
    EXPECT_EQ(rig.clients[1]->player_count(), 3);
    EXPECT_EQ(rig.clients[2]->player_count(), 3);

    // Silence in the lobby drops the client without a word and closes the gap the same way.
    rig.mute(*rig.clients[1]);
    // With no goodbye, the host can only notice the silence by its own clock. The 11000 ms of rig
    // time bounds how long that may take.
    ASSERT_TRUE(rig.run_until([&] { return host.peers().size() == 1; }, 11000, 100));
    // Losing a client in the lobby must not end the host's session or leave a closing text.
    EXPECT_EQ(host.role(), session_role::host);
    EXPECT_EQ(host.closing_message(), "");
    EXPECT_EQ(host.peers()[0].address, third);
    // The last remaining client goes down to slot 1 and a count of 2.
    ASSERT_TRUE(rig.run_until([&] { return rig.clients[2]->my_slot() == 1; }));
    EXPECT_EQ(rig.clients[2]->player_count(), 2);
}

TEST(session_lobby, a_client_knocks_every_slow_tick_until_welcomed_then_every_400_ms_until_the_start) {
    session_rig rig;
    // The scripted transport delivers nothing anywhere. It records each datagram in a vector
    // shared through `sent`, which the test keeps after the transport is moved into the session.
    auto transport = std::make_unique<scripted_transport>();
    auto sent = transport->sent;
    net_session& client = rig.add(std::move(transport));
    std::string status;
    // Joining needs only the address text; no host answers unless the test delivers its datagrams.
    ASSERT_TRUE(client.join_session("127.0.0.1", 7845, status));
    const net_address host{loopback, 7845};
    auto hellos = [&] {
        return std::count_if(sent->begin(), sent->end(), [](auto& d) { return d.bytes[0] == 'h'; });
    };
    rig.run_for(1000);
    // Nine or more knocks in 1000 ms while nothing answers.
    EXPECT_GE(hellos(), 9);
    for (const auto& d : *sent) {
        EXPECT_EQ(d.to, host);
        // Every knock is a header stamped with the client's time at sending, plus version 1 as a
        // 16-bit field. This is the same shape the host refuses for any other version.
        EXPECT_EQ(d.bytes, datagram('h', u32_at(d.bytes, 2)).u16(1).bytes);
    }
    // A welcome giving slot 1 of 2 ends the fast knocking.
    deliver(client, host, datagram('w').u8(1).u8(2));
    sent->clear();
    rig.run_for(2000);
    // After the welcome, 2000 ms hold 4 or 5 knocks: one every 400 ms, with the count depending on
    // where the first one falls.
    EXPECT_GE(hellos(), 4);
    EXPECT_LE(hellos(), 5);
    // The start message ends knocking altogether.
    deliver(client, host, start_message({}));
    sent->clear();
    rig.run_for(1000);
    EXPECT_EQ(hellos(), 0);
}

TEST(session_lobby, a_client_takes_only_whole_and_sensible_slots_and_only_before_the_start) {
    struct slot_case {
        char type;
        std::vector<uint8_t> body;
        int32_t slot, count;  // what the client holds afterwards, from slot 1 of 2
    };
    // 'w' is slot then count; 'l' is count then slot.
    const std::vector<slot_case> cases = {
        {'w', {2, 3}, 2, 3},  {'l', {4, 3}, 3, 4},  {'w', {3, 3}, 1, 2},  {'l', {3, 3}, 1, 2},
        {'w', {0, 2}, 1, 2},  {'l', {2, 0}, 1, 2},  {'w', {4, 5}, 1, 2},  {'w', {200, 255}, 1, 2},
        {'l', {255, 200}, 1, 2}, {'w', {2}, 1, 2},   {'l', {3}, 1, 2},     {'w', {}, 1, 2},
    };
    const net_address host{loopback, 7845};
    // A slot and count are taken only when both bytes are there, the slot is at least 1, the slot
    // is below the count and the count is at most 4. For example, 'w' {3, 3} fails slot < count
    // and 'w' {4, 5} fails the count, so both leave slot 1 of 2.
    for (const slot_case& c : cases) {
        // A new rig per case, so no earlier case's slot carries over.
        session_rig rig;
        net_session& client = rig.add(std::make_unique<scripted_transport>());
        std::string status;
        ASSERT_TRUE(client.join_session("127.0.0.1", 7845, status));
        // Every case starts from slot 1 of 2, so a refused message shows as 1 and 2 below.
        deliver(client, host, datagram('w').u8(1).u8(2));
        deliver(client, host, datagram(c.type).raw(c.body));
        // The type and body size in the failure message tell which case went wrong.
        EXPECT_EQ(client.my_slot(), c.slot) << c.type << " " << c.body.size();
        EXPECT_EQ(client.player_count(), c.count) << c.type << " " << c.body.size();
    }

    // Once started, a late lobby message from before a renumbering moves nobody.
    session_rig rig;
    net_session& client = rig.add(std::make_unique<scripted_transport>());
    std::string status;
    ASSERT_TRUE(client.join_session("127.0.0.1", 7845, status));
    start_fields start;
    start.slot = 2;
    start.count = 3;
    // The start message itself carries slot 2 of 3, setting both without any welcome.
    deliver(client, host, start_message(start));
    ASSERT_TRUE(client.start_received());
    // Both late messages are well formed and within bounds, yet after the start they change
    // nothing.
    deliver(client, host, datagram('l').u8(4).u8(1));
    deliver(client, host, datagram('w').u8(3).u8(4));
    EXPECT_EQ(client.my_slot(), 2);
    EXPECT_EQ(client.player_count(), 3);
}

TEST(session_lobby, the_ping_follows_the_echoed_time_and_ignores_echoes_that_cannot_be_round_trips) {
    struct ping_case {
        int32_t before;
        int64_t echo_age;  // now - echoed time; negative: the echo is ahead of this clock
        int32_t after;
    };
    // Each sample is blended as (3 * old + sample) / 4 in integer division: from 97, a 20 ms
    // sample gives 311 / 4 = 77, and a 0 ms one gives 291 / 4 = 72. An echo ahead of the clock
    // counts as 0 ms, and an age above 10000 ms is dropped, leaving 97.
    const std::vector<ping_case> cases = {
        {0, 40, 10},    {97, 20, 77},      {97, 0, 72},      {97, -1, 72},  // ahead by 1 ms: a 0 ms sample
        {97, -500, 72}, {97, 10000, 2572}, {97, 10001, 97}, {97, 900000, 97},
    };
    const net_address host{loopback, 7845};
    for (const ping_case& c : cases) {
        session_rig rig;
        net_session& client = rig.add(std::make_unique<scripted_transport>());
        std::string status;
        ASSERT_TRUE(client.join_session("127.0.0.1", 7845, status));
        // Large enough that now - echo_age stays above zero even for the 900000 ms case.
        rig.now = 1000000;
        // Steady 100 ms samples settle at 97 in integer arithmetic.
        for (int i = 0; i < 200 && client.ping() != c.before; ++i)
            deliver(client, host, datagram('l', 1, rig.now - 100).u8(2).u8(1));
        ASSERT_EQ(client.ping(), c.before);
        // Exactly one sample, aged c.echo_age.
        deliver(client, host, datagram('l', 1, uint32_t(int64_t(rig.now) - c.echo_age)).u8(2).u8(1));
        EXPECT_EQ(client.ping(), c.after) << c.echo_age;
        deliver(client, host, datagram('l', 1, 0).u8(2).u8(1));  // no echo: no sample
        EXPECT_EQ(client.ping(), c.after);
    }

    // The host keeps one per client, and echoes the client's time advanced by how long it held it.
    session_rig host_rig;
    auto transport = std::make_unique<scripted_transport>();
    auto sent = transport->sent;
    net_session& hosting = host_rig.add(std::move(transport));
    std::string status;
    // The scripted host sends nothing by itself here, and each delivered knock is handled at once.
    ASSERT_TRUE(hosting.host_session(7845, status));
    const net_address client{loopback, 40001};
    // The first knock carries no echo: it adds the client as peer 0 without a ping sample.
    deliver(hosting, client, datagram('h', 6000, 0).u16(1));
    host_rig.now += 30;
    deliver(hosting, client, datagram('h', 6005, host_rig.now + 1).u16(1));  // 1 ms ahead: 0 ms
    EXPECT_EQ(hosting.peers()[0].ping, 0);
    deliver(hosting, client, datagram('h', 6010, host_rig.now - 60).u16(1));
    // A 60 ms sample from 0 gives (0 + 60) / 4 = 15, the same blend the client uses.
    EXPECT_EQ(hosting.peers()[0].ping, 15);
    // The time the host last heard the client, in the knock stamped 6010.
    const uint32_t heard_at = host_rig.now;
    sent->clear();
    // 200 ms of ticks, so the host sends at least one lobby message to the client.
    host_rig.run_for(200);
    const auto lobby_message = std::find_if(sent->begin(), sent->end(), [](auto& d) { return d.bytes[0] == 'l'; });
    ASSERT_NE(lobby_message, sent->end());
    // The echo is 6010 plus the gap between the lobby message's send time at offset 2 and
    // heard_at. That way the client measures the whole round trip on its own clock.
    EXPECT_EQ(u32_at(lobby_message->bytes, 6), 6010 + (u32_at(lobby_message->bytes, 2) - heard_at));
}
