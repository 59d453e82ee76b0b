/*
 * Splits relay texts into host and port, and uses that split to check relay lines and to build
 * configuration lines. Both uses rely on the default remailer grammar.
 */
#include "core/relay.h"

#include "core/textlines.h"

namespace core {

RelayAddress splitRelay(const QString& text, RelayGrammar grammar) {
    if (grammar == RelayGrammar::Tunnel) {
        const QString relay = trimmed(text);
        qsizetype colon = -1;
        if (relay.startsWith(u'[')) {
            // The colon is searched from the closing bracket on: "[::1]:25" gives host "[::1]" and
            // port "25". Without a closing bracket the whole text becomes the port.
            const qsizetype close = relay.indexOf(u']');
            if (close >= 0)
                colon = relay.indexOf(u':', close);
        } else {
            colon = relay.indexOf(u':');
        }
        if (colon < 0)
            return {QString(), relay};
        return {trimmed(relay.left(colon)), trimmed(relay.mid(colon + 1))};
    }
    constexpr qsizetype maxPortLength = 100;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {QString(), trimmed(text.left(maxPortLength))};
    // The cut comes before the trim, so blanks after the colon count towards the limit.
    return {trimmed(text.left(colon)), trimmed(text.mid(colon + 1, maxPortLength))};
}

bool isMisconfiguredRelayLine(const QString& line) {
    if (trimmed(line).isEmpty())
        return false;
    // Without this test "25" alone would pass, because splitRelay returns text without a colon as
    // the port.
    if (!line.contains(u':'))
        return true;
    return !parseWholeNumber(splitRelay(line).port).has_value();
}

qsizetype firstMisconfiguredRelayLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isMisconfiguredRelayLine(lines[i]))
            return i;
    }
    return -1;
}

QList<ConfigLine> relayKeyLines(const QString& relay) {
    const RelayAddress address = splitRelay(relay);
    return {{QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=") + address.host},
            {QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=") + address.port}};
}

} // namespace core
