// udp_socket.h - a UDP socket for live rows: bound to an address to receive
// (non-blocking), or aimed at one to send. The same code on Windows
// (Winsock) and elsewhere (BSD sockets).
//
//   UdpSocket in;
//   if (!in.bind("127.0.0.1", 5700, &error)) ...
//   std::string datagram;
//   while (in.receive(&datagram)) feed.receive(datagram, now);
#pragma once

#include <cstdint>
#include <string>

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to ADDRESS:PORT to receive (port 0: a free one, see port());
    // false with "cannot listen on udp:ADDRESS:PORT: why".
    bool bind(const std::string& address, int port, std::string* error);
    // Aims at ADDRESS:PORT to send; false with *error.
    bool connect(const std::string& address, int port, std::string* error);
    // The local port, once bound.
    int port() const;

    // The next datagram waiting, without blocking; false when none is.
    bool receive(std::string* datagram);
    // Waits up to `milliseconds` for a datagram to arrive; whether one has.
    bool wait(int milliseconds);
    // Sends one datagram; false when the system refused it.
    bool send(const std::string& datagram);

private:
    bool open(std::string* error, const std::string& what);
    intptr_t socket_ = -1;
};
