// The UDP socket, addresses and the clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/net_address.h"
#include "net/net_clock.h"
#include "net/udp_socket.h"
#include "net_rig.h"
#include "roms/language.h"

using namespace net_test;

// The address is printed most significant byte first, so 0xC0A80114 splits into C0, A8, 01 and 14,
// which gives 192.168.1.20. The all-zero and all-ones cases check both ends of the octet range and
// of the port range.
TEST(net_address, formats_most_significant_byte_first) {
    EXPECT_EQ(format_address({0xC0A80114, 7845}), "192.168.1.20:7845");
    EXPECT_EQ(format_address({0, 0}), "0.0.0.0:0");
    EXPECT_EQ(format_address({0xFFFFFFFF, 65535}), "255.255.255.255:65535");
}

TEST(net_address, resolves_localhost_and_dotted_text_and_reports_what_it_cannot) {
    language_guard guard;
    net_address address;
    std::string status;
    ASSERT_TRUE(resolve_host("localhost", 7845, address, status)) << status;
    // localhost must come back as the loopback constant. The port passed in is kept as given and
    // is not looked up.
    EXPECT_EQ(address, (net_address{loopback, 7845}));
    ASSERT_TRUE(resolve_host("10.1.2.3", 9000, address, status));
    EXPECT_EQ(address, (net_address{0x0A010203, 9000}));

    // The status text follows the global english flag at the moment of the call, so the same
    // failing lookup is run once per language. The empty host name is quoted back inside the
    // message.
    english = true;
    EXPECT_FALSE(resolve_host("", 7845, address, status));
    EXPECT_EQ(status, "address not found: ''");
    english = false;
    EXPECT_FALSE(resolve_host("", 7845, address, status));
    EXPECT_EQ(status, "no se encuentra la direccion ''");
}

TEST(net_address, local_list_leaves_out_loopback_the_wildcard_and_repeats) {
    std::vector<std::string> list;
    for (uint32_t ip : {0x7F000001u, 0x00000000u, 0xC0A80114u, 0x7F353535u, 0x0A000001u, 0xC0A80114u, 0x7FFFFFFFu})
        add_local_address(list, ip);
    EXPECT_EQ(list, (std::vector<std::string>{"192.168.1.20", "10.0.0.1"}));
}

// The first reading must be nonzero. The next 1000 readings may repeat a value, since EXPECT_GE
// allows ties, but may never fall below the one before.
TEST(net_clock, never_gives_zero_and_never_goes_back) {
    uint32_t previous = now_ms();
    EXPECT_NE(previous, 0u);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t t = now_ms();
        EXPECT_GE(t, previous);
        previous = t;
    }
}

// Opening on port 0 lets the system choose a free port, which local_port reports. A second socket
// opening that same port must fail with the localized "in use?" text and stay closed. The same
// failure is repeated once for each language.
TEST(udp_socket, a_port_held_by_another_socket_cannot_be_taken) {
    language_guard guard;
    udp_socket holder;
    std::string status;
    ASSERT_TRUE(holder.open(0, status)) << status;
    const uint16_t port = holder.local_port();
    ASSERT_NE(port, 0);

    english = true;
    udp_socket late;
    EXPECT_FALSE(late.open(port, status));
    EXPECT_EQ(status, "could not open UDP port " + std::to_string(port) + " (in use?)");
    EXPECT_FALSE(late.is_open());
    english = false;
    EXPECT_FALSE(late.open(port, status));
    EXPECT_EQ(status, "no se pudo abrir el puerto UDP " + std::to_string(port) + " (en uso?)");

    // Not even a socket that asks for address reuse gets in: ours did not offer it.
    const int thief = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(thief, 0);
    const int on = 1;
    setsockopt(thief, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    EXPECT_NE(bind(thief, reinterpret_cast<const sockaddr*>(&in), sizeof in), 0);
    close(thief);

    // Nor the other way round: a port held with reuse is not shared with us.
    const int first = socket(AF_INET, SOCK_DGRAM, 0);
    setsockopt(first, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // in still holds INADDR_ANY. A zero port lets bind pick one, and getsockname reads it back, so
    // the open below aims at a port that another socket holds with SO_REUSEADDR.
    in.sin_port = 0;
    ASSERT_EQ(bind(first, reinterpret_cast<const sockaddr*>(&in), sizeof in), 0);
    socklen_t length = sizeof in;
    getsockname(first, reinterpret_cast<sockaddr*>(&in), &length);
    EXPECT_FALSE(late.open(ntohs(in.sin_port), status));
    close(first);
}

TEST(udp_socket, sends_and_receives_without_waiting_and_cuts_long_datagrams) {
    udp_socket a, b;
    std::string status;
    ASSERT_TRUE(a.open(0, status));
    ASSERT_TRUE(b.open(0, status));
    uint8_t buffer[receive_buffer_size];
    net_address from;
    EXPECT_EQ(b.receive_from(from, buffer, sizeof buffer), -1);  // nothing pending: no wait

    // A 3000-byte datagram arrives cut to 2048 bytes, the first 2048 of the pattern. The -1 that
    // follows shows the cut-off tail does not come in as a second datagram.
    std::vector<uint8_t> big = pattern(3000, 7);
    a.send_to({loopback, b.local_port()}, big.data(), big.size());
    ASSERT_EQ(b.receive_from(from, buffer, sizeof buffer), 2048);
    // The sender is reported as loopback with a's own port, so a reply could be sent straight back
    // to it.
    EXPECT_EQ(from, (net_address{loopback, a.local_port()}));
    EXPECT_TRUE(std::equal(buffer, buffer + 2048, big.begin()));
    EXPECT_EQ(b.receive_from(from, buffer, sizeof buffer), -1);

    // After close, local_port reads 0. send_to puts nothing on the wire, and receive_from on the
    // closed socket returns the same -1 as "nothing pending".
    a.close();
    EXPECT_EQ(a.local_port(), 0);
    a.send_to({loopback, b.local_port()}, big.data(), 10);  // closed: nothing goes out
    EXPECT_EQ(b.receive_from(from, buffer, sizeof buffer), -1);
    EXPECT_EQ(a.receive_from(from, buffer, sizeof buffer), -1);
}
