// The online session: one per program, owned by the App. One program hosts (player 1, the
// hub of a star) and up to three join it by address. Everything happens in `poll`, called
// once per main-loop iteration; nothing blocks and nothing runs on another thread.
//
// The lobby and its messages live in session_lobby.cpp, the game-data transfer in
// session_transfer.cpp, the per-frame input exchange in session_lockstep.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boards/arcade_machine.h"
#include "net/datagram_transport.h"
#include "net/net_address.h"
#include "net/net_clock.h"

class wire_reader;
class wire_writer;
struct message_header;

enum class session_role : int32_t { none = 0, host = 1, client = 2 };
enum class session_state : int32_t { lobby = 0, transfer = 1, running = 2, ended = 3 };

constexpr uint16_t default_port = 7845;
constexpr uint16_t protocol_version = 1;
constexpr int32_t max_players = 4;
constexpr uint32_t silence_limit_ms = 10000;  // a peer not heard for longer is gone
constexpr uint32_t chunk_size = 1024;
constexpr uint32_t max_game_data = 65536;     // 64 chunks: what the two 32-bit bitmaps hold
constexpr int32_t max_datagrams_per_poll = 256;
constexpr uint32_t chunks_per_burst = 16;
constexpr uint32_t hash_interval = 30;       // frames between RAM hashes (frame 0 included)
constexpr uint32_t kept_frames = 900;        // history kept behind the current frame
constexpr uint32_t resend_window = 32;       // newest frames repeated in one 'i' or 'f'
constexpr uint32_t accepted_ahead = 64;      // frames beyond the newest combined one taken from a peer
constexpr uint32_t host_stall_limit_ms = 10000;
constexpr uint32_t client_stall_limit_ms = 12000;  // longer, so the host's text names the player

// The other end as one program sees it: on the host one per client, on a client the host.
struct net_peer {
    net_address address;
    int32_t slot = 0;                  // its player index: 1-3 on the host, 0 for the host
    bool ready = false;                // host: the client has applied the game data
    uint32_t last_heard = 0;           // local time of its last datagram
    uint32_t peer_time = 0;            // the sender time of its last datagram
    uint32_t peer_time_received_at = 0;
    uint32_t acknowledged_frame = 0;   // lockstep
    uint32_t chunk_bits_low = 0;       // host: chunks 0-31 the client holds
    uint32_t chunk_bits_high = 0;      // host: chunks 32-63
    bool start_acknowledged = false;   // host: the client has taken the start message
    int32_t ping = 0;                  // host: smoothed round trip to this client, ms
    // Host, during the transfer: when the client last showed progress, and whether it asked
    // for chunks since the last burst.
    uint32_t last_progress = 0;
    uint64_t chunks_seen = 0;
    bool chunks_wanted = false;
};

using session_clock = std::function<uint32_t()>;

class net_session {
public:
    // The clock and the transport can be replaced (tests advance time without waiting and
    // drop datagrams on purpose); by default `now_ms` and a UDP socket.
    explicit net_session(session_clock clock = now_ms, std::unique_ptr<datagram_transport> transport = nullptr);
    ~net_session();
    net_session(const net_session&) = delete;
    net_session& operator=(const net_session&) = delete;

    // Hosting and joining first close any session (with goodbyes) and reset everything.
    bool host_session(uint16_t port, std::string& status);
    bool join_session(const std::string& host, uint16_t port, std::string& status);
    // Host: the game starts; the clients are sent its setup and data.
    void start_game_as_host(const std::string& game_name, uint32_t rom_hash, const dip_settings& dips,
                            const std::vector<uint8_t>& game_data, int32_t input_delay);
    // Client: the screen has loaded the game with the received data, or failed to.
    void data_ready(bool good, const std::string& message);
    // Sends three goodbyes to every peer if a session is active, closes the socket; the
    // message, if any, becomes the closing message.
    void close_session(std::optional<std::string> message = std::nullopt);

    // Reads pending datagrams (at most 256), then runs the timers and sends what is due.
    void poll();
    // One received datagram from an address; `poll` feeds every datagram through here.
    void handle_datagram(const net_address& from, const uint8_t* data, size_t size);

    session_role role() const { return role_; }
    session_state state() const { return state_; }
    const std::string& closing_message() const { return closing_message_; }
    int32_t my_slot() const { return my_slot_; }
    int32_t player_count() const { return player_count_; }
    const std::vector<net_peer>& peers() const { return peers_; }
    int32_t ping() const { return ping_; }
    bool start_received() const { return start_received_; }
    // Client: the screen has set the game up with the received data (well or not).
    bool data_applied() const { return data_applied_; }
    const std::string& game_name() const { return game_name_; }
    uint32_t rom_hash() const { return rom_hash_; }
    const dip_settings& dips() const { return dips_; }
    const std::vector<uint8_t>& game_data() const { return game_data_; }
    int32_t chunk_count() const { return chunk_count_; }
    int32_t chunks_received() const { return chunks_received_; }
    int32_t input_delay() const { return input_delay_; }
    // The last session opened was joined, not hosted; stays so after it closes. A client's
    // game memory came from the host and never replaces its own save file.
    bool joined_as_client() const { return joined_; }
    uint16_t local_port() const { return transport_->local_port(); }

    // Lockstep input exchange (session_lockstep.cpp): a frame may run once the combined
    // controls of all players for it are held; the board's RAM hash follows every frame.
    bool can_advance() const;
    // Consecutive frames from the current one whose combined controls are held.
    int32_t frames_ready() const;
    // Schedules the local player's controls input-delay frames ahead and gives every
    // player's controls for the current frame.
    player_inputs exchange_inputs(const player_inputs& local);
    void end_frame(uint32_t ram_hash);
    // Milliseconds the running game has waited for the current frame's controls; 0 when not.
    uint32_t stall_time() const;
    bool desync() const { return desync_; }
    uint32_t frame() const { return frame_; }
    uint32_t next_combined() const { return next_combined_; }
    const std::map<uint32_t, uint16_t>& input_history(int32_t slot) const { return input_histories_[slot & 3]; }
    const std::map<uint32_t, uint64_t>& combined_history() const { return combined_; }
    const std::map<uint32_t, uint32_t>& hash_history() const { return hashes_; }

private:
    void reset();
    net_peer* find_peer(const net_address& address);
    void heard(net_peer& peer, const message_header& header, uint32_t now);
    void update_ping(int32_t& ping, uint32_t echoed, uint32_t now) const;
    uint32_t echo_for(const net_peer& peer, uint32_t now) const;
    void begin(wire_writer& out, char type, uint32_t now, uint32_t echoed) const;
    void send(const net_address& to, const wire_writer& out);
    void host_tick(uint32_t now);
    void client_tick(uint32_t now);

    // session_lobby.cpp
    void host_hello(const net_address& from, net_peer* peer, const message_header& header, wire_reader& in,
                    uint32_t now);
    bool refusal_allowed(uint32_t now);
    void remove_peer(size_t index);
    void host_goodbye(net_peer& peer);
    void client_slot(uint8_t slot, uint8_t count);
    void send_hello(uint32_t now);
    void send_lobby(net_peer& peer, uint32_t now);

    // session_transfer.cpp
    void take_start(wire_reader& in);
    void take_chunk(wire_reader& in);
    void take_acknowledge(net_peer& peer, wire_reader& in, uint32_t now);
    void send_start(net_peer& peer, uint32_t now);
    bool send_chunks(net_peer& peer, uint32_t now);
    void send_acknowledge(uint8_t status, uint32_t now);
    bool transfer_stalled(uint32_t now);

    // session_lockstep.cpp: messages 'i' and 'f' and the histories behind them.
    void clear_lockstep();
    void start_lockstep();
    void combine_inputs();
    void update_stall(uint32_t now);
    bool running_stalled(uint32_t now);
    void take_inputs(net_peer& peer, wire_reader& in);
    void take_frames(wire_reader& in);
    void send_inputs(uint32_t now);
    void send_frames(net_peer& peer, uint32_t now);

    session_clock clock_;
    std::unique_ptr<datagram_transport> transport_;

    session_role role_ = session_role::none;
    session_state state_ = session_state::lobby;
    std::string closing_message_;
    int32_t my_slot_ = 0;
    int32_t player_count_ = 1;
    std::vector<net_peer> peers_;
    bool joined_ = false;
    uint32_t last_send_tick_ = 0;
    uint32_t last_slow_tick_ = 0;
    uint32_t last_hello_ = 0;
    int32_t ping_ = 0;
    // Refusals drawn from a bucket of 20 that refills at 20 per second (in thousandths).
    int64_t refusal_credit_ = 0;
    uint32_t refusal_credit_at_ = 0;

    bool start_received_ = false;
    std::string game_name_;
    uint32_t rom_hash_ = 0;
    dip_settings dips_;
    std::vector<uint8_t> game_data_;
    int32_t chunk_count_ = 0;
    int32_t chunks_received_ = 0;
    std::vector<bool> chunk_flags_;
    bool data_applied_ = false;
    bool data_good_ = false;
    std::string data_message_;
    int32_t input_delay_ = 4;

    uint32_t frame_ = 0;
    std::map<uint32_t, uint16_t> input_histories_[max_players];  // packed controls by frame, per slot
    std::map<uint32_t, uint64_t> combined_;                       // player p in bits 16p..16p+15
    uint32_t next_combined_ = 0;                                  // host: first frame not combined
    std::map<uint32_t, uint32_t> hashes_;                         // own RAM hashes by frame
    uint32_t stall_start_ = 0;
    bool desync_ = false;
};
