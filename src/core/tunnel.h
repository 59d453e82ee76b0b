#pragma once

#include "core/portprobe.h"

#include <QString>
#include <QStringList>

#include <optional>

class QRandomGenerator;

// What a Tor tunnel through socat is made of: the checked pieces, socat's two addresses,
// the record line of "socat.txt", the socat program and the local port.
namespace core {

// The pieces that go into socat's address syntax. They are checked first because there a
// comma adds options, "!!" a second address, and some addresses run commands.
struct TunnelTarget {
    QString socksHost; // the Tor client's SOCKS server
    QString torPort;   // its port
    QString relayHost; // the relay the tunnel leads to
    QString relayPort;
    friend bool operator==(const TunnelTarget&, const TunnelTarget&) = default;
};

// A host name or address: letters, digits, "." and "-", or an IPv6 address in brackets.
bool isTunnelHost(const QString& text);

// A numeric loopback address: 127.x.x.x or ::1 (brackets allowed). The tunnel listens only
// there: anywhere else, anyone on the network could relay mail through the user's Tor.
bool isLoopbackAddress(const QString& text);

// A port: decimal digits only, 1 to 65535.
bool isTunnelPort(const QString& text);

// Checks the relay text ("host:port", blanks around either half allowed), the SOCKS
// server's address and the Tor port. On success target holds the trimmed pieces; otherwise
// the result is the message for the user (a "C*" text) and target is left alone.
QString checkTunnelTarget(const QString& socksAddress, const QString& relay, const QString& torPort,
                          TunnelTarget& target);

// socat's two addresses: "TCP-LISTEN:<port>,bind=<socks host>,reuseaddr,fork" (",pf=ip6"
// added for an IPv6 address) and
// "SOCKS4A:<socks host>:<relay host>:<relay port>,socksport=<Tor port>".
// The tunnel listens on the Tor client's address only, never on every network interface:
// nobody else on the network may relay mail through the user's Tor.
QStringList socatAddresses(int localPort, const TunnelTarget& target);

// The command line recorded in "socat.txt": the program, a blank, the addresses joined by
// blanks. Only a record: the tunnel is started with an argument list.
QString tunnelRecordLine(const QString& program, const QStringList& addresses);

// "socat/socat" (with the platform's suffix) in the program folder.
QString bundledSocatPath();

// The socat to run: the bundled one when present, otherwise socat on PATH; empty when there
// is none.
QString findSocat();

// A local port from 1001 to 4999: a random number below 3999, plus 1001.
int pickTunnelPort(QRandomGenerator& generator);

// The address a host text names, for listening on: a numeric IPv4 or IPv6 address (brackets
// allowed). Names are never looked up. None for any other text.
std::optional<SocketAddress> listenAddress(const QString& host);

// True when nothing listens on the port at the address: a listener can be bound there.
bool isLocalPortFree(const SocketAddress& address, int port);

// True when something at the host accepts a TCP connection on the port within timeoutMs: the
// Tor client listens there. The connection is closed at once and nothing is sent.
bool acceptsConnections(const QString& host, const QString& port, int timeoutMs = 1000);

// What the user is told when nothing listens on the Tor port shown.
QString torNotListeningMessage(const QString& port);

// What the user is told when Tor mode needs socat and there is none.
QString socatMissingMessage();

// pickTunnelPort until the port is free on the host's address, at most attempts times.
// A host that names no address cannot be probed: its first pick is taken (socat will not
// listen there either). Throws core::Failure when every port tried is taken.
int pickFreeTunnelPort(QRandomGenerator& generator, const QString& host, int attempts = 100);

// The generator for tunnel ports, seeded from the clock on first use.
QRandomGenerator& tunnelPortGenerator();

} // namespace core
