// The start of a game: the host sends the game's setup ('s') and its NVRAM in 1 KiB chunks
// ('c'); each client reports what it holds and whether it could load the game ('a').
#include <algorithm>
#include <cstring>

#include "net/net_session.h"
#include "net/session_texts.h"
#include "net/wire_format.h"

static uint32_t chunks_for(uint32_t size) { return (size + chunk_size - 1) / chunk_size; }

void net_session::start_game_as_host(const std::string& game_name, uint32_t rom_hash, const dip_settings& dips,
                                     const std::vector<uint8_t>& game_data, int32_t input_delay) {
    if (role_ != session_role::host) return;
    game_name_ = game_name;
    rom_hash_ = rom_hash;
    dips_ = dips;
    game_data_ = game_data;
    input_delay_ = std::clamp(input_delay, 1, 15);
    chunk_count_ = int32_t(chunks_for(uint32_t(game_data_.size())));
    state_ = session_state::transfer;
    start_lockstep();
    const uint32_t now = clock_();
    for (net_peer& peer : peers_) {
        peer.ready = false;
        peer.start_acknowledged = false;
        peer.chunk_bits_low = peer.chunk_bits_high = 0;
        peer.acknowledged_frame = 0;
        peer.last_progress = now;
        peer.chunks_seen = 0;
        peer.chunks_wanted = false;
    }
    if (peers_.empty()) state_ = session_state::running;
}

void net_session::data_ready(bool good, const std::string& message) {
    if (role_ != session_role::client) return;
    data_applied_ = true;
    data_good_ = good;
    data_message_ = message;
    if (good) return;
    // The reason goes out at once: waiting for the next slow tick let the goodbye of the
    // closing screen overtake it, and the host showed a disconnection instead. Three copies,
    // like the goodbyes, so one lost datagram does not lose the reason.
    const uint32_t now = clock_();
    for (int copy = 0; copy < 3; ++copy) send_acknowledge(2, now);
    close_session(message);
}

// Taken only whole and consistent. A size beyond the bitmaps, a chunk count that does not
// match the size, or a slot outside the player count cannot start a game that both ends
// agree on; the host would keep resending it for ever, so the client gives up and says why.
void net_session::take_start(wire_reader& in) {
    std::string name = in.text();
    const uint32_t hash = in.u32();
    dip_settings dips;
    dips.free_play = in.u8() != 0;
    dips.four_players = in.u8() != 0;
    dips.country = in.u8();
    dips.video_clips = in.u8() != 0;
    const uint8_t delay = in.u8();
    const uint32_t size = in.u32();
    const uint16_t chunks = in.u16();
    const uint8_t count = in.u8();
    const uint8_t slot = in.u8();
    if (!in.complete()) return;  // a later complete copy will start the transfer
    if (size > max_game_data || chunks != chunks_for(size) || delay < 1 || delay > 15 || slot < 1 ||
        slot >= count || count > max_players) {
        close_session(text_bad_start());
        return;
    }
    game_name_ = std::move(name);
    rom_hash_ = hash;
    dips_ = dips;
    input_delay_ = delay;
    player_count_ = count;
    my_slot_ = slot;
    game_data_.assign(size, 0);
    chunk_count_ = chunks;
    chunk_flags_.assign(chunks, false);
    chunks_received_ = 0;
    start_received_ = true;
    state_ = session_state::transfer;
    start_lockstep();
}

// A chunk counts only with exactly its bytes: 1024, or what is left for the last one.
void net_session::take_chunk(wire_reader& in) {
    const uint16_t index = in.u16();
    const uint16_t length = in.u16();
    if (!in.complete() || index >= chunk_count_) return;
    const size_t offset = size_t(index) * chunk_size;
    if (length != std::min<size_t>(chunk_size, game_data_.size() - offset)) return;
    const uint8_t* bytes = in.bytes(length);
    if (!bytes || chunk_flags_[index]) return;
    std::memcpy(game_data_.data() + offset, bytes, length);
    chunk_flags_[index] = true;
    ++chunks_received_;
}

void net_session::take_acknowledge(net_peer& peer, wire_reader& in, uint32_t now) {
    const bool start_seen = in.u8() != 0;
    const uint32_t low = in.u32();
    const uint32_t high = in.u32();
    const uint8_t status = in.u8();
    if (!in.complete()) return;  // cut short before the status: nothing in it is trusted
    const std::string message = in.text();
    if (status == 2) {
        close_session(text_client_failed(peer.slot, message));
        return;
    }
    // Progress is a first sight of the start, a chunk never reported before, or readiness.
    const uint64_t mask = chunk_count_ >= 64 ? ~uint64_t(0) : (uint64_t(1) << chunk_count_) - 1;
    const uint64_t bits = (uint64_t(high) << 32 | low) & mask;
    const bool ready = status == 1;
    if ((start_seen && !peer.start_acknowledged) || (bits & ~peer.chunks_seen) || (ready && !peer.ready))
        peer.last_progress = now;
    peer.chunks_seen |= bits;
    peer.start_acknowledged = start_seen;
    peer.chunk_bits_low = low;
    peer.chunk_bits_high = high;
    peer.ready = ready;
    if (start_seen) peer.chunks_wanted = true;
    if (std::all_of(peers_.begin(), peers_.end(), [](const net_peer& p) { return p.ready; }))
        state_ = session_state::running;
}

// A client that neither becomes ready nor takes a new chunk for as long as the silence limit
// keeps everybody waiting although it still talks: it counts as lost.
bool net_session::transfer_stalled(uint32_t now) {
    for (const net_peer& peer : peers_) {
        if (peer.ready || now - peer.last_progress <= silence_limit_ms) continue;
        close_session(text_lost_player(peer.slot));
        return true;
    }
    return false;
}

void net_session::send_start(net_peer& peer, uint32_t now) {
    wire_writer out;
    begin(out, 's', now, echo_for(peer, now));
    out.text(game_name_);
    out.u32(rom_hash_);
    out.u8(dips_.free_play ? 1 : 0);
    out.u8(dips_.four_players ? 1 : 0);
    out.u8(uint8_t(dips_.country));
    out.u8(dips_.video_clips ? 1 : 0);
    out.u8(uint8_t(input_delay_));
    out.u32(uint32_t(game_data_.size()));
    out.u16(uint16_t(chunk_count_));
    out.u8(uint8_t(player_count_));
    out.u8(uint8_t(peer.slot));
    send(peer.address, out);
}

// One burst of the lowest missing chunks per report heard: what was asked for, never more
// than a burst per slow tick however many reports arrive. False when nothing was sent.
bool net_session::send_chunks(net_peer& peer, uint32_t now) {
    if (!peer.chunks_wanted) return false;
    peer.chunks_wanted = false;
    const uint64_t held = uint64_t(peer.chunk_bits_high) << 32 | peer.chunk_bits_low;
    uint32_t sent = 0;
    for (int32_t i = 0; i < chunk_count_ && i < 64 && sent < chunks_per_burst; ++i) {
        if (held >> i & 1) continue;
        const size_t offset = size_t(i) * chunk_size;
        const size_t length = std::min<size_t>(chunk_size, game_data_.size() - offset);
        wire_writer out;
        begin(out, 'c', now, echo_for(peer, now));
        out.u16(uint16_t(i));
        out.u16(uint16_t(length));
        out.bytes(game_data_.data() + offset, length);
        send(peer.address, out);
        ++sent;
    }
    return sent > 0;
}

void net_session::send_acknowledge(uint8_t status, uint32_t now) {
    uint32_t low = 0, high = 0;
    for (size_t i = 0; i < chunk_flags_.size() && i < 64; ++i) {
        if (!chunk_flags_[i]) continue;
        if (i < 32)
            low |= uint32_t(1) << i;
        else
            high |= uint32_t(1) << (i - 32);
    }
    wire_writer out;
    begin(out, 'a', now, echo_for(peers_[0], now));
    out.u8(1);
    out.u32(low);
    out.u32(high);
    out.u8(status);
    out.text(data_message_);
    send(peers_[0].address, out);
}
