// What the session needs from the network: one datagram endpoint. The UDP socket is the
// real one; tests put a lossy or recording one in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/net_address.h"

// Largest datagram read; longer ones are cut by the system.
constexpr size_t receive_buffer_size = 2048;

class datagram_transport {
public:
    virtual ~datagram_transport() = default;

    // Opens the endpoint on the port (0: any free port), closing a previous one. On failure
    // the status holds the bilingual reason and the endpoint stays closed.
    virtual bool open(uint16_t port, std::string& status) = 0;
    virtual bool is_open() const = 0;
    // One datagram; nothing happens when closed, and a failed send is the protocol's business.
    virtual void send_to(const net_address& to, const uint8_t* bytes, size_t length) = 0;
    // Takes one pending datagram: its length, or -1 when none is pending, on any error or
    // when closed. Never waits.
    virtual int32_t receive_from(net_address& from, uint8_t* buffer, size_t capacity) = 0;
    virtual void close() = 0;
    // The bound port, 0 when closed.
    virtual uint16_t local_port() const = 0;
};
