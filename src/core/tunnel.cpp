/*
 * Checks the pieces of a Tor tunnel, turns them into socat's two address arguments and picks the
 * local port to listen on. checkTunnelTarget comes first: socatAddresses joins the fields of a
 * target as they are, so they must have passed that check. Host text reaches resolveHost through
 * listenAddress, which first applies isTunnelHost. The state kept between calls is the random
 * generator of tunnelPortGenerator.
 */
#include "core/tunnel.h"

#include "core/errors.h"
#include "core/portprobe.h"
#include "core/programfolder.h"
#include "core/programrunner.h"
#include "core/relay.h"
#include "core/textlines.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace core {

namespace {

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Tests the characters, not the structure of the address. The shortest text accepted is "[::]",
// and the colon is required so that "[12]" does not pass as an address.
bool isBracketedIpv6(const QString& text) {
    if (text.size() < 4 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return false;
    const QString inner = text.mid(1, text.size() - 2);
    if (!inner.contains(u':'))
        return false;
    for (QChar c : inner) {
        if (!isHexDigit(c) && c != u':' && c != u'.')
            return false;
    }
    return true;
}

// The user's text as it is shown inside a one-line message: control characters made
// visible and a long text shortened.
QString shown(const QString& text) {
    constexpr qsizetype maxShown = 40;
    QString result = text.left(maxShown);
    for (QChar& c : result) {
        if (c.unicode() < 32)
            c = u'?';
    }
    // The length of the original decides, since result never exceeds 40 units: a text of 41 shows
    // its first 40 and the dots.
    if (text.size() > maxShown)
        result += QStringLiteral("...");
    return result;
}

} // namespace

bool isTunnelHost(const QString& text) {
    constexpr qsizetype maxHostLength = 255;
    if (text.isEmpty() || text.size() > maxHostLength)
        return false;
    if (text.startsWith(u'['))
        return isBracketedIpv6(text);
    for (QChar c : text) {
        if (!isAsciiLetterOrDigit(c) && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

bool isLoopbackAddress(const QString& text) {
    const std::optional<SocketAddress> address = listenAddress(text);
    return address && isLoopback(*address);
}

bool isTunnelPort(const QString& text) {
    // The limit of five digits also keeps value at 99999 or less, so the sum below cannot
    // overflow. Leading zeros count as digits: "00080" passes as 80.
    if (text.isEmpty() || text.size() > 5)
        return false;
    int value = 0;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value >= 1 && value <= 65535;
}

// The first piece that fails decides the message, in the order relay, Tor address, Tor port. An
// empty result means success. The trimmed pieces are what is checked and stored, while the
// messages quote the text as it was passed in.
QString checkTunnelTarget(const QString& socksAddress, const QString& relay, const QString& torPort,
                          TunnelTarget& target) {
    // The "!" ends the sentence this is appended to, so the messages below have no closing mark of
    // their own.
    const QString notStarted = QStringLiteral("!  No Tor tunnel started.");
    // "host:port" with blanks allowed around either half.
    const RelayAddress relayAddress = splitRelay(relay, RelayGrammar::Tunnel);
    if (!isTunnelHost(relayAddress.host) || !isTunnelPort(relayAddress.port))
        return QStringLiteral("C*Relay '%1' is not a valid host:port").arg(shown(relay)) +
               notStarted;
    const QString socksHost = trimmed(socksAddress);
    if (!isTunnelHost(socksHost))
        return QStringLiteral("C*Tor address '%1' is not a valid host or address")
                   .arg(shown(socksAddress)) +
               notStarted;
    // Tested after isTunnelHost, although isLoopbackAddress refuses malformed text as well, so
    // that such text gets the message above and not this one.
    if (!isLoopbackAddress(socksHost))
        return QStringLiteral("C*Tor address '%1' is not a loopback address: the tunnel listens "
                              "on this computer only (127.0.0.1)")
                   .arg(shown(socksAddress)) +
               notStarted;
    const QString port = trimmed(torPort);
    if (!isTunnelPort(port))
        return QStringLiteral("C*Tor port '%1' is not a valid port number").arg(shown(torPort)) +
               notStarted;
    // Assigned once every check has passed, which is what leaves the caller's target untouched on
    // failure.
    target = {socksHost, port, relayAddress.host, relayAddress.port};
    return QString();
}

QStringList socatAddresses(int localPort, const TunnelTarget& target) {
    const QString family =
        target.socksHost.startsWith(u'[') ? QStringLiteral(",pf=ip6") : QString();
    // For local port 2000 and socksHost "[::1]" the first address is
    // "TCP-LISTEN:2000,bind=[::1],pf=ip6,reuseaddr,fork". With fork, socat serves each connection
    // in a child process and goes on listening; without it, the tunnel would end after the first
    // connection.
    return {QStringLiteral("TCP-LISTEN:%1,bind=").arg(localPort) + target.socksHost + family +
                QStringLiteral(",reuseaddr,fork"),
            QStringLiteral("SOCKS4A:") + target.socksHost + u':' + target.relayHost + u':' +
                target.relayPort + QStringLiteral(",socksport=") + target.torPort};
}

QString tunnelRecordLine(const QString& program, const QStringList& addresses) {
    return program + u' ' + addresses.join(u' ');
}

QString bundledSocatPath() {
    return programPath(QStringLiteral("socat/") + executableName(QStringLiteral("socat")));
}

QString findSocat() {
    return findProgram(QStringLiteral("socat"), QStringLiteral("socat"));
}

int pickTunnelPort(QRandomGenerator& generator) {
    // bounded(3999) gives 0 to 3998, so the sum runs from 1001 to 4999.
    return int(generator.bounded(3999)) + 1001;
}

std::optional<SocketAddress> listenAddress(const QString& host) {
    QString text = trimmed(host);
    // Only what could be a host: anything else is never looked up.
    if (!isTunnelHost(text))
        return std::nullopt;
    // isTunnelHost has made sure of the closing bracket, so cutting one character at each end
    // turns "[::1]" into "::1".
    if (text.startsWith(u'['))
        text = text.mid(1, text.size() - 2);
    return resolveHost(text);
}

// The answer holds for the moment of the call: the port is not reserved, and another program can
// take it before the tunnel listens.
bool isLocalPortFree(const SocketAddress& address, int port) {
    return canListen(address, port);
}

bool acceptsConnections(const QString& host, const QString& port, int timeoutMs) {
    const std::optional<SocketAddress> address = listenAddress(host);
    if (!address || !isTunnelPort(trimmed(port)))
        return false;
    // toInt needs no check of its own, as isTunnelPort has accepted the same trimmed text.
    return canConnect(*address, trimmed(port).toInt(), timeoutMs);
}

QString torNotListeningMessage(const QString& port) {
    return QStringLiteral("C*Tor is not listening on port %1.  Start Tor, or change the port "
                          "(Tor Browser uses 9150).")
        .arg(shown(port));
}

QString socatMissingMessage() {
    return QStringLiteral("C*Tor mode needs the program socat, and none was found.  Install "
                          "socat first.");
}

int pickFreeTunnelPort(QRandomGenerator& generator, const QString& host, int attempts) {
    const std::optional<SocketAddress> address = listenAddress(host);
    if (!address)
        return pickTunnelPort(generator);
    // Each round is an independent draw, so a port can come up twice and attempts counts draws,
    // not different ports. With attempts at 0 nothing is probed and the failure below is thrown.
    for (int i = 0; i < attempts; ++i) {
        const int port = pickTunnelPort(generator);
        if (isLocalPortFree(*address, port))
            return port;
    }
    throw Failure(QStringLiteral("No free local port for the Tor tunnel on %1: %2 ports from "
                                 "1001 to 4999 tried, all in use.")
                      .arg(trimmed(host))
                      .arg(attempts));
}

// All callers share one generator and so one sequence; each draw changes its state. The seed is
// the low 32 bits of the clock in milliseconds, taken once at the first call.
QRandomGenerator& tunnelPortGenerator() {
    // Braces: with parentheses, clang reads this line as a function declaration.
    static QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    return generator;
}

} // namespace core
