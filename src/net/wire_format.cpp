/*
 * Implements the bounded writer and reader of the datagram format. Each write first asks room for
 * its whole field, and each read takes its bytes through take, so a field is either handled whole
 * or not at all. Integers go little-endian, texts carry one length byte, and the 10-byte header is
 * the type, the magic and then two 32-bit times.
 */
#include "net/wire_format.h"

#include <cstring>

bool wire_writer::room(size_t length) {
    // The test is written as length > capacity - size_ so that no sum can overflow; once spoiled,
    // every later write fails too, so no field lands after a missing one.
    if (spoiled_ || length > buffer_.size() - size_) {
        spoiled_ = true;
        return false;
    }
    return true;
}

void wire_writer::u8(uint8_t value) {
    if (room(1)) buffer_[size_++] = value;
}

void wire_writer::u16(uint16_t value) {
    if (!room(2)) return;
    buffer_[size_++] = uint8_t(value);
    buffer_[size_++] = uint8_t(value >> 8);
}

void wire_writer::u32(uint32_t value) {
    if (!room(4)) return;
    for (int shift = 0; shift < 32; shift += 8) buffer_[size_++] = uint8_t(value >> shift);
}

void wire_writer::text(std::string_view value) {
    // A 300-byte text writes the length byte 255 and then its first 255 bytes, 256 bytes in all.
    const size_t length = value.size() < 255 ? value.size() : 255;
    if (!room(1 + length)) return;
    buffer_[size_++] = uint8_t(length);
    std::memcpy(buffer_.data() + size_, value.data(), length);
    size_ += length;
}

void wire_writer::bytes(const uint8_t* data, size_t length) {
    if (!room(length)) return;
    if (length) std::memcpy(buffer_.data() + size_, data, length);
    size_ += length;
}

void write_header(wire_writer& out, const message_header& header) {
    out.u8(uint8_t(header.type));
    out.u8(wire_magic);
    out.u32(header.sender_time);
    out.u32(header.echoed_time);
}

const uint8_t* wire_reader::take(size_t length) {
    // Same form as room: size_ - position_ cannot underflow, because position_ never passes size_.
    if (short_ || length > size_ - position_) {
        short_ = true;
        position_ = size_;
        return nullptr;
    }
    const uint8_t* at = data_ + position_;
    position_ += length;
    return at;
}

uint8_t wire_reader::u8() {
    const uint8_t* at = take(1);
    return at ? at[0] : 0;
}

uint16_t wire_reader::u16() {
    const uint8_t* at = take(2);
    return at ? uint16_t(at[0] | at[1] << 8) : 0;
}

uint32_t wire_reader::u32() {
    const uint8_t* at = take(4);
    return at ? uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24 : 0;
}

std::string wire_reader::text() {
    const uint8_t length = u8();
    const uint8_t* at = take(length);
    return at ? std::string(reinterpret_cast<const char*>(at), length) : std::string();
}

const uint8_t* wire_reader::bytes(size_t length) { return take(length); }

std::optional<message_header> read_header(wire_reader& in) {
    // A datagram under 10 bytes is dropped before any field is read.
    if (in.remaining() < header_size) return std::nullopt;
    message_header header;
    header.type = char(in.u8());
    if (in.u8() != wire_magic) return std::nullopt;
    header.sender_time = in.u32();
    header.echoed_time = in.u32();
    return header;
}
