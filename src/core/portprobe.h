#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Plain-socket probes of TCP ports: is a port free to listen on, does something accept
// connections there. The system's sockets, so that this layer needs no network library.
namespace core {

// An IPv4 or IPv6 address the system can bind or connect to (its socket address, as is).
struct SocketAddress {
    QByteArray bytes;
};

// The address a numeric IPv4 or IPv6 address text names. A name is never looked up: the
// Tor paths must not tell a name server which host they go to. None for any other text.
std::optional<SocketAddress> resolveHost(const QString& host);

// True for an address of this computer's loopback interface (127.0.0.0/8, ::1).
bool isLoopback(const SocketAddress& address);

// True when a listener can be bound at the address and port now (nothing listens there).
bool canListen(const SocketAddress& address, int port);

// True when something at the address accepts a TCP connection on the port within timeoutMs.
// The connection is closed at once and nothing is sent.
bool canConnect(const SocketAddress& address, int port, int timeoutMs);

} // namespace core
