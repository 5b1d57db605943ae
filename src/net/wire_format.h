// The datagram format shared by every message: a 10-byte header, then a body of
// little-endian integers and length-prefixed strings. Reading and writing go through this
// bounded pair only, so no message handler can touch a byte outside its datagram.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/datagram_transport.h"

constexpr uint8_t wire_magic = 'J';
constexpr size_t header_size = 10;

struct message_header {
    char type = 0;
    uint32_t sender_time = 0;   // the sender's clock when it built the datagram
    uint32_t echoed_time = 0;   // the receiver's own time sent back, for the ping; 0 if none
};

// One outgoing datagram. A write that does not fit writes nothing and spoils the datagram,
// which is then never sent.
class wire_writer {
public:
    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
    // One length byte, then the bytes; texts longer than 255 bytes are cut.
    void text(std::string_view value);
    void bytes(const uint8_t* data, size_t length);

    const uint8_t* data() const { return buffer_.data(); }
    size_t size() const { return size_; }
    bool spoiled() const { return spoiled_; }

private:
    bool room(size_t length);

    std::array<uint8_t, receive_buffer_size> buffer_{};
    size_t size_ = 0;
    bool spoiled_ = false;
};

void write_header(wire_writer& out, const message_header& header);

// A cursor over one received datagram. A field that does not fit reads as 0 (an empty
// string), marks the datagram short and moves the cursor to the end, so everything after it
// reads as missing too.
class wire_reader {
public:
    wire_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    std::string text();
    // The next length bytes, or nullptr (and short) when they do not fit.
    const uint8_t* bytes(size_t length);

    bool complete() const { return !short_; }
    size_t remaining() const { return size_ - position_; }

private:
    const uint8_t* take(size_t length);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool short_ = false;
};

// The header of a datagram, or nothing when it is shorter than the header or its magic is
// wrong (such datagrams are dropped unread).
std::optional<message_header> read_header(wire_reader& in);
