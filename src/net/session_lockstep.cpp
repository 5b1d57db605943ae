// The per-frame input exchange. Each program schedules its own player's controls
// input-delay frames ahead and sends them to the host ('i'); the host combines the players'
// controls frame by frame and sends the combined frames back ('f'); a frame is emulated only
// once its combined controls are held. Every 30 frames the RAM hash is kept, the clients
// report their newest one and the host compares.
#include <algorithm>

#include "net/net_session.h"
#include "net/session_texts.h"
#include "net/wire_format.h"

namespace {

uint16_t pack_controls(const uint8_t (&controls)[controls_per_player]) {
    uint16_t packed = 0;
    for (int i = 0; i < controls_per_player; ++i)
        if (controls[i]) packed |= uint16_t(1u << i);
    return packed;
}

void unpack_controls(uint16_t packed, uint8_t (&controls)[controls_per_player]) {
    for (int i = 0; i < controls_per_player; ++i) controls[i] = (packed >> i) & 1;
}

template <class Map>
void forget_below(Map& history, uint32_t frame) {
    history.erase(history.begin(), history.lower_bound(frame));
}

// The first frame from `from` on that the history does not hold.
template <class Map>
uint32_t first_missing(const Map& history, uint32_t from) {
    uint32_t frame = from;
    for (auto it = history.find(frame); it != history.end() && it->first == frame; ++it) ++frame;
    return frame;
}

}  // namespace

void net_session::clear_lockstep() {
    frame_ = 0;
    for (auto& history : input_histories_) history.clear();
    combined_.clear();
    next_combined_ = 0;
    hashes_.clear();
    stall_start_ = 0;
    desync_ = false;
}

// The first input-delay frames run with nobody pressing anything, on every program.
void net_session::start_lockstep() {
    frame_ = 0;
    for (auto& history : input_histories_) {
        history.clear();
        for (int32_t f = 0; f < input_delay_; ++f) history[uint32_t(f)] = 0;
    }
    combined_.clear();
    for (int32_t f = 0; f < input_delay_; ++f) combined_[uint32_t(f)] = 0;
    next_combined_ = uint32_t(input_delay_);
    hashes_.clear();
    stall_start_ = 0;
}

bool net_session::can_advance() const {
    return state_ == session_state::running && combined_.count(frame_) != 0;
}

int32_t net_session::frames_ready() const {
    if (state_ != session_state::running) return 0;
    return int32_t(first_missing(combined_, frame_) - frame_);
}

uint32_t net_session::stall_time() const { return stall_start_ ? clock_() - stall_start_ : 0; }

player_inputs net_session::exchange_inputs(const player_inputs& local) {
    // The local player always plays with the first player's controls, whatever its slot.
    auto& own = input_histories_[std::clamp(my_slot_, 0, max_players - 1)];
    own.emplace(frame_ + uint32_t(input_delay_), pack_controls(local.player[0]));
    if (role_ == session_role::host) combine_inputs();

    // The service credit and the TEST switch stay 0: they are nobody's to press online.
    player_inputs all;
    const auto entry = combined_.find(frame_);
    if (entry != combined_.end())
        for (int p = 0; p < max_players; ++p) unpack_controls(uint16_t(entry->second >> (16 * p)), all.player[p]);
    return all;
}

void net_session::end_frame(uint32_t ram_hash) {
    if (frame_ % hash_interval == 0) hashes_[frame_] = ram_hash;
    const uint32_t old = frame_++;
    const uint32_t oldest_kept = old >= kept_frames - 1 ? old - (kept_frames - 1) : 0;
    for (auto& history : input_histories_) forget_below(history, oldest_kept);
    forget_below(combined_, oldest_kept);
    forget_below(hashes_, oldest_kept);
    if (role_ == session_role::host) combine_inputs();
}

void net_session::combine_inputs() {
    for (;;) {
        uint64_t combined = 0;
        for (int32_t p = 0; p < player_count_ && p < max_players; ++p) {
            const auto entry = input_histories_[p].find(next_combined_);
            if (entry == input_histories_[p].end()) return;
            combined |= uint64_t(entry->second) << (16 * p);
        }
        combined_[next_combined_++] = combined;
    }
}

void net_session::update_stall(uint32_t now) {
    if (state_ == session_state::running && combined_.count(frame_) == 0) {
        if (!stall_start_) stall_start_ = now;
    } else {
        stall_start_ = 0;
    }
}

// Peers that keep talking never fall silent, so a game frozen because one player's controls
// never come (a broken or confused peer) would wait for ever. After 10 s the host ends it
// naming that player; a client gives the host 2 s more, so the host's text comes first.
bool net_session::running_stalled(uint32_t now) {
    if (!stall_start_) return false;
    const uint32_t waited = now - stall_start_;
    if (role_ == session_role::host) {
        if (waited <= host_stall_limit_ms) return false;
        int32_t missing = 0;
        for (int32_t p = 1; p < player_count_ && p < max_players; ++p) {
            if (!input_histories_[p].count(next_combined_)) {
                missing = p;
                break;
            }
        }
        close_session(text_lost_player(missing));
        return true;
    }
    if (waited <= client_stall_limit_ms) return false;
    // Only whether its own controls reach the host is known here.
    const bool own_missing = peers_[0].acknowledged_frame <= frame_;
    close_session(own_missing ? text_lost_player(my_slot_) : text_lost_host());
    return true;
}

void net_session::take_inputs(net_peer& peer, wire_reader& in) {
    const uint8_t slot = in.u8();
    if (!in.complete() || slot != peer.slot) return;
    const uint32_t acknowledged = in.u32();
    // A client cannot hold combined frames the host has not made: a larger value would empty
    // every later 'f' to it for good.
    peer.acknowledged_frame = std::min(std::max(peer.acknowledged_frame, acknowledged), next_combined_);
    const uint32_t first = in.u32();
    const uint8_t count = in.u8();
    auto& history = input_histories_[peer.slot & 3];
    // Only frames that can still be combined, and not far beyond: a broken peer cannot
    // grow the history without bound.
    const uint64_t lowest = std::max<uint64_t>(uint64_t(input_delay_), next_combined_);
    const uint64_t limit = uint64_t(next_combined_) + accepted_ahead;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t packed = in.u16();
        if (!in.complete()) break;
        const uint64_t frame = uint64_t(first) + i;
        if (frame >= lowest && frame < limit) history.emplace(uint32_t(frame), packed);
    }
    const uint32_t hash_frame = in.u32();
    const uint32_t hash = in.u32();
    // A hash cut short would read as 0 and look like a mismatch.
    if (in.complete() && hash_frame != 0) {
        const auto own = hashes_.find(hash_frame);
        if (own != hashes_.end() && own->second != hash) desync_ = true;
    }
    combine_inputs();
}

void net_session::take_frames(wire_reader& in) {
    if (!data_applied_ || !data_good_) return;
    if (state_ == session_state::transfer) state_ = session_state::running;
    const uint32_t first = in.u32();
    const uint8_t count = in.u8();
    // Frames already emulated are of no use; frames far ahead cannot be from a sound host.
    const uint64_t limit = uint64_t(frame_) + accepted_ahead;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t combined = 0;
        for (int p = 0; p < max_players; ++p) combined |= uint64_t(in.u16()) << (16 * p);
        if (!in.complete()) return;
        const uint64_t frame = uint64_t(first) + i;
        if (frame >= frame_ && frame < limit) combined_.emplace(uint32_t(frame), combined);
    }
    const uint8_t flags = in.u8();
    if (!in.complete()) return;
    if (flags & 1) desync_ = true;
    const uint32_t acknowledged = in.u32();
    if (in.complete()) peers_[0].acknowledged_frame = acknowledged;
}

// Every input the host has not confirmed, at most the newest 32.
void net_session::send_inputs(uint32_t now) {
    net_peer& host = peers_[0];
    const auto& own = input_histories_[my_slot_ & 3];
    const uint32_t delay = uint32_t(input_delay_);
    const uint32_t start = std::max(delay, host.acknowledged_frame);
    const uint32_t end = own.empty() ? start : own.rbegin()->first + 1;
    uint32_t from = start;
    if (uint64_t(from) + resend_window < end) from = end - resend_window;
    const uint32_t first = std::min(end, from);

    wire_writer out;
    begin(out, 'i', now, echo_for(host, now));
    out.u8(uint8_t(my_slot_));
    out.u32(first_missing(combined_, frame_));
    out.u32(first);
    out.u8(uint8_t(end - first));
    for (uint32_t frame = first; frame != end; ++frame) {
        const auto entry = own.find(frame);
        out.u16(entry != own.end() ? entry->second : 0);
    }
    out.u32(hashes_.empty() ? 0 : hashes_.rbegin()->first);
    out.u32(hashes_.empty() ? 0 : hashes_.rbegin()->second);
    send(host.address, out);
}

// Every combined frame the client has not confirmed, at most the newest 32.
void net_session::send_frames(net_peer& peer, uint32_t now) {
    const uint32_t end = next_combined_;
    const uint32_t lowest = end >= resend_window ? end - resend_window : 0;
    const uint32_t first = std::min(end, std::max(lowest, peer.acknowledged_frame));

    wire_writer out;
    begin(out, 'f', now, echo_for(peer, now));
    out.u32(first);
    out.u8(uint8_t(end - first));
    for (uint32_t frame = first; frame != end; ++frame) {
        const auto entry = combined_.find(frame);
        const uint64_t combined = entry != combined_.end() ? entry->second : 0;
        for (int p = 0; p < max_players; ++p) out.u16(uint16_t(combined >> (16 * p)));
    }
    out.u8(desync_ ? 1 : 0);
    out.u32(first_missing(input_histories_[peer.slot & 3], next_combined_));
    send(peer.address, out);
}
