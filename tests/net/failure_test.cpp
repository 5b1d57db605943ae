// How sessions end: every silence and goodbye, on every side, in both languages; and what
// never ends or changes them (strangers, runts).
#include <gtest/gtest.h>

#include "net_rig.h"

using namespace net_test;

namespace {

// Each value names how far the game constructor goes before returning; a later phase passes
// through every earlier one.
enum class phase { lobby, transfer, running };

// A host and two clients, brought to the lobby, the transfer (all data held, not yet
// applied) or the running game.
struct game : session_rig {
    // Any step that run_until never reaches throws, so a case fails at construction instead of
    // acting on a half-built session.
    explicit game(phase at) {
        host = &add_host();
        for (int i = 0; i < 2; ++i) {
            clients.push_back(&add_client(host->local_port()));
            // Each client is added only after the one before holds its slot, so the first client
            // has slot 1 and the second slot 2; the expected texts below call them P2 and P3.
            if (!run_until([&] { return clients.back()->my_slot() == i + 1; })) throw std::runtime_error("join");
        }
        if (at == phase::lobby) return;
        // The wait ends only when every client has the start message and all of its chunks, and
        // nothing has been applied yet.
        host->start_game_as_host("dunkora", 7, {}, pattern(3000, 1), 4);
        if (!run_until([&] {
                return std::all_of(clients.begin(), clients.end(), [](net_session* c) {
                    return c->start_received() && c->chunks_received() == c->chunk_count();
                });
            }))
            throw std::runtime_error("transfer");
        if (at == phase::transfer) return;
        // Each client reports its data as applied without error; the running phase is reached once
        // all clients are in session_state::running.
        for (net_session* c : clients) c->data_ready(true, "");
        if (!run_until([&] {
                return std::all_of(clients.begin(), clients.end(),
                                   [](net_session* c) { return c->state() == session_state::running; });
            }))
            throw std::runtime_error("running");
    }
    // The order host, first client, second client matches the order of the three outcomes in a
    // failure_case.
    std::vector<net_session*> all() { return {host, clients[0], clients[1]}; }
    net_session* host = nullptr;
    std::vector<net_session*> clients;
};

// What one program is left with: still in the session, or closed with a text.
struct outcome {
    bool open = false;
    std::string english_text, spanish_text;
    // A skipped program is ignored both while waiting for the others to settle and when checking
    // results.
    bool skip = false;  // a hung program: nobody can tell what it shows
};
const outcome still_open{true, "", "", false};
const outcome hung{false, "", "", true};
outcome closed(std::string en, std::string es) { return {false, std::move(en), std::move(es), false}; }
// A program that closed its own session is expected to show an empty closing text.
outcome closed_by_user() { return closed("", ""); }

struct failure_case {
    const char* what;
    phase at;
    std::function<void(game&)> act;
    // Silence cases are checked twice: every program that is not hung must still hold a role just
    // before the limit, and must close only after it.
    bool silence;  // the end needs the 10 s limit: nothing may happen before it
    outcome host, first, second;
};

}  // namespace

// Each case runs once per language on a freshly built game, so no case inherits another's sessions
// or timers.
TEST(session_failures, every_silence_and_goodbye_ends_with_its_text_on_the_right_side) {
    const outcome cancelled = closed("the host has cancelled", "el anfitrion ha cancelado");
    const outcome host_closed = closed("the host has closed the game", "el anfitrion ha cerrado la partida");
    const outcome lost_host = closed("lost the connection with the host", "se ha perdido la conexion con el anfitrion");
    const outcome lost_p3 = closed("lost the connection with P3", "se ha perdido la conexion con J3");
    const outcome p2_left = closed("player P2 has disconnected", "el jugador J2 se ha desconectado");
    auto host_quits = [](game& g) { g.host->close_session(); };
    auto first_quits = [](game& g) { g.clients[0]->close_session(); };
    auto host_hangs = [](game& g) { g.mute(*g.host); };
    auto second_hangs = [](game& g) { g.mute(*g.clients[1]); };
    auto first_fails = [](game& g) { g.clients[0]->data_ready(false, "you don't have Dunkora"); };

    const std::vector<failure_case> cases = {
        {"host silent in the lobby", phase::lobby, host_hangs, true, hung, lost_host, lost_host},
        {"host silent in the transfer", phase::transfer, host_hangs, true, hung, lost_host, lost_host},
        {"host silent in the game", phase::running, host_hangs, true, hung, lost_host, lost_host},
        {"client silent in the lobby", phase::lobby, second_hangs, true, still_open, still_open, hung},
        {"client silent in the transfer", phase::transfer, second_hangs, true, lost_p3, cancelled, hung},
        {"client silent in the game", phase::running, second_hangs, true, lost_p3, host_closed, hung},
        {"host quits in the lobby", phase::lobby, host_quits, false, closed_by_user(), cancelled, cancelled},
        {"host quits in the transfer", phase::transfer, host_quits, false, closed_by_user(), cancelled, cancelled},
        {"host quits in the game", phase::running, host_quits, false, closed_by_user(), host_closed, host_closed},
        {"client quits in the lobby", phase::lobby, first_quits, false, still_open, closed_by_user(), still_open},
        {"client quits in the transfer", phase::transfer, first_quits, false, p2_left, closed_by_user(), cancelled},
        {"client quits in the game", phase::running, first_quits, false, p2_left, closed_by_user(), host_closed},
        {"client cannot apply the data", phase::transfer, first_fails, false,
         closed("J2: you don't have Dunkora", "J2: you don't have Dunkora"),
         closed("you don't have Dunkora", "you don't have Dunkora"), cancelled},
    };
    // The guard is held across both language passes, while the loop sets english to each value in
    // turn.
    language_guard guard;
    for (bool in_english : {true, false}) {
        english = in_english;
        for (const failure_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (in_english ? " (English)" : " (Spanish)"));
            game g(c.at);
            c.act(g);
            const std::vector<outcome> expected = {c.host, c.first, c.second};
            const std::vector<net_session*> sessions = g.all();
            // Settled as soon as every program expected to close has role none; open and hung
            // programs are not waited for, so an open one cannot hold this up.
            auto settled = [&] {
                for (size_t i = 0; i < sessions.size(); ++i)
                    if (!expected[i].skip && !expected[i].open && sessions[i]->role() != session_role::none)
                        return false;
                return true;
            };
            if (c.silence) {
                // Just under the 10 s limit; any program that closed this early would fail the
                // role check below.
                g.run_for(9900, 100);
                for (size_t i = 0; i < sessions.size(); ++i) {
                    if (!expected[i].skip) {
                        EXPECT_NE(sessions[i]->role(), session_role::none) << i;
                    }
                }
            }
            // The 12000 bound leaves room past the 10 s limit for silence cases; goodbye cases
            // should settle well before it.
            EXPECT_TRUE(g.run_until(settled, 12000));
            // The extra second shows that programs expected open stay open, and that a closing
            // text is not replaced by a later one.
            g.run_for(1000);  // and nothing else follows
            for (size_t i = 0; i < sessions.size(); ++i) {
                if (expected[i].skip) continue;
                EXPECT_EQ(sessions[i]->role() != session_role::none, expected[i].open) << i;
                if (!expected[i].open) {
                    EXPECT_EQ(sessions[i]->closing_message(),
                              in_english ? expected[i].english_text : expected[i].spanish_text) << i;
                }
            }
        }
    }
}

// The peer never sends anything, so the client is still knocking at 10000 and must give up within
// the next 200.
TEST(session_failures, a_host_that_never_answers_is_given_up_after_ten_seconds) {
    language_guard guard;
    for (bool in_english : {true, false}) {
        english = in_english;
        session_rig rig;
        raw_peer silent;
        net_session& client = rig.add_client(silent.address().port);
        rig.run_for(10000, 100);
        EXPECT_EQ(client.role(), session_role::client);
        ASSERT_TRUE(rig.run_until([&] { return client.role() == session_role::none; }, 200));
        EXPECT_EQ(client.closing_message(), in_english ? "no answer from the host (IP, port or firewall?)"
                                                       : "no hay respuesta del anfitrion (IP, puerto o cortafuegos?)");
        // It knocked all along, and said goodbye.
        const auto got = silent.receive_all();
        // Ninety or more knocks over the ten seconds show the client kept retrying the whole time,
        // not only at the start.
        EXPECT_GE(std::count_if(got.begin(), got.end(), [](auto& d) { return d.second[0] == 'h'; }), 90);
        // Exactly three goodbyes, each byte for byte equal to datagram('b', 0, 0).
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](auto& d) { return d.second == datagram('b', 0, 0).bytes; }), 3);
    }
}

// Both sessions are compared as whole views before and after, so any change in any field fails the
// test.
TEST(session_failures, strangers_and_runts_change_nothing) {
    game g(phase::running);
    net_session& host = *g.host;
    net_session& client = *g.clients[0];
    const session_view host_before = view(host);
    const session_view client_before = view(client);

    raw_peer stranger;
    // Every message kind reaches both sessions from an address neither knows; a single step must
    // leave both views unchanged.
    for (const std::vector<uint8_t>& d :
         {datagram('b', 0, 0).bytes, datagram('a').u8(1).u32(7).u32(0).u8(2).text("x").bytes,
          datagram('i').u8(1).u32(0).u32(0).u8(0).u32(0).u32(0).bytes, datagram('r').text("no").bytes,
          start_message({}).bytes, datagram('w').u8(2).u8(3).bytes, datagram('f').u32(0).u8(0).u8(1).u32(0).bytes}) {
        stranger.send(host.local_port(), d);
        stranger.send(client.local_port(), d);
    }
    g.step();
    EXPECT_EQ(view(host), host_before);
    EXPECT_EQ(view(client), client_before);

    // Nine bytes are not a datagram, even from a peer and even a goodbye.
    const net_address client_address{loopback, client.local_port()};
    // The first byte is the goodbye type, yet one byte short it must be dropped even from the
    // known peer's address.
    const std::vector<uint8_t> runt = {'b', 'J', 0, 0, 0, 0, 0, 0, 0};
    deliver(host, client_address, runt);
    deliver(client, client.peers()[0].address, runt);
    EXPECT_EQ(view(host), host_before);
    EXPECT_EQ(view(client), client_before);

    // In the lobby a nine-byte knock draws no reply, where ten bytes draw a refusal.
    session_rig rig;
    net_session& lonely = rig.add_host();
    raw_peer knocker;
    // A knock one byte short must neither be answered nor add a peer.
    knocker.send(lonely.local_port(), {'h', 'J', 1, 0, 0, 0, 0, 0, 0});
    rig.step();
    EXPECT_TRUE(knocker.receive_all().empty());
    EXPECT_TRUE(lonely.peers().empty());
    knocker.send(lonely.local_port(), datagram('h').bytes);
    rig.step();
    // The full-length knock to a host with no game to join draws exactly one reply, of type 'r'.
    EXPECT_EQ(knocker.receive_type('r').size(), 1u);
}
