// The start of a game: the setup message, the game data in chunks and the clients' reports.
#include <gtest/gtest.h>

#include "net/session_texts.h"
#include "net_rig.h"

using namespace net_test;

namespace {

// A client joined to a host played by hand, already welcomed as player 2 of 2.
struct hand_host : session_rig {
    // The host is a raw socket. The step lets the client poll and send its knock there. The
    // welcome, slot 1 of 2, is then written by hand.
    hand_host() {
        client = &add_client(host.address().port);
        step();
        deliver_now(datagram('w').u8(1).u8(2));
        if (client->my_slot() != 1) throw std::runtime_error("not welcomed");
    }
    // The raw socket sends on loopback, and the single step lets the client's poll read it.
    // Anything the client sends back piles up in `host` until it is drained.
    void deliver_now(const std::vector<uint8_t>& bytes) {
        host.send(client->local_port(), bytes);
        step();
    }
    raw_peer host;
    net_session* client = nullptr;
};

// A real host with one client played by hand.
struct hand_client : session_rig {
    // A real host on a free port. The raw client knocks with version 1, and the step lets the host
    // read it, which must add exactly one peer.
    hand_client() {
        host = &add_host();
        send(datagram('h').u16(1));
        if (host->peers().size() != 1) throw std::runtime_error("not added");
    }
    void send(const std::vector<uint8_t>& bytes) {
        client.send(host->local_port(), bytes);
        step();
    }
    // The 64-bit bitmap goes out as its low and then its high 32 bits. For example, bits = 1 gives
    // low 1 and high 0, meaning chunk 0 only. The status byte and a length-prefixed text follow.
    static datagram report(uint64_t bits, uint8_t status, const std::string& message = "") {
        return std::move(datagram('a').u8(1).u32(uint32_t(bits)).u32(uint32_t(bits >> 32)).u8(status).text(message));
    }
    raw_peer client;
    net_session* host = nullptr;
};

}  // namespace

TEST(session_transfer, forty_kilobytes_arrive_intact_through_a_link_that_loses_a_fifth_of_everything) {
    session_rig rig;
    std::vector<lossy_transport*> links;
    // Each link loses 20% and holds back 10%, with its own seed, so every run loses the same
    // datagrams.
    auto lossy = [&](uint32_t seed) {
        auto t = std::make_unique<lossy_transport>(0.2, 0.1, seed);
        links.push_back(t.get());
        return t;
    };
    net_session& host = rig.add_host(lossy(1));
    std::vector<net_session*> clients;
    // Each client waits for its own slot before the next one joins, so slots follow the join order
    // 1, 2, 3.
    for (uint32_t i = 0; i < 3; ++i) {
        clients.push_back(&rig.add_client(host.local_port(), lossy(10 + i)));
        ASSERT_TRUE(rig.run_until([&] { return clients.back()->my_slot() == int32_t(i + 1); }));
    }
    ASSERT_TRUE(rig.run_until([&] { return clients[0]->player_count() == 4; }));

    // 40860 bytes: 39 full chunks plus 40860 - 39936 = 924, which makes the 40 chunks checked
    // below.
    const std::vector<uint8_t> data = pattern(40 * 1024 - 100, 99);
    dip_settings dips;
    dips.free_play = false;
    dips.country = 2;
    host.start_game_as_host("dunkora", 0xCAFEF00D, dips, data, 6);
    ASSERT_TRUE(rig.run_until(
        [&] {
            return std::all_of(clients.begin(), clients.end(), [](net_session* c) {
                return c->start_received() && c->chunks_received() == c->chunk_count();
            });
        },
        30000));
    for (size_t i = 0; i < clients.size(); ++i) {
        const net_session& c = *clients[i];
        EXPECT_EQ(c.game_data(), data);
        EXPECT_EQ(c.chunk_count(), 40);
        EXPECT_EQ(c.game_name(), "dunkora");
        EXPECT_EQ(c.rom_hash(), 0xCAFEF00Du);
        EXPECT_EQ(c.dips(), dips);
        EXPECT_EQ(c.input_delay(), 6);
        EXPECT_EQ(c.my_slot(), int32_t(i + 1));
        EXPECT_EQ(c.player_count(), 4);
        EXPECT_EQ(c.state(), session_state::transfer);
    }
    EXPECT_EQ(host.state(), session_state::transfer);
    // Applying the data is reported by each client itself. Only after that do host and clients
    // move to running.
    for (net_session* c : clients) c->data_ready(true, "");
    ASSERT_TRUE(rig.run_until([&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](net_session* c) { return c->state() == session_state::running; });
    }));
    EXPECT_EQ(host.state(), session_state::running);
    // Every link dropped something, so the delivery above really went through losses.
    for (const lossy_transport* link : links) EXPECT_GT(link->dropped, 0);
}

TEST(session_transfer, a_start_message_that_cannot_be_right_ends_the_clients_session_with_its_reason) {
    struct bad_start {
        const char* what;
        start_fields fields;
    };
    auto with = [](auto change) {
        start_fields f;
        change(f);
        return f;
    };
    // The rules these cases imply: at most 65536 bytes, chunks = ceil(size / 1024) (40000 needs
    // exactly 40), input delay 1 to 15, count at most 4, and slot from 1 to count - 1.
    const std::vector<bad_start> cases = {
        {"over 64 KiB", with([](start_fields& f) { f.size = 65537; f.chunks = 65; })},
        {"far over 64 KiB", with([](start_fields& f) { f.size = 0xFFFFFFFF; f.chunks = 0xFFFF; })},
        {"no chunks for data", with([](start_fields& f) { f.size = 40000; f.chunks = 0; })},
        {"one chunk short", with([](start_fields& f) { f.size = 40000; f.chunks = 39; })},
        {"one chunk too many", with([](start_fields& f) { f.size = 40000; f.chunks = 41; })},
        {"a chunk for nothing", with([](start_fields& f) { f.size = 0; f.chunks = 1; })},
        {"input delay 0", with([](start_fields& f) { f.delay = 0; })},
        {"input delay 16", with([](start_fields& f) { f.delay = 16; })},
        {"slot 0", with([](start_fields& f) { f.slot = 0; })},
        {"slot beyond the count", with([](start_fields& f) { f.slot = 2; f.count = 2; })},
        {"five players", with([](start_fields& f) { f.slot = 4; f.count = 5; })},
        {"slot 255", with([](start_fields& f) { f.slot = 255; f.count = 255; })},
    };
    language_guard guard;
    for (const bad_start& c : cases) {
        english = true;
        hand_host rig;
        // Drains the earlier knock so that receive_type('b') counts only what follows the bad
        // start.
        rig.host.receive_all();
        rig.deliver_now(start_message(c.fields));
        EXPECT_EQ(rig.client->role(), session_role::none) << c.what;
        EXPECT_EQ(rig.client->closing_message(),
                  "the host sent game data that cannot be used (too large or inconsistent)") << c.what;
        EXPECT_FALSE(rig.client->start_received()) << c.what;
        // The count checked is exactly three goodbyes.
        EXPECT_EQ(rig.host.receive_type('b').size(), 3u) << c.what;  // the host hears why it stops
    }
    // With english off, the same refusal gives the Spanish closing text.
    english = false;
    hand_host rig;
    rig.deliver_now(start_message(with([](start_fields& f) { f.size = 70000; f.chunks = 69; })));
    EXPECT_EQ(rig.client->closing_message(),
              "el anfitrion ha enviado datos de partida no validos (demasiado grandes o incoherentes)");

    // The largest the bitmaps hold, and an empty one, are fine.
    for (uint32_t size : {65536u, 0u}) {
        hand_host ok;
        // 65536 needs 64 chunks, which fills both 32-bit halves of the bitmap. Size 0 needs none.
        // In both cases chunk_count is size / 1024.
        ok.deliver_now(start_message(with([&](start_fields& f) { f.size = size; f.chunks = (size + 1023) / 1024; })));
        EXPECT_EQ(ok.client->role(), session_role::client);
        EXPECT_TRUE(ok.client->start_received());
        EXPECT_EQ(ok.client->chunk_count(), int32_t(size / 1024));
        EXPECT_EQ(ok.client->chunks_received(), 0);
    }
}

TEST(session_transfer, repeated_and_out_of_order_chunks_are_stored_once) {
    hand_host rig;
    const std::vector<uint8_t> data = pattern(3000, 5);
    rig.deliver_now(start_message({}));
    ASSERT_TRUE(rig.client->start_received());
    // Before any chunk, the data is already sized to the start's 3000 bytes and filled with zeros.
    ASSERT_EQ(rig.client->game_data(), std::vector<uint8_t>(3000, 0));
    // Pairs of the form (index delivered, chunks held afterwards). The repeats of 2, 0 and 1 leave
    // the count where it was.
    const std::vector<std::pair<uint32_t, int32_t>> arrivals = {{2, 1}, {0, 2}, {2, 2}, {1, 3}, {0, 3}, {1, 3}};
    for (auto [index, held] : arrivals) {
        rig.deliver_now(chunk_message(index, data));
        EXPECT_EQ(rig.client->chunks_received(), held) << index;
    }
    EXPECT_EQ(rig.client->game_data(), data);

    // A repeat with other bytes changes nothing either.
    std::vector<uint8_t> other = data;
    // Flips byte 5 inside chunk 0. The repeat must still be dropped, not overwrite the stored
    // bytes.
    other[5] ^= 0xFF;
    rig.deliver_now(chunk_message(0, other));
    EXPECT_EQ(rig.client->game_data(), data);

    // The report names all three chunks, still receiving until the data is applied.
    rig.host.receive_all();
    rig.run_for(200);
    const auto reports = rig.host.receive_type('a');
    ASSERT_FALSE(reports.empty());
    const std::vector<uint8_t>& a = reports.back();
    // After the 10-byte header come a 1, a low bitmap of 7 (chunks 0, 1 and 2), a high bitmap of
    // 0, status 0 and an empty text: 11 bytes.
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 10, a.end()), (std::vector<uint8_t>{1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(session_transfer, chunks_go_out_in_bursts_of_sixteen_per_report_heard) {
    hand_client rig;
    rig.client.receive_all();
    rig.host->start_game_as_host("dunkora", 1, {}, pattern(40 * 1024, 3), 4);
    rig.run_for(500);
    const auto before = rig.client.receive_all();
    // Until a report is heard, the host resends only the setup, at least four times in 500 ms.
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](auto& d) { return d.second[0] == 's'; }));
    EXPECT_GE(before.size(), 4u);  // no report yet: only the setup, every slow tick

    rig.send(hand_client::report(0, 0));
    rig.run_for(3000);  // the setup was acknowledged: no more of it from here on
    auto chunks = rig.client.receive_type('c');
    ASSERT_EQ(chunks.size(), 16u);
    // Bytes 10 and 11 hold the chunk index, low byte first. The first burst is chunks 0 to 15 in
    // order.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(chunks[i][10] | chunks[i][11] << 8, int(i));

    // Many reports between two slow ticks still draw one burst, of the chunks still missing.
    for (int i = 0; i < 50; ++i) rig.client.send(rig.host->local_port(), hand_client::report(0xFFFF, 0));
    rig.run_for(3000);
    chunks = rig.client.receive_type('c');
    ASSERT_EQ(chunks.size(), 16u);
    // 0xFFFF marks chunks 0 to 15 as held, so the next burst starts at chunk 16. The host stays in
    // transfer because chunks 32 to 39 are still missing.
    EXPECT_EQ(chunks[0][10], 16);
    EXPECT_EQ(rig.host->state(), session_state::transfer);
}

TEST(session_transfer, the_host_takes_reports_only_during_the_transfer) {
    hand_client rig;
    // Reports in the lobby are ignored, whatever their status: the failure report ends nothing,
    // and the ready one marks nobody ready.
    rig.send(hand_client::report(0, 2, "nope"));  // in the lobby: means nothing
    EXPECT_EQ(rig.host->role(), session_role::host);
    EXPECT_EQ(rig.host->state(), session_state::lobby);
    rig.send(hand_client::report(0, 1));
    EXPECT_FALSE(rig.host->peers()[0].ready);

    rig.host->start_game_as_host("dunkora", 1, {}, pattern(100, 3), 4);
    rig.send(datagram('a').u8(1).u32(1).u32(0));  // cut before the status: nothing taken
    EXPECT_FALSE(rig.host->peers()[0].start_acknowledged);
    EXPECT_EQ(rig.host->peers()[0].chunk_bits_low, 0u);
    // 100 bytes is a single chunk, so bit 0 with status 1 covers everything. The one client being
    // ready moves the host to running.
    rig.send(hand_client::report(1, 1));
    EXPECT_EQ(rig.host->state(), session_state::running);
    rig.send(hand_client::report(1, 2, "late"));  // while running: means nothing
    EXPECT_EQ(rig.host->role(), session_role::host);
    EXPECT_EQ(rig.host->state(), session_state::running);
}

TEST(session_transfer, a_client_that_talks_but_never_progresses_is_lost_after_ten_seconds) {
    language_guard guard;
    english = true;
    hand_client rig;
    rig.host->start_game_as_host("dunkora", 1, {}, pattern(5000, 3), 4);
    // Every 100 ms the same report with chunk 0 only: heard, but going nowhere.
    uint32_t waited = 0;
    // The first report acknowledges the setup and the second claims chunk 0. Every later report
    // repeats the second, so the host hears the client but sees no progress.
    rig.send(hand_client::report(0, 0));
    rig.send(hand_client::report(1, 0));
    // The 20-second cap ends the loop if the host never gives up. The bounds below expect it to
    // give up after about ten seconds.
    while (rig.host->role() == session_role::host && waited < 20000) {
        rig.client.send(rig.host->local_port(), hand_client::report(1, 0));
        rig.run_for(100);
        waited += 100;
    }
    // The closing message names the client as P2; its slot is 1.
    EXPECT_EQ(rig.host->closing_message(), "lost the connection with P2");
    EXPECT_GE(waited, 9900u);
    EXPECT_LE(waited, 10200u);
}

TEST(session_transfer, a_ready_client_keeps_hearing_the_host_while_another_one_loads) {
    session_rig rig;
    net_session& host = rig.add_host();
    net_session& quick = rig.add_client(host.local_port());
    ASSERT_TRUE(rig.run_until([&] { return quick.my_slot() == 1; }));
    net_session& slow = rig.add_client(host.local_port());
    ASSERT_TRUE(rig.run_until([&] { return slow.my_slot() == 2; }));
    host.start_game_as_host("dunkora", 1, {}, pattern(3000, 4), 4);
    ASSERT_TRUE(rig.run_until([&] { return quick.chunks_received() == 3 && slow.chunks_received() == 3; }));
    quick.data_ready(true, "");
    // The slow one takes 9.5 s to load its game: nobody may give up on anybody meanwhile.
    rig.run_for(9500, 50);
    // quick's only peer is the host. It must have heard from the host within the last 200 ms.
    EXPECT_LE(rig.now - quick.peers()[0].last_heard, 200u);
    slow.data_ready(true, "");
    ASSERT_TRUE(rig.run_until([&] {
        return quick.state() == session_state::running && slow.state() == session_state::running;
    }));
    EXPECT_EQ(host.state(), session_state::running);
    EXPECT_EQ(quick.my_slot(), 1);  // the host's lobby messages move nobody after the start
    EXPECT_EQ(slow.my_slot(), 2);
}
