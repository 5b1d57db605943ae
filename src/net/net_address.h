// IPv4 UDP addresses: the type that identifies a peer, its text form, turning a typed host
// text into an address, and the machine's own addresses for display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Both fields in host byte order; converted to network order only at the socket calls.
struct net_address {
    uint32_t ip = 0;
    uint16_t port = 0;

    bool operator==(const net_address&) const = default;
};

// "a.b.c.d:port", most significant address byte first.
std::string format_address(const net_address& address);

// Asks the system resolver (IPv4 only) for a dotted address or a name and pairs the first
// result with the port. On failure the status holds the bilingual reason.
bool resolve_host(const std::string& host, uint16_t port, net_address& out, std::string& status);

// A host text may end in ":port" (1 to 65535), which then replaces the given port; anything
// else is left whole for the resolver.
void split_host_port(std::string& host, uint16_t& port);

// The machine's addresses as dotted texts, the default-route one first; for display only,
// may be empty.
std::vector<std::string> local_addresses();

// Appends the dotted form of an address to the list unless it says nothing to another
// machine (0.0.0.0, 127.0.0.0/8) or is already listed.
void add_local_address(std::vector<std::string>& list, uint32_t ip);
