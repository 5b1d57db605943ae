/*
 * Turns IPv4 addresses to and from text with the POSIX resolver and socket calls, keeping both
 * address fields in host byte order. A typed host text is first split by split_host_port, then
 * resolve_host looks up the host part and pairs the first result with the port. local_addresses
 * gathers the machine's own addresses from a probe socket and a host-name lookup. Each of them
 * passes through add_local_address, which drops unusable and repeated ones.
 */
#include "net/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "roms/language.h"

std::string format_address(const net_address& address) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", unsigned(address.ip >> 24), unsigned(address.ip >> 16 & 0xFF),
                  unsigned(address.ip >> 8 & 0xFF), unsigned(address.ip & 0xFF), unsigned(address.port));
    return text;
}

bool resolve_host(const std::string& host, uint16_t port, net_address& out, std::string& status) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    // An empty text would make the resolver guess; it names no host.
    const bool found = !host.empty() && getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result &&
                       result->ai_addr && result->ai_addrlen >= sizeof(sockaddr_in);
    if (found) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
        out.ip = ntohl(in->sin_addr.s_addr);
        out.port = port;
    } else {
        status = english ? "address not found: '" + host + "'" : "no se encuentra la direccion '" + host + "'";
    }
    // The list is freed on every path where the resolver produced one, including when it was
    // rejected.
    if (result) freeaddrinfo(result);
    return found;
}

void split_host_port(std::string& host, uint16_t& port) {
    const size_t colon = host.rfind(':');
    // Refuses a missing, leading or trailing colon and more than five digits; five digits keep the
    // value below 100000, so it cannot overflow. For example, host:7000 becomes host with port
    // 7000, while host:0 and host:7x stay whole.
    if (colon == std::string::npos || colon == 0 || colon + 1 == host.size() || host.size() - colon - 1 > 5) return;
    uint32_t value = 0;
    for (size_t i = colon + 1; i < host.size(); ++i) {
        if (host[i] < '0' || host[i] > '9') return;
        value = value * 10 + uint32_t(host[i] - '0');
    }
    if (value < 1 || value > 65535) return;
    port = uint16_t(value);
    host.resize(colon);
}

void add_local_address(std::vector<std::string>& list, uint32_t ip) {
    if (ip == 0 || (ip >> 24) == 127) return;
    std::string text = format_address({ip, 0});
    // The address is formatted with port 0 and cut at the colon.
    text.resize(text.find(':'));
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

std::vector<std::string> local_addresses() {
    std::vector<std::string> list;

    // Connecting a datagram socket sends nothing; it only makes the system pick the
    // address it would route to the internet from. 9.9.9.9 is a public name server.
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe >= 0) {
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(53);
        remote.sin_addr.s_addr = htonl(0x09090909u);
        if (connect(probe, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
            sockaddr_in own{};
            socklen_t length = sizeof own;
            if (getsockname(probe, reinterpret_cast<sockaddr*>(&own), &length) == 0 && own.sin_family == AF_INET)
                add_local_address(list, ntohl(own.sin_addr.s_addr));
        }
        close(probe);
    }

    char name[256] = {};
    // One byte is held back so the zeroed array stays terminated even if the name is cut.
    if (gethostname(name, sizeof name - 1) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &result) == 0) {
            for (const addrinfo* a = result; a; a = a->ai_next) {
                if (a->ai_addr && a->ai_addrlen >= sizeof(sockaddr_in))
                    add_local_address(list, ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
            }
        }
        if (result) freeaddrinfo(result);
    }
    return list;
}
