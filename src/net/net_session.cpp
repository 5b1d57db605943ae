/*
 * Runs a host-or-client session over one datagram transport: host_session or join_session opens
 * it, poll is called repeatedly, and close_session ends it. Each poll drains a bounded number of
 * datagrams, reads their headers and dispatches on a one-character type. It then runs the host or
 * client tick, which sends on its own timers according to the session state. A host keeps one
 * net_peer per client and answers hellos from unknown addresses; a client keeps only its host, as
 * peers_[0], and ignores anyone else. Every header carries the sender's clock and an echo of the
 * other side's, from which a smoothed ping is kept.
 */
#include "net/net_session.h"

#include <array>

#include "net/session_texts.h"
#include "net/udp_socket.h"
#include "net/wire_format.h"

// A send tick needs more than 7 ms since the previous one; a slow tick more than 99 ms.
constexpr uint32_t send_interval_ms = 7;
constexpr uint32_t slow_interval_ms = 99;
// A ping sample above this is a stale echo or a broken clock, not a round trip.
constexpr int32_t largest_ping_sample_ms = 10000;

// With no transport given a udp_socket is made, so transport_ is never null afterwards.
net_session::net_session(session_clock clock, std::unique_ptr<datagram_transport> transport)
    : clock_(std::move(clock)), transport_(std::move(transport)) {
    if (!transport_) transport_ = std::make_unique<udp_socket>();
}

net_session::~net_session() { transport_->close(); }

void net_session::reset() {
    role_ = session_role::none;
    state_ = session_state::lobby;
    closing_message_.clear();
    my_slot_ = 0;
    player_count_ = 1;
    peers_.clear();
    joined_ = false;
    last_send_tick_ = last_slow_tick_ = last_hello_ = 0;
    ping_ = 0;
    refusal_credit_ = 20000;
    refusal_credit_at_ = clock_();
    start_received_ = false;
    game_name_.clear();
    rom_hash_ = 0;
    dips_ = {};
    game_data_.clear();
    chunk_count_ = chunks_received_ = 0;
    chunk_flags_.clear();
    data_applied_ = data_good_ = false;
    data_message_.clear();
    input_delay_ = 4;
    clear_lockstep();
}

// Closing first sends goodbyes for any session still open, and reset clears it; if opening fails,
// the session is left with no role.
bool net_session::host_session(uint16_t port, std::string& status) {
    close_session();
    reset();
    if (!transport_->open(port, status)) return false;
    role_ = session_role::host;
    return true;
}

bool net_session::join_session(const std::string& host_text, uint16_t port, std::string& status) {
    close_session();
    // The host text may carry its own port: ':' can be typed for it.
    std::string host = host_text;
    split_host_port(host, port);
    net_address address;
    // Resolving before reset leaves the fields as close_session set them, its closing message
    // included, when the host cannot be found.
    if (!resolve_host(host, port, address, status)) return false;
    reset();
    if (!transport_->open(0, status)) return false;
    role_ = session_role::client;
    joined_ = true;
    // A slot of -1 means none given yet, and on silence client_tick then reports no answer rather
    // than a lost host.
    my_slot_ = -1;
    net_peer peer;
    peer.address = address;
    // The silence timer starts at the join, so a host that never answers is given up after
    // silence_limit_ms.
    peer.last_heard = clock_();
    peers_.push_back(peer);
    return true;
}

void net_session::close_session(std::optional<std::string> message) {
    if (role_ != session_role::none) {
        wire_writer goodbye;
        begin(goodbye, 'b', 0, 0);
        // Goodbyes are sent three times to each peer because any datagram may be lost; nothing
        // waits for an answer.
        for (int round = 0; round < 3; ++round)
            for (const net_peer& peer : peers_) send(peer.address, goodbye);
    }
    transport_->close();
    role_ = session_role::none;
    state_ = session_state::ended;
    if (message) closing_message_ = std::move(*message);
}

void net_session::poll() {
    if (role_ == session_role::none) return;
    // Bounded, so a flood cannot hold the program in here; the rest waits for the next call.
    std::array<uint8_t, receive_buffer_size> buffer;
    // The role test stops the loop once a handled datagram has closed the session.
    for (int32_t i = 0; i < max_datagrams_per_poll && role_ != session_role::none; ++i) {
        net_address from;
        const int32_t length = transport_->receive_from(from, buffer.data(), buffer.size());
        if (length < 0) break;
        handle_datagram(from, buffer.data(), size_t(length));
    }
    if (role_ == session_role::none) return;
    const uint32_t now = clock_();
    update_stall(now);
    if (running_stalled(now)) return;
    if (role_ == session_role::host)
        host_tick(now);
    else
        client_tick(now);
}

net_peer* net_session::find_peer(const net_address& address) {
    for (net_peer& peer : peers_)
        if (peer.address == address) return &peer;
    return nullptr;
}

void net_session::handle_datagram(const net_address& from, const uint8_t* data, size_t size) {
    if (role_ == session_role::none) return;
    wire_reader in(data, size);
    const std::optional<message_header> header = read_header(in);
    if (!header) return;
    const uint32_t now = clock_();
    net_peer* peer = find_peer(from);

    if (role_ == session_role::host) {
        // A hello is the only message taken from an unknown address; everything else needs a known
        // peer.
        if (header->type == 'h') {
            host_hello(from, peer, *header, in, now);
            return;
        }
        if (!peer) return;
        // The peer is noted before dispatch, so every message, a goodbye included, refreshes
        // last_heard and the ping.
        heard(*peer, *header, now);
        switch (header->type) {
        case 'b': host_goodbye(*peer); break;
        case 'a':
            // A report in the lobby or while running means nothing; only the transfer asks for it.
            if (state_ == session_state::transfer) take_acknowledge(*peer, in, now);
            break;
        case 'i':
            if (state_ == session_state::running) take_inputs(*peer, in);
            break;
        default: break;
        }
        return;
    }

    // A client talks to its host only.
    if (!peer) return;
    heard(*peer, *header, now);
    switch (header->type) {
    case 'b': close_session(state_ == session_state::running ? text_host_closed() : text_host_cancelled()); break;
    case 'w': {
        // 'w' and 'l' carry the slot and the count in opposite orders, and a short message fails
        // complete() and is dropped.
        const uint8_t slot = in.u8();
        const uint8_t count = in.u8();
        if (in.complete()) client_slot(slot, count);
        break;
    }
    case 'l': {
        const uint8_t count = in.u8();
        const uint8_t slot = in.u8();
        if (in.complete()) client_slot(slot, count);
        break;
    }
    case 'r': close_session(text_rejected(in.text())); break;
    case 's':
        if (!start_received_) take_start(in);
        break;
    case 'c':
        if (start_received_) take_chunk(in);
        break;
    case 'f': take_frames(in); break;
    default: break;
    }
}

void net_session::heard(net_peer& peer, const message_header& header, uint32_t now) {
    peer.last_heard = now;
    peer.peer_time = header.sender_time;
    peer.peer_time_received_at = now;
    update_ping(role_ == session_role::host ? peer.ping : ping_, header.echoed_time, now);
}

// Both ends count whole milliseconds, so an echo can come back up to 1 ms "before" it was
// sent: that counts as 0. Samples far beyond any round trip are dropped, not averaged in.
void net_session::update_ping(int32_t& ping, uint32_t echoed, uint32_t now) const {
    // An echo of 0 means the sender had nothing to echo, since now_ms never returns 0.
    if (echoed == 0) return;
    // Reading the unsigned difference as signed stays right across the clock's wrap. For example,
    // ping 40 and a 20 ms sample give (120 + 20) / 4 = 35.
    int64_t sample = int32_t(now - echoed);
    if (sample < 0) sample = 0;
    if (sample > largest_ping_sample_ms) return;
    ping = int32_t((3 * int64_t(ping) + sample) / 4);
}

uint32_t net_session::echo_for(const net_peer& peer, uint32_t now) const {
    // The peer's last clock reading is advanced by how long it has been held: read 5000 at 1200
    // and now 1230, it gives 5030. It stays 0 until the peer's time is known.
    return peer.peer_time ? peer.peer_time + (now - peer.peer_time_received_at) : 0;
}

void net_session::begin(wire_writer& out, char type, uint32_t now, uint32_t echoed) const {
    write_header(out, {type, now, echoed});
}

void net_session::send(const net_address& to, const wire_writer& out) {
    if (!out.spoiled()) transport_->send_to(to, out.data(), out.size());
}

void net_session::host_tick(uint32_t now) {
    for (size_t i = 0; i < peers_.size(); ++i) {
        if (now - peers_[i].last_heard <= silence_limit_ms) continue;
        // In the lobby a silent client just leaves, one per tick; after the start nobody can
        // play without it.
        if (state_ == session_state::lobby)
            remove_peer(i);
        else
            close_session(text_lost_player(peers_[i].slot));
        return;
    }
    if (state_ == session_state::transfer && transfer_stalled(now)) return;

    // Send ticks are at least 8 ms apart and slow ticks at least 100 ms. Lobby and transfer
    // messages go only on slow ticks, while running frames go on every send tick.
    if (now - last_send_tick_ <= send_interval_ms) return;
    last_send_tick_ = now;
    const bool slow = now - last_slow_tick_ > slow_interval_ms;
    if (slow) last_slow_tick_ = now;

    for (net_peer& peer : peers_) {
        if (state_ == session_state::lobby && slow) {
            send_lobby(peer, now);
        } else if (state_ == session_state::transfer && slow) {
            if (!peer.start_acknowledged)
                send_start(peer, now);
            else if (!send_chunks(peer, now))
                send_lobby(peer, now);  // nothing missing: still heard while the others load
        } else if (state_ == session_state::running) {
            send_frames(peer, now);
        }
    }
}

void net_session::client_tick(uint32_t now) {
    // peers_[0] is the host, the only peer a client has.
    if (now - peers_[0].last_heard > silence_limit_ms) {
        close_session(my_slot_ < 0 ? text_no_answer() : text_lost_host());
        return;
    }
    if (now - last_send_tick_ <= send_interval_ms) return;
    last_send_tick_ = now;
    const bool slow = now - last_slow_tick_ > slow_interval_ms;
    if (slow) last_slow_tick_ = now;

    if (!start_received_) {
        if (slow) send_hello(now);
    } else if (state_ == session_state::transfer) {
        // The reported code is 0 when the data is not yet applied, 1 when applied and good, and 2
        // when applied and not good.
        if (slow) send_acknowledge(data_applied_ ? (data_good_ ? 1 : 2) : 0, now);
    } else if (state_ == session_state::running) {
        send_inputs(now);
    }
}
