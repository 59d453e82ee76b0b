/*
 * Finds out whether a TCP port can be listened on or reached, with bare system sockets.
 * resolveHost turns numeric text into a SocketAddress holding the raw socket address; canListen
 * and canConnect put the port into a copy of it with withPort, read the family back with familyOf
 * and open a ScopedSocket, which closes on every return. The first block gives Winsock and POSIX
 * sockets the same helper names. Winsock is started by resolveHost through socketsReady, so on
 * Windows an address is resolved before it is probed.
 */
#include "core/portprobe.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace core {

namespace {

#ifdef Q_OS_WIN
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s) {
    ::closesocket(s);
}
bool makeNonBlocking(Socket s) {
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
// Reads the thread's last socket error, so it has to be asked right after connect, before another
// call replaces that error.
bool connectPending() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
// Winsock is started once, for the life of the program.
bool socketsReady() {
    // The static runs the lambda on the first call only, even with several threads, and keeps its
    // outcome, a failure included.
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket s) {
    ::close(s);
}
bool makeNonBlocking(Socket s) {
    const int flags = ::fcntl(s, F_GETFL);
    // The flags already set are kept; writing O_NONBLOCK alone would clear them.
    return flags != -1 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
bool connectPending() {
    return errno == EINPROGRESS;
}
bool socketsReady() {
    return true;
}
#endif

// A socket closed when it goes out of scope.
class ScopedSocket {
public:
    explicit ScopedSocket(int family) : m_socket(::socket(family, SOCK_STREAM, IPPROTO_TCP)) {}
    ~ScopedSocket() {
        if (m_socket != kNoSocket)
            closeSocket(m_socket);
    }
    // A copy would close the same socket twice.
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;
    bool valid() const { return m_socket != kNoSocket; }
    Socket get() const { return m_socket; }

private:
    Socket m_socket;
};

// The address with the port set; empty when the address is not IPv4 or IPv6.
QByteArray withPort(const SocketAddress& address, int port) {
    QByteArray bytes = address.bytes;
    if (bytes.size() == sizeof(sockaddr_in)) {
        // Copied out and back with memcpy, so the alignment of the byte array does not matter.
        sockaddr_in in;
        std::memcpy(&in, bytes.constData(), sizeof in);
        if (in.sin_family != AF_INET)
            return {};
        // Socket addresses hold the port in network order: 80 is stored as the bytes 00 50.
        in.sin_port = htons(quint16(port));
        std::memcpy(bytes.data(), &in, sizeof in);
        return bytes;
    }
    if (bytes.size() == sizeof(sockaddr_in6)) {
        sockaddr_in6 in6;
        std::memcpy(&in6, bytes.constData(), sizeof in6);
        if (in6.sin6_family != AF_INET6)
            return {};
        in6.sin6_port = htons(quint16(port));
        std::memcpy(bytes.data(), &in6, sizeof in6);
        return bytes;
    }
    return {};
}

int familyOf(const QByteArray& socketAddress) {
    sockaddr_storage storage{};
    std::memcpy(&storage, socketAddress.constData(),
                std::min(sizeof storage, size_t(socketAddress.size())));
    return storage.ss_family;
}

} // namespace

std::optional<SocketAddress> resolveHost(const QString& host) {
    if (host.isEmpty() || !socketsReady())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With this flag getaddrinfo fails on a host name instead of asking a resolver.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const addrinfo* chosen = nullptr;
    // The first IPv4 entry wins and ends the search; the first IPv6 entry is kept only in case no
    // IPv4 one follows.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
        if (!chosen && entry->ai_family == AF_INET6)
            chosen = entry;
    }
    std::optional<SocketAddress> result;
    if (chosen)
        result = SocketAddress{QByteArray(reinterpret_cast<const char*>(chosen->ai_addr),
                                          qsizetype(chosen->ai_addrlen))};
    ::freeaddrinfo(found);
    return result;
}

bool isLoopback(const SocketAddress& address) {
    // Zeroed first, so an empty address leaves the family at 0, matches neither branch and gives
    // false.
    sockaddr_storage storage{};
    std::memcpy(&storage, address.bytes.constData(),
                std::min(sizeof storage, size_t(address.bytes.size())));
    if (storage.ss_family == AF_INET) {
        const auto* in4 = reinterpret_cast<const sockaddr_in*>(&storage);
        return (ntohl(in4->sin_addr.s_addr) >> 24) == 127;
    }
    if (storage.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(&in6->sin6_addr, loopback, 16) == 0;
    }
    return false;
}

bool canListen(const SocketAddress& address, int port) {
    const QByteArray at = withPort(address, port);
    if (at.isEmpty())
        return false;
    ScopedSocket probe(familyOf(at));
    if (!probe.valid())
        return false;
#ifndef Q_OS_WIN
    // As a listener on this system binds: a port whose last connection is still closing
    // counts as free.
    const int on = 1;
    ::setsockopt(probe.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    // The probe is closed on return, which frees the port again for the real listener; the answer
    // holds for this moment only.
    return ::bind(probe.get(), reinterpret_cast<const sockaddr*>(at.constData()),
                  socklen_t(at.size())) == 0 &&
           ::listen(probe.get(), 1) == 0;
}

bool canConnect(const SocketAddress& address, int port, int timeoutMs) {
    const QByteArray at = withPort(address, port);
    if (at.isEmpty())
        return false;
    ScopedSocket probe(familyOf(at));
    // Non-blocking, so that connect returns at once and timeoutMs sets the wait instead of the
    // system's own connect timeout.
    if (!probe.valid() || !makeNonBlocking(probe.get()))
        return false;
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(at.constData()),
                  socklen_t(at.size())) == 0)
        return true;
    if (!connectPending())
        return false;
    pollfd watched{};
    watched.fd = probe.get();
    watched.events = POLLOUT;
#ifdef Q_OS_WIN
    const int ready = ::WSAPoll(&watched, 1, timeoutMs);
#else
    int ready = 0;
    // A signal can cut poll short with EINTR, which says nothing about the port, so the wait is
    // taken up again.
    do {
        ready = ::poll(&watched, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
#endif
    // 0 is a timeout and a negative value a failed wait; both count as no connection.
    if (ready <= 0)
        return false;
    // The wait can also end because the connect was refused, so SO_ERROR decides: 0 means
    // connected.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(probe.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
        0)
        return false;
    return error == 0;
}

} // namespace core
