/*
 * Wraps one IPv4 datagram socket behind the datagram_transport calls. open creates the socket
 * non-blocking and binds it on every local address. send_to and receive_from convert between
 * net_address, which is kept in host byte order, and sockaddr_in. The other calls test fd_ first,
 * so after a failed open or a close they do nothing or report failure instead of touching a stale
 * descriptor.
 */
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "roms/language.h"

// htonl and htons put net_address's host-order values into network order; for example, port 5000
// (0x1388) is stored as the bytes 0x13 0x88.
static sockaddr_in to_sockaddr(const net_address& address) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address.ip);
    in.sin_port = htons(address.port);
    return in;
}

bool udp_socket::open(uint16_t port, std::string& status) {
    // Any socket already open is released first, so calling open again rebinds instead of leaking
    // the old descriptor.
    close();
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) {
        status = in_language("could not create the socket", "no se pudo crear el socket");
        return false;
    }
    const int flags = fcntl(fd_, F_GETFL, 0);
    // With O_NONBLOCK, receive_from returns at once with -1 when no datagram is waiting, so the
    // socket can be polled.
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    // No SO_REUSEADDR: UDP has no TIME_WAIT to step over, and with it any later local
    // socket that also sets it could bind this port and take our datagrams.
    const sockaddr_in any = to_sockaddr({INADDR_ANY, port});
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return true;
    status = english ? "could not open UDP port " + std::to_string(port) + " (in use?)"
                     : "no se pudo abrir el puerto UDP " + std::to_string(port) + " (en uso?)";
    // Closing after a failed bind leaves is_open false, so the object is never left half open.
    close();
    return false;
}

void udp_socket::send_to(const net_address& to, const uint8_t* bytes, size_t length) {
    if (fd_ < 0) return;
    const sockaddr_in in = to_sockaddr(to);
    (void)sendto(fd_, bytes, length, 0, reinterpret_cast<const sockaddr*>(&in), sizeof in);
}

int32_t udp_socket::receive_from(net_address& from, uint8_t* buffer, size_t capacity) {
    if (fd_ < 0) return -1;
    sockaddr_in in{};
    socklen_t length = sizeof in;
    const ssize_t n = recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&in), &length);
    // An empty queue, a short source address or a non-IPv4 one all give -1, so `from` is written
    // only for a datagram it can describe.
    if (n < 0 || length < sizeof in || in.sin_family != AF_INET) return -1;
    from.ip = ntohl(in.sin_addr.s_addr);
    from.port = ntohs(in.sin_port);
    return int32_t(n);
}

void udp_socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint16_t udp_socket::local_port() const {
    // A result of 0 means closed or unknown; after opening on port 0, getsockname reports the port
    // the system chose.
    if (fd_ < 0) return 0;
    sockaddr_in in{};
    socklen_t length = sizeof in;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
    return ntohs(in.sin_port);
}
