// The per-frame input exchange ('i' from the clients, 'f' from the host). Until the input
// histories exist the messages carry no frames; they already keep both ends heard while a
// game runs, and the client's first 'f' after good data moves it to the running state.
#include "net/net_session.h"
#include "net/wire_format.h"

void net_session::reset_lockstep() { frame_ = 0; }

bool net_session::can_advance() const { return state_ == session_state::running; }

int32_t net_session::frames_ready() const { return 0; }

player_inputs net_session::exchange_inputs(const player_inputs& local) { return local; }

void net_session::end_frame(uint32_t) { ++frame_; }

void net_session::take_inputs(net_peer&, wire_reader&) {}

void net_session::take_frames(wire_reader&) {
    if (state_ == session_state::transfer && data_applied_ && data_good_) state_ = session_state::running;
}

void net_session::send_inputs(uint32_t now) {
    wire_writer out;
    begin(out, 'i', now, echo_for(peers_[0], now));
    out.u8(uint8_t(my_slot_));
    out.u32(0);  // acknowledged
    out.u32(0);  // first
    out.u8(0);   // count
    out.u32(0);  // hash frame
    out.u32(0);  // hash
    send(peers_[0].address, out);
}

void net_session::send_frames(net_peer& peer, uint32_t now) {
    wire_writer out;
    begin(out, 'f', now, echo_for(peer, now));
    out.u32(0);  // first
    out.u8(0);   // count
    out.u8(0);   // flags
    out.u32(0);  // acknowledged
    send(peer.address, out);
}
