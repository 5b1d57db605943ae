// Feeds fuzzer-made datagrams to a session in one of four states (host in the lobby or the
// transfer, client in the lobby or the transfer), letting the clock run between them so the
// ticks send and time out too. Input: one byte choosing the state, then records of
// [flags, clock step, length low, length high, bytes...]. Flags bit 0: from a stranger;
// bit 1: keep byte 1 as made (otherwise it is the magic, to get past the header).
#include <cstdlib>

#include "net/net_session.h"
#include "net/wire_format.h"
#include "net/net_rig.h"  // tests/net: the scripted transport and datagram builder

using namespace net_test;

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// What no datagram may ever break.
void check_invariants(const net_session& s) {
    check(s.my_slot() >= -1 && s.my_slot() < max_players);
    check(s.player_count() >= 1 && s.player_count() <= max_players);
    check(s.peers().size() < size_t(max_players));
    check(s.chunks_received() >= 0 && s.chunks_received() <= s.chunk_count());
    check(s.game_data().size() <= max_game_data || s.role() == session_role::host);
    if (s.role() == session_role::host) check(size_t(s.player_count()) == 1 + s.peers().size());
    if (s.role() == session_role::client && s.start_received()) {
        check(s.my_slot() >= 1 && s.my_slot() < s.player_count());
        check(size_t(s.chunk_count()) == (s.game_data().size() + chunk_size - 1) / chunk_size);
        check(s.input_delay() >= 1 && s.input_delay() <= 15);
    }
    for (const net_peer& p : s.peers()) check(p.slot >= 0 && p.slot < max_players);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const net_address peer{loopback, 40001};
    const net_address host{loopback, 7845};
    const net_address stranger{loopback, 40999};
    session_rig rig;
    net_session& session = rig.add(std::make_unique<scripted_transport>());
    std::string status;
    const int setting = data[0] % 4;
    if (setting < 2) {
        session.host_session(7845, status);
        deliver(session, peer, datagram('h').u16(1));
        if (setting == 1) session.start_game_as_host("dunkora", 1, {}, pattern(5000, 1), 4);
    } else {
        session.join_session("127.0.0.1", 7845, status);
        deliver(session, host, datagram('w').u8(1).u8(2));
        if (setting == 3) deliver(session, host, start_message({}));
    }
    const net_address own = setting < 2 ? peer : host;

    size_t at = 1;
    while (at + 4 <= size && session.role() != session_role::none) {
        const uint8_t flags = data[at];
        const uint8_t step = data[at + 1];
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3] & 0x07) << 8;
        at += 4;
        if (length > size - at) length = size - at;
        std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        if (!(flags & 2) && bytes.size() > 1) bytes[1] = wire_magic;
        deliver(session, flags & 1 ? stranger : own, bytes);
        check_invariants(session);
        if (step) {
            rig.step(uint32_t(step) * 50);  // up to 12.75 s: far enough for every time-out
            check_invariants(session);
        }
    }
    return 0;
}
