// Sessions in one process on loopback with a clock the test moves, a transport that loses
// datagrams on purpose, a scripted transport without a socket, and hand-built datagrams.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "net/net_session.h"
#include "net/udp_socket.h"
#include "roms/language.h"

namespace net_test {

constexpr uint32_t loopback = 0x7F000001;

// Bytes of one datagram, written independently of the session's own writer so that a
// fault in one cannot hide in the other.
class datagram {
public:
    explicit datagram(char type, uint32_t sender_time = 1, uint32_t echoed = 0) {
        bytes = {uint8_t(type), 'J'};
        u32(sender_time);
        u32(echoed);
    }
    datagram& u8(uint32_t v) { bytes.push_back(uint8_t(v)); return *this; }
    datagram& u16(uint32_t v) { u8(v); return u8(v >> 8); }
    datagram& u32(uint32_t v) { u16(v); return u16(v >> 16); }
    datagram& text(const std::string& s) {
        u8(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    datagram& raw(const std::vector<uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    operator const std::vector<uint8_t>&() const { return bytes; }
    std::vector<uint8_t> bytes;
};

struct start_fields {
    std::string name = "dunkora";
    uint32_t hash = 0x12345678;
    uint8_t free_play = 1, four_players = 0, country = 2, video_clips = 1;
    uint32_t delay = 4;
    uint32_t size = 3000;
    uint32_t chunks = 3;
    uint32_t count = 2;
    uint32_t slot = 1;
};

inline datagram start_message(const start_fields& f) {
    datagram d('s');
    d.text(f.name).u32(f.hash).u8(f.free_play).u8(f.four_players).u8(f.country).u8(f.video_clips);
    d.u8(f.delay).u32(f.size).u16(f.chunks).u8(f.count).u8(f.slot);
    return d;
}

inline datagram chunk_message(uint32_t index, const std::vector<uint8_t>& data) {
    const size_t offset = size_t(index) * 1024;
    const size_t length = std::min<size_t>(1024, data.size() - offset);
    datagram d('c');
    d.u16(index).u16(uint32_t(length));
    d.raw(std::vector<uint8_t>(data.begin() + std::ptrdiff_t(offset), data.begin() + std::ptrdiff_t(offset + length)));
    return d;
}

inline std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (uint8_t& b : data) b = uint8_t(random());
    return data;
}

// A real loopback socket that the test drives by hand: a stranger, a fake host or a fake
// client.
class raw_peer {
public:
    raw_peer() {
        std::string status;
        socket_.open(0, status);
    }
    net_address address() const { return {loopback, socket_.local_port()}; }
    void send(uint16_t port, const std::vector<uint8_t>& bytes) {
        socket_.send_to({loopback, port}, bytes.data(), bytes.size());
    }
    // Everything pending, with the sender's port.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> receive_all() {
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> got;
        uint8_t buffer[receive_buffer_size];
        net_address from;
        for (int i = 0; i < 100000; ++i) {
            const int32_t n = socket_.receive_from(from, buffer, sizeof buffer);
            if (n < 0) break;
            got.emplace_back(from.port, std::vector<uint8_t>(buffer, buffer + n));
        }
        return got;
    }
    std::vector<std::vector<uint8_t>> receive_type(char type) {
        std::vector<std::vector<uint8_t>> got;
        for (auto& [port, bytes] : receive_all())
            if (!bytes.empty() && bytes[0] == uint8_t(type)) got.push_back(bytes);
        return got;
    }

private:
    udp_socket socket_;
};

// A loopback socket that loses a share of what it sends (a fixed random sequence, so every
// run loses the same datagrams) and holds some back to send after the next one.
class lossy_transport final : public datagram_transport {
public:
    lossy_transport(double loss, double reorder, uint32_t seed) : loss_(loss), reorder_(reorder), random_(seed) {}
    bool open(uint16_t port, std::string& status) override { return socket_.open(port, status); }
    bool is_open() const override { return socket_.is_open(); }
    void send_to(const net_address& to, const uint8_t* bytes, size_t length) override {
        ++sent;
        if (chance(loss_)) {
            ++dropped;
            return;
        }
        if (!held_ && chance(reorder_)) {
            held_ = std::make_pair(to, std::vector<uint8_t>(bytes, bytes + length));
            return;
        }
        socket_.send_to(to, bytes, length);
        if (held_) {
            socket_.send_to(held_->first, held_->second.data(), held_->second.size());
            held_.reset();
        }
    }
    int32_t receive_from(net_address& from, uint8_t* buffer, size_t capacity) override {
        return socket_.receive_from(from, buffer, capacity);
    }
    void close() override { socket_.close(); }
    uint16_t local_port() const override { return socket_.local_port(); }

    int32_t sent = 0, dropped = 0;

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    double loss_, reorder_;
    std::mt19937 random_;
    udp_socket socket_;
    std::optional<std::pair<net_address, std::vector<uint8_t>>> held_;
};

// No socket at all: what the session sends is recorded, what it receives is queued by the
// test. Each queued datagram is stored at its exact size so that a read past it is caught
// by the address sanitizer.
class scripted_transport final : public datagram_transport {
public:
    struct sent_datagram {
        net_address to;
        std::vector<uint8_t> bytes;
    };
    bool open(uint16_t port, std::string&) override {
        open_ = true;
        port_ = port ? port : 50000;
        return true;
    }
    bool is_open() const override { return open_; }
    void send_to(const net_address& to, const uint8_t* bytes, size_t length) override {
        if (open_) sent->push_back({to, std::vector<uint8_t>(bytes, bytes + length)});
    }
    int32_t receive_from(net_address& from, uint8_t* buffer, size_t capacity) override {
        if (!open_ || incoming->empty()) return -1;
        auto& [address, bytes] = incoming->front();
        from = address;
        const size_t n = std::min(capacity, bytes.size());
        std::copy_n(bytes.begin(), n, buffer);
        incoming->pop_front();
        return int32_t(n);
    }
    void close() override { open_ = false; }
    uint16_t local_port() const override { return open_ ? port_ : 0; }

    // Shared with the test, which keeps them after handing the transport to a session.
    std::shared_ptr<std::vector<sent_datagram>> sent = std::make_shared<std::vector<sent_datagram>>();
    std::shared_ptr<std::deque<std::pair<net_address, std::vector<uint8_t>>>> incoming =
        std::make_shared<std::deque<std::pair<net_address, std::vector<uint8_t>>>>();

private:
    bool open_ = false;
    uint16_t port_ = 0;
};

// Sessions sharing one clock; `step` moves it and polls every session that is not muted
// (a muted program has hung: it neither reads nor sends).
class session_rig {
public:
    uint32_t now = 1000;

    net_session& add(std::unique_ptr<datagram_transport> transport = nullptr) {
        sessions.push_back(std::make_unique<net_session>([this] { return now; }, std::move(transport)));
        muted.push_back(false);
        return *sessions.back();
    }
    net_session& add_host(std::unique_ptr<datagram_transport> transport = nullptr) {
        net_session& host = add(std::move(transport));
        std::string status;
        if (!host.host_session(0, status)) throw std::runtime_error(status);
        return host;
    }
    net_session& add_client(uint16_t host_port, std::unique_ptr<datagram_transport> transport = nullptr) {
        net_session& client = add(std::move(transport));
        std::string status;
        if (!client.join_session("127.0.0.1", host_port, status)) throw std::runtime_error(status);
        return client;
    }
    void mute(const net_session& s) {
        for (size_t i = 0; i < sessions.size(); ++i)
            if (sessions[i].get() == &s) muted[i] = true;
    }
    void step(uint32_t ms = 10) {
        now += ms;
        for (size_t i = 0; i < sessions.size(); ++i)
            if (!muted[i]) sessions[i]->poll();
    }
    // Steps until the condition holds, at most `limit_ms` of simulated time.
    bool run_until(const std::function<bool()>& done, uint32_t limit_ms = 5000, uint32_t step_ms = 10) {
        for (uint32_t t = 0; t <= limit_ms; t += step_ms) {
            if (done()) return true;
            step(step_ms);
        }
        return done();
    }
    void run_for(uint32_t ms, uint32_t step_ms = 10) {
        for (uint32_t t = 0; t < ms; t += step_ms) step(step_ms);
    }

    std::vector<std::unique_ptr<net_session>> sessions;
    std::vector<bool> muted;
};

// Hands a datagram to the session from a buffer of exactly its size, so that a read past
// the end is caught by the address sanitizer.
inline void deliver(net_session& session, const net_address& from, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    session.handle_datagram(from, exact.get(), bytes.size());
}

// What a datagram may change, without the times and pings that every datagram from a peer
// refreshes.
struct session_view {
    session_role role;
    session_state state;
    int32_t slot, count, delay;
    std::vector<std::tuple<net_address, int32_t, bool, bool, uint32_t, uint32_t>> peers;
    bool start_received;
    std::string name;
    std::vector<uint8_t> data;
    int32_t chunks, received;
    std::string closing;
    bool operator==(const session_view&) const = default;
};

inline session_view view(const net_session& s) {
    session_view v{s.role(), s.state(), s.my_slot(), s.player_count(), s.input_delay(), {}, s.start_received(),
                   s.game_name(), s.game_data(), s.chunk_count(), s.chunks_received(), s.closing_message()};
    for (const net_peer& p : s.peers())
        v.peers.emplace_back(p.address, p.slot, p.ready, p.start_acknowledged, p.chunk_bits_low, p.chunk_bits_high);
    return v;
}

inline std::string text_of(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset >= bytes.size()) return {};
    const size_t length = std::min<size_t>(bytes[offset], bytes.size() - offset - 1);
    return std::string(bytes.begin() + std::ptrdiff_t(offset + 1), bytes.begin() + std::ptrdiff_t(offset + 1 + length));
}

inline uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct language_guard {
    bool saved = english;
    ~language_guard() { english = saved; }
};

}  // namespace net_test
