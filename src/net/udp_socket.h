// The non-blocking IPv4 UDP socket.
#pragma once

#include "net/datagram_transport.h"

// Owns one descriptor, so copying is deleted: two copies would close the same descriptor twice.
class udp_socket final : public datagram_transport {
public:
    udp_socket() = default;
    udp_socket(const udp_socket&) = delete;
    udp_socket& operator=(const udp_socket&) = delete;
    ~udp_socket() override { close(); }

    bool open(uint16_t port, std::string& status) override;
    bool is_open() const override { return fd_ >= 0; }
    void send_to(const net_address& to, const uint8_t* bytes, size_t length) override;
    int32_t receive_from(net_address& from, uint8_t* buffer, size_t capacity) override;
    void close() override;
    uint16_t local_port() const override;

private:
    // -1 means closed; is_open and the other calls test for it.
    int fd_ = -1;
};
