// The lobby: clients knock with 'h', the host welcomes ('w') or refuses ('r') them, keeps
// everyone's slot and the player count current with 'l', and renumbers when one leaves.
#include "net/net_session.h"
#include "net/session_texts.h"
#include "net/wire_format.h"

// Once welcomed, a client repeats its hello this often until the game starts.
constexpr uint32_t welcomed_hello_interval_ms = 400;
// Refusals cost a reply to anybody who sends 10 bytes: at most a burst of 20, then 20 a second.
constexpr int64_t refusal_burst = 20;
constexpr int64_t refusals_per_second = 20;

void net_session::host_hello(const net_address& from, net_peer* peer, const message_header& header, wire_reader& in,
                             uint32_t now) {
    if (!peer) {
        const uint16_t version = in.u16();
        const char* reason = nullptr;
        if (version != protocol_version || !in.complete())
            reason = refusal_version;
        else if (state_ != session_state::lobby)
            reason = refusal_started;
        else if (player_count_ >= max_players)
            reason = refusal_full;
        if (reason) {
            if (!refusal_allowed(now)) return;
            wire_writer out;
            begin(out, 'r', now, header.sender_time);
            out.text(reason);
            send(from, out);
            return;
        }
        net_peer added;
        added.address = from;
        added.slot = player_count_;
        peers_.push_back(added);
        peer = &peers_.back();
        ++player_count_;
    }
    heard(*peer, header, now);
    wire_writer out;
    begin(out, 'w', now, header.sender_time);
    out.u8(uint8_t(peer->slot));
    out.u8(uint8_t(player_count_));
    send(from, out);
}

bool net_session::refusal_allowed(uint32_t now) {
    refusal_credit_ += int64_t(now - refusal_credit_at_) * refusals_per_second;
    refusal_credit_at_ = now;
    if (refusal_credit_ > refusal_burst * 1000) refusal_credit_ = refusal_burst * 1000;
    if (refusal_credit_ < 1000) return false;
    refusal_credit_ -= 1000;
    return true;
}

// The remaining clients keep their order and close up to slots 1, 2, 3; they learn their
// new slot from the next 'l'.
void net_session::remove_peer(size_t index) {
    peers_.erase(peers_.begin() + std::ptrdiff_t(index));
    for (size_t i = 0; i < peers_.size(); ++i) peers_[i].slot = int32_t(i + 1);
    player_count_ = int32_t(1 + peers_.size());
}

void net_session::host_goodbye(net_peer& peer) {
    if (state_ == session_state::lobby)
        remove_peer(size_t(&peer - peers_.data()));
    else
        close_session(text_player_left(peer.slot));
}

// Slots and counts come only in the lobby: after the start the slot is fixed (a late 'l'
// from before a renumbering would otherwise move a playing client), and a slot outside the
// player count would index past the players' inputs.
void net_session::client_slot(uint8_t slot, uint8_t count) {
    if (start_received_) return;
    if (slot < 1 || slot >= count || count > max_players) return;
    my_slot_ = slot;
    player_count_ = count;
}

void net_session::send_hello(uint32_t now) {
    if (my_slot_ >= 0 && now - last_hello_ < welcomed_hello_interval_ms) return;
    last_hello_ = now;
    wire_writer out;
    begin(out, 'h', now, echo_for(peers_[0], now));
    out.u16(protocol_version);
    send(peers_[0].address, out);
}

void net_session::send_lobby(net_peer& peer, uint32_t now) {
    wire_writer out;
    begin(out, 'l', now, echo_for(peer, now));
    out.u8(uint8_t(player_count_));
    out.u8(uint8_t(peer.slot));
    send(peer.address, out);
}
