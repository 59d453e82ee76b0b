// The relay list validation and the socat addresses of the Tor tunnel: nothing that passes
// can add a socat option, a second address or a command.
#include "core/relay.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The explicit length keeps NUL bytes in the string, and fromUtf8 turns malformed sequences into
// replacement characters, so arbitrary input still gives a valid QString.
QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// ASCII ranges are spelt out because QChar's own letter and digit tests also accept other scripts.
bool isPlainHostChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'.' || u == u'-';
}

// A piece that socat reads as one plain word: host characters, or an IPv6 address in
// brackets (hex digits, ":" and "." inside).
bool isSafeHost(const QString& host) {
    if (host.isEmpty())
        return false;
    if (host.startsWith(u'[')) {
        // The shortest accepted form has one character between the brackets: "[]" has size 2 and
        // fails.
        if (host.size() < 3 || !host.endsWith(u']'))
            return false;
        for (QChar c : host.mid(1, host.size() - 2)) {
            // isPlainHostChar comes first to confine isDigit and toLower to ASCII. In "[::1]" the
            // colons pass by the test below and "1" as a digit; a "g" is a plain host character
            // but no hex digit, so it fails.
            const bool hex =
                isPlainHostChar(c) && c != u'-' &&
                (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f') || c == u'.');
            if (!hex && c != u':')
                return false;
        }
        return true;
    }
    for (QChar c : host) {
        if (!isPlainHostChar(c))
            return false;
    }
    return true;
}

bool isSafePort(const QString& port) {
    bool ok = false;
    const int value = port.toInt(&ok, 10);
    // The length limit stops zero padding that the value test lets through: "000080" is 80 but has
    // six characters.
    if (!ok || value < 1 || value > 65535 || port.size() > 5)
        return false;
    // toInt also accepts a sign or surrounding spaces, so "+80" gets this far and is rejected
    // here.
    for (QChar c : port) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QString socks = text(input.ConsumeRandomLengthString(64));
    const QString torPort = text(input.ConsumeRandomLengthString(16));
    const int localPort = input.ConsumeIntegralInRange(1001, 4999);
    // Taken last, because it uses up all the input that is left.
    const QStringList lines = core::splitLines(text(input.ConsumeRemainingBytesAsString()));

    // The first misconfigured line is the first line the line rule rejects.
    const qsizetype bad = core::firstMisconfiguredRelayLine(lines);
    // -1 stands for no misconfigured line; the loop below then covers the whole list instead of
    // stopping before the bad line.
    FUZZ_CHECK(bad >= -1 && bad < lines.size());
    for (qsizetype i = 0; i < (bad < 0 ? lines.size() : bad); ++i)
        FUZZ_CHECK(!core::isMisconfiguredRelayLine(lines.at(i)));
    if (bad >= 0)
        FUZZ_CHECK(core::isMisconfiguredRelayLine(lines.at(bad)));

    for (const QString& line : lines) {
        const core::RelayAddress address = core::splitRelay(line);
        FUZZ_CHECK(address.port.size() <= 100);
        FUZZ_CHECK(address.host == core::trimmed(address.host));

        // Fresh for each line, so that hosts accepted for an earlier line can't upset the
        // emptiness check after a refusal.
        core::TunnelTarget target;
        const QString message = core::checkTunnelTarget(socks, line, torPort, target);
        if (!message.isEmpty()) {
            FUZZ_CHECK(message.startsWith(u"C*"));
            FUZZ_CHECK(!message.contains(u'\n') && !message.contains(u'\r'));
            FUZZ_CHECK(target.socksHost.isEmpty() && target.relayHost.isEmpty());
            continue;
        }
        FUZZ_CHECK(isSafeHost(target.socksHost) && isSafeHost(target.relayHost));
        FUZZ_CHECK(isSafePort(target.relayPort) && isSafePort(target.torPort));

        const QStringList addresses = core::socatAddresses(localPort, target);
        FUZZ_CHECK(addresses.size() == 2);
        const QString family =
            target.socksHost.startsWith(u'[') ? QStringLiteral(",pf=ip6") : QString();
        FUZZ_CHECK(addresses.at(0) == QStringLiteral("TCP-LISTEN:%1,bind=").arg(localPort) +
                                          target.socksHost + family +
                                          QStringLiteral(",reuseaddr,fork"));
        FUZZ_CHECK(addresses.at(1) == QStringLiteral("SOCKS4A:") + target.socksHost + u':' +
                                          target.relayHost + u':' + target.relayPort +
                                          QStringLiteral(",socksport=") + target.torPort);
        const QString joined = addresses.join(u' ');
        FUZZ_CHECK(joined.count(QStringLiteral("SOCKS4A:")) == 1);
        FUZZ_CHECK(joined.count(QStringLiteral("TCP-LISTEN:")) == 1);
        FUZZ_CHECK(addresses.at(0).count(u',') == (family.isEmpty() ? 3 : 4));
        FUZZ_CHECK(addresses.at(1).count(u',') == 1);
        for (const QString& address : addresses) {
            for (QChar c : address) {
                // Excluding the space also keeps each address a single word. Square brackets are
                // missing from the list below because IPv6 hosts need them.
                FUZZ_CHECK(c.unicode() > 32 && c.unicode() < 127);
                FUZZ_CHECK(!QStringLiteral("!;'\"`$\\|&<>()*?{}~#%^").contains(c));
            }
        }
    }
    return 0;
}
