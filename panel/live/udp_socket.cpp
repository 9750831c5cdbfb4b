// udp_socket.cpp - UDP through Winsock or BSD sockets.
#include "panel/live/udp_socket.h"

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketLength = int;
namespace {
// The static's initialiser runs once, on the first call, and its answer is kept, so later sockets
// reuse it and a failed start is not tried again.
bool start_winsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
void close_socket(intptr_t s) { closesocket(static_cast<SOCKET>(s)); }
bool set_nonblocking(intptr_t s) {
    u_long on = 1;
    return ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) == 0;
}
std::string last_error() { return "error " + std::to_string(WSAGetLastError()); }
}  // namespace
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
namespace {
bool start_winsock() { return true; }
void close_socket(intptr_t s) { close(static_cast<int>(s)); }
bool set_nonblocking(intptr_t s) { return fcntl(static_cast<int>(s), F_SETFL, O_NONBLOCK) == 0; }
std::string last_error() { return std::strerror(errno); }
}  // namespace
#endif

namespace {

bool address_of(const std::string& address, int port, sockaddr_in* out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out->sin_addr) == 1;
}

std::string where(const std::string& address, int port) { return "udp:" + address + ":" + std::to_string(port); }

}  // namespace

// The object is the handle's only owner. A bind or connect that fails after open leaves the handle
// in socket_, and it is closed here.
UdpSocket::~UdpSocket() {
    if (socket_ != -1) close_socket(socket_);
}

// bind and connect both come through here and the object holds one handle, so use an object for
// one of them, once. `what` is the start of the caller's error text.
bool UdpSocket::open(std::string* error, const std::string& what) {
    if (!start_winsock()) {
        *error = what + ": the system's sockets did not start";
        return false;
    }
    socket_ = static_cast<intptr_t>(::socket(AF_INET, SOCK_DGRAM, 0));
    // Winsock's INVALID_SOCKET has all bits set, so the cast makes it -1 too, and one test serves
    // both systems.
    if (socket_ == static_cast<intptr_t>(-1) || !set_nonblocking(socket_)) {
        *error = what + ": no socket (" + last_error() + ")";
        return false;
    }
    return true;
}

bool UdpSocket::bind(const std::string& address, int port, std::string* error) {
    const std::string what = "cannot listen on " + where(address, port);
    sockaddr_in a;
    if (!address_of(address, port, &a)) {
        *error = what + ": not an IPv4 address";
        return false;
    }
    if (!open(error, what)) return false;
    // Room for a few seconds of rows should the window stall.
    int buffer = 1 << 20;
    setsockopt(static_cast<int>(socket_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    if (::bind(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *error = what + " (" + last_error() + "; is another program listening there?)";
        return false;
    }
    return true;
}

bool UdpSocket::connect(const std::string& address, int port, std::string* error) {
    const std::string what = "cannot send to " + where(address, port);
    sockaddr_in a;
    if (!address_of(address, port, &a)) {
        *error = what + ": not an IPv4 address";
        return false;
    }
    if (!open(error, what)) return false;
    // Connecting a UDP socket sends nothing. It fixes the destination, which lets send() go
    // without an address, and it can succeed with nobody listening.
    if (::connect(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *error = what + " (" + last_error() + ")";
        return false;
    }
    return true;
}

int UdpSocket::port() const {
    sockaddr_in a;
    SocketLength length = sizeof a;
    // Asks the system rather than keeping the number given to bind, since port 0 becomes a real
    // port only there. 0 means the question failed.
    if (getsockname(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
    return ntohs(a.sin_port);
}

bool UdpSocket::receive(std::string* datagram) {
    // Larger than any UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
    char buffer[65536];
    const int got = static_cast<int>(recv(static_cast<int>(socket_), buffer, sizeof buffer, 0));
    // Negative covers both "nothing waiting" and a real error. An empty datagram gives 0 and
    // counts as received.
    if (got < 0) return false;
    datagram->assign(buffer, static_cast<size_t>(got));
    return true;
}

bool UdpSocket::wait(int milliseconds) {
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<SOCKET>(socket_), &set);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 and 500000.
    timeval t{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &t) > 0;
#else
    // poll also returns above 0 for a pending error, so receive() may still give false after a
    // true here.
    pollfd p{static_cast<int>(socket_), POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
#endif
}

bool UdpSocket::send(const std::string& datagram) {
    return ::send(static_cast<int>(socket_), datagram.data(), static_cast<int>(datagram.size()), 0) ==
           static_cast<int>(datagram.size());
}
