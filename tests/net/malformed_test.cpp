// Datagrams built to break the handler: cut at every field, wrong magic, lengths too large
// or inconsistent, slots and chunk indices out of range, floods. Each goes to a session
// without a socket from a buffer of its exact size; the sanitizer build catches a read
// past it, and the session must stay as it was where the message is to be ignored.
#include <gtest/gtest.h>

#include "net_rig.h"

using namespace net_test;

namespace {

// The peer the host-side subjects admit with a knock in the constructor. Its datagrams count as
// coming from a known peer.
const net_address peer_address{loopback, 40001};
const net_address host_address{loopback, 7845};
// Never used to set up a subject. The knock family is sent from here so that the host meets it as
// a new address instead of the peer it already holds.
const net_address stranger_address{loopback, 40999};

enum class setting { host_lobby, host_transfer, client_lobby, client_transfer };

// One session in a known state, fed by hand.
struct subject {
    // The host settings open port 7845 and take a version-1 knock from peer_address. host_transfer
    // then starts a 5000-byte game with input delay 4. The client settings join port 7845 and take
    // a welcome as slot 1 of 2. client_transfer then also takes the default start, 3000 bytes in 3
    // chunks. `from` is set last, so that feed speaks as the party this session already knows.
    explicit subject(setting s) {
        // The shared queues are copied out before the transport is moved into the rig. The test
        // can still read what is sent and add what is received.
        auto transport = std::make_unique<scripted_transport>();
        sent = transport->sent;
        incoming = transport->incoming;
        session = &rig.add(std::move(transport));
        std::string status;
        if (s == setting::host_lobby || s == setting::host_transfer) {
            session->host_session(7845, status);
            deliver(*session, peer_address, datagram('h').u16(1));
            from = peer_address;
            if (s == setting::host_transfer) session->start_game_as_host("dunkora", 1, {}, pattern(5000, 2), 4);
        } else {
            session->join_session("127.0.0.1", 7845, status);
            deliver(*session, host_address, datagram('w').u8(1).u8(2));
            from = host_address;
            if (s == setting::client_transfer) deliver(*session, host_address, start_message({}));
        }
    }
    // Goes through deliver, not the incoming queue. Each datagram reaches handle_datagram from a
    // buffer of its exact length, with no poll in between.
    void feed(const std::vector<uint8_t>& bytes) { deliver(*session, from, bytes); }

    session_rig rig;
    net_session* session = nullptr;
    net_address from;
    std::shared_ptr<std::vector<scripted_transport::sent_datagram>> sent;
    std::shared_ptr<std::deque<std::pair<net_address, std::vector<uint8_t>>>> incoming;
};

// length must not exceed bytes.size(). A length of 0 gives an empty datagram, which is the first
// cut every family feeds.
std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, size_t length) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
}

// Byte 1 is where datagram writes the 'J' magic. The copy keeps its length, so only the magic
// differs from the whole message.
std::vector<uint8_t> wrong_magic(std::vector<uint8_t> bytes) {
    bytes[1] = 'j';
    return bytes;
}

}  // namespace

// A whole message that changes the session, and every shorter piece of it, which must not.
TEST(session_malformed, a_message_cut_anywhere_before_its_last_needed_byte_changes_nothing) {
    // One message kind at the state where it takes effect. needed is the 10-byte header plus its
    // fields. For example, a knock is 10 + 2 = 12 bytes, so lengths 0 to 11 are fed and must all
    // be ignored.
    struct family {
        const char* what;
        setting at;
        std::vector<uint8_t> whole;
        size_t needed;  // the shortest length that takes effect
        bool from_stranger = false;
    };
    // 3000 bytes matches the default start_fields (size 3000, 3 chunks). The chunk families
    // therefore fit the start that client_transfer already took: chunk 0 carries 1024 bytes and
    // chunk 2 carries 3000 - 2048 = 952.
    const std::vector<uint8_t> data = pattern(3000, 9);
    const std::vector<family> families = {
        {"knock", setting::host_lobby, datagram('h').u16(1), 12, true},
        {"goodbye to the host", setting::host_lobby, datagram('b', 0, 0), 10},
        {"report", setting::host_transfer, datagram('a').u8(1).u32(0x1F).u32(0).u8(1).text("fine"), 20},
        {"welcome", setting::client_lobby, datagram('w').u8(2).u8(3), 12},
        {"lobby", setting::client_lobby, datagram('l').u8(3).u8(2), 12},
        {"start", setting::client_lobby, start_message({}), start_message({}).bytes.size()},
        {"start with a long name", setting::client_lobby,
         start_message([] { start_fields f; f.name = std::string(255, 'n'); return f; }()),
         start_message([] { start_fields f; f.name = std::string(255, 'n'); return f; }()).bytes.size()},
        {"refusal", setting::client_lobby, datagram('r').text("full"), 10},
        {"first chunk", setting::client_transfer, chunk_message(0, data), 10 + 4 + 1024},
        {"last chunk", setting::client_transfer, chunk_message(2, data), 10 + 4 + 952},
        {"goodbye to a client", setting::client_transfer, datagram('b', 0, 0), 10},
    };
    // Every family gets a fresh subject, so no family sees state left by another.
    for (const family& f : families) {
        subject s(f.at);
        if (f.from_stranger) s.from = stranger_address;
        const session_view before = view(*s.session);
        // The cuts go to the same session one after another. A cut that took effect would show up
        // at once and name its length.
        for (size_t length = 0; length < f.needed; ++length) {
            s.feed(cut(f.whole, length));
            ASSERT_EQ(view(*s.session), before) << f.what << " cut to " << length;
        }
        s.feed(wrong_magic(f.whole));
        ASSERT_EQ(view(*s.session), before) << f.what << " with the wrong magic";
        // The whole message must change the view. This shows that the cuts were refused for being
        // short, not because the message does nothing here.
        s.feed(f.whole);
        EXPECT_NE(view(*s.session), before) << f.what << " whole";
    }
}

// Each case is one datagram on a fresh subject, and it must leave the view exactly as it was.
TEST(session_malformed, lengths_indices_and_slots_out_of_range_are_ignored) {
    const std::vector<uint8_t> data = pattern(3000, 9);
    const std::vector<uint8_t> kilobyte(1024, 0xAB);
    struct odd {
        const char* what;
        setting at;
        std::vector<uint8_t> bytes;
    };
    // Chunks must name an index below the 3 of the start. Their length must be 1024, or 952 for
    // the last one, so 1024 and 951 at index 2 are both refused. "chunk length 1025" really
    // carries 1025 bytes, so only the length is wrong. "chunk longer than the datagram" declares
    // 1024 but carries 500.
    const std::vector<odd> cases = {
        {"chunk index = count", setting::client_transfer, datagram('c').u16(3).u16(1024).raw(kilobyte)},
        {"chunk index 65535", setting::client_transfer, datagram('c').u16(65535).u16(1024).raw(kilobyte)},
        {"chunk length 0", setting::client_transfer, datagram('c').u16(0).u16(0)},
        {"chunk length 1", setting::client_transfer, datagram('c').u16(0).u16(1).raw(kilobyte)},
        {"chunk length 1023", setting::client_transfer, datagram('c').u16(0).u16(1023).raw(kilobyte)},
        {"chunk length 1025", setting::client_transfer, datagram('c').u16(0).u16(1025).raw(kilobyte).u8(0)},
        {"chunk length 65535", setting::client_transfer, datagram('c').u16(0).u16(65535).raw(kilobyte)},
        {"last chunk at full size", setting::client_transfer, datagram('c').u16(2).u16(1024).raw(kilobyte)},
        {"last chunk one short", setting::client_transfer, datagram('c').u16(2).u16(951).raw(cut(kilobyte, 951))},
        {"chunk longer than the datagram", setting::client_transfer, datagram('c').u16(0).u16(1024).raw(cut(kilobyte, 500))},
        {"header-only chunk", setting::client_transfer, datagram('c')},
        {"chunk before the start", setting::client_lobby, chunk_message(0, data)},
        {"second start", setting::client_transfer,
         start_message([] { start_fields f; f.size = 100; f.chunks = 1; f.name = "other"; return f; }())},
        {"start name longer than the datagram", setting::client_lobby, datagram('s').u8(200).raw({'d', 'u', 'n', 'k'})},
        {"welcome slot 0", setting::client_lobby, datagram('w').u8(0).u8(2)},
        {"welcome slot 4", setting::client_lobby, datagram('w').u8(4).u8(4)},
        {"welcome count 5", setting::client_lobby, datagram('w').u8(3).u8(5)},
        {"lobby count 0", setting::client_lobby, datagram('l').u8(0).u8(1)},
        {"lobby slot 255", setting::client_lobby, datagram('l').u8(4).u8(255)},
        {"frames before the data is applied", setting::client_transfer, datagram('f').u32(0).u8(0).u8(1).u32(0)},
        {"inputs to a client", setting::client_transfer, datagram('i').u8(1).u32(0).u32(0).u8(0).u32(0).u32(0)},
        {"unknown type", setting::client_lobby, datagram('z').u32(1)},
        {"type 0", setting::client_lobby, datagram(0).u32(1)},
        {"report in the lobby", setting::host_lobby, datagram('a').u8(1).u32(0).u32(0).u8(1).text("")},
        {"failure report in the lobby", setting::host_lobby, datagram('a').u8(1).u32(0).u32(0).u8(2).text("no")},
        {"report cut before the status", setting::host_transfer, datagram('a').u8(1).u32(7).u32(0)},
        {"inputs in the lobby", setting::host_lobby, datagram('i').u8(1).u32(0).u32(0).u8(0).u32(0).u32(0)},
        {"inputs in the transfer", setting::host_transfer, datagram('i').u8(1).u32(0).u32(0).u8(3).u16(1).u16(2)},
        {"start to the host", setting::host_lobby, start_message({})},
        {"chunk to the host", setting::host_transfer, chunk_message(0, data)},
        {"welcome to the host", setting::host_lobby, datagram('w').u8(1).u8(2)},
        {"refusal to the host", setting::host_lobby, datagram('r').text("go away")},
        {"knock with a huge version", setting::host_lobby, datagram('h').u16(0xFFFF)},
        {"knock again from a peer", setting::host_transfer, datagram('h').u16(1)},
    };
    for (const odd& c : cases) {
        subject s(c.at);
        const session_view before = view(*s.session);
        s.feed(c.bytes);
        EXPECT_EQ(view(*s.session), before) << c.what;
    }
}

// Nothing is asserted. The test passes unless the sanitizer build stops on a read outside a
// buffer.
TEST(session_malformed, random_datagrams_never_read_outside_their_bytes) {
    // Random bytes behind every valid header; the sanitizer build watches the reads.
    std::mt19937 random(2024);
    for (setting at : {setting::host_lobby, setting::host_transfer, setting::client_lobby, setting::client_transfer}) {
        auto s = std::make_unique<subject>(at);
        for (int i = 0; i < 20000; ++i) {
            // A bad start or a refusal ends a client's session: begin again.
            if (s->session->role() == session_role::none) s = std::make_unique<subject>(at);
            // The type is one of the 11 letters; % 11 never reaches the terminator. The sender
            // time and echoed time are random, and the 'J' magic is kept, so every datagram passes
            // the header checks.
            std::vector<uint8_t> bytes = datagram("hwrlscabifz"[random() % 11], random(), random()).bytes;
            // Sizes run from 10, which is the header alone, to 1109. Every byte after the header
            // is then overwritten with random values.
            bytes.resize(10 + random() % 1100);
            for (size_t k = 10; k < bytes.size(); ++k) bytes[k] = uint8_t(random());
            s->feed(bytes);
        }
    }
}

// 300 version-2 knocks from 300 different ports are queued in the transport itself, so they come
// in through the session's own poll.
TEST(session_malformed, a_flood_is_read_at_most_256_at_a_time_and_draws_at_most_20_refusals_a_second) {
    subject s(setting::host_lobby);
    for (uint32_t i = 0; i < 300; ++i)
        s.incoming->emplace_back(net_address{loopback, uint16_t(41000 + i)}, datagram('h').u16(2).bytes);
    // Cleared so that only replies to the flood are counted, not what the constructor's knock
    // drew.
    s.sent->clear();
    // One poll reads 256 of the 300, leaving 300 - 256 = 44 queued.
    s.rig.step();
    EXPECT_EQ(s.incoming->size(), 44u);
    // Counts sent datagrams whose type byte is 'r'.
    auto refusals = [&] {
        return std::count_if(s.sent->begin(), s.sent->end(), [](auto& d) { return d.bytes[0] == 'r'; });
    };
    EXPECT_EQ(refusals(), 20);
    // The remaining 44 are all read, but only ten refusals are answered, so 34 knocks get no
    // reply.
    s.rig.step(500);
    EXPECT_TRUE(s.incoming->empty());
    EXPECT_EQ(refusals(), 30);  // half a second refilled ten
    for (uint32_t i = 0; i < 100; ++i)
        s.incoming->emplace_back(net_address{loopback, uint16_t(42000 + i)}, datagram('h').u16(2).bytes);
    // Five seconds would refill a hundred at 20 a second, but the count only rises by 20, from 30
    // to 50.
    s.rig.step(5000);
    EXPECT_EQ(refusals(), 50);  // never more than a burst of 20 at once
    // None of the 400 knocks added a peer. Only the constructor's peer remains.
    EXPECT_EQ(s.session->peers().size(), 1u);
}
