/*
 * Turns the sending route shown in the window into key lines for the configuration file, and
 * checks a file's content against that route. Both directions share routeKeyLines, so the check
 * compares with the very lines that would be written. The check returns a message for the first
 * disagreement, or an empty string when it finds none.
 */
#include "core/route.h"

#include "core/relay.h"
#include "core/textlines.h"

#include <algorithm>

namespace core {

QList<ConfigLine> routeKeyLines(const RouteShown& route) {
    const bool outfile = route.mode == SendMode::Outfile;
    const bool tor = route.mode == SendMode::Tor;
    QList<ConfigLine> lines{{QStringLiteral("Outfile"), outfile ? QStringLiteral("Outfile=true")
                                                                : QStringLiteral("Outfile=false")},
                            {QStringLiteral("Pooldir"), outfile ? QStringLiteral("Pooldir=pooltor")
                                                                : QStringLiteral("Pooldir=pool")},
                            {QStringLiteral("SendMail"), tor ? QStringLiteral("SendMail=false")
                                                             : QStringLiteral("SendMail=true")}};
    // Without a relay the result holds no relay or port line, in Tor mode too; routeDifference
    // takes a missing key as one the window makes no claim about.
    if (!route.relay)
        return lines;
    if (tor) {
        lines.append(
            {QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=") + route.tunnelHost});
        lines.append({QStringLiteral("SMTPPort"),
                      QStringLiteral("SMTPPort=") + QString::number(route.tunnelPort)});
    } else {
        lines.append(relayKeyLines(*route.relay));
    }
    return lines;
}

namespace {

// The order decides which difference is reported first: mode keys before relay keys. The longest
// name, "SMTPRelay", fills its row exactly with 9 characters and the terminating null.
const char16_t kKeyNames[][10] = {u"Outfile", u"Pooldir", u"SendMail", u"SMTPRelay", u"SMTPPort"};

// The value part of a key line as routeKeyLines writes it.
QString valueOf(const QString& line) {
    // Cuts at the first "=", so a later "=" stays in the value; "SMTPPort=25" gives "25".
    return trimmed(line.mid(line.indexOf(u'=') + 1));
}

// Folder names may differ in case only; the other values are words and host names.
bool sameValue(const QString& key, const QString& a, const QString& b) {
    return key == u"Pooldir" ? a == b : sameIgnoringAsciiCase(a, b);
}

QString modeShown(SendMode mode) {
    switch (mode) {
    case SendMode::Tor:
        return QStringLiteral("Tor");
    case SendMode::Outfile:
        return QStringLiteral("outfile");
    case SendMode::Direct:
        break;
    }
    return QStringLiteral("direct sending");
}

QString relayShown(const RouteShown& route) {
    if (route.mode == SendMode::Tor)
        return QStringLiteral("the Tor tunnel at %1:%2")
            .arg(route.tunnelHost)
            .arg(route.tunnelPort);
    return QStringLiteral("relay %1").arg(route.relay.value_or(QString()));
}

} // namespace

// A key without values in the file passes. Repeated keys have each value checked, so a matching
// first line cannot hide a different second one.
QString routeDifference(const QByteArray& config, const RouteShown& route) {
    const QList<ConfigLine> wanted = routeKeyLines(route);
    for (const char16_t* name : kKeyNames) {
        const QString key = QString::fromUtf16(name);
        const QStringList values = configValues(config, key);
        const bool modeKey = key == u"Outfile" || key == u"Pooldir" || key == u"SendMail";
        const auto line = std::find_if(wanted.cbegin(), wanted.cend(),
                                       [&](const ConfigLine& l) { return l.key == key; });
        for (const QString& value : values) {
            const QString says = key + u'=' + value;
            // With "SMTPRelay=a" and "SMTPRelay=b" in the file and no relay chosen, "a" matches
            // itself and "b" is reported against it.
            if (line == wanted.cend()) {
                // Left to the file: but the file must not say two things.
                if (sameValue(key, value, values.constFirst()))
                    continue;
                // The arg call with several strings fills all places in one pass, so a "%2" inside
                // a file value stays plain text.
                return QStringLiteral("C*pelm.cfg was changed outside the client: it says %1 "
                                      "and also %2=%3. Choose the relay again, then send.")
                    .arg(says, key, values.constFirst());
            }
            if (sameValue(key, value, valueOf(line->line)))
                continue;
            return QStringLiteral("C*pelm.cfg was changed outside the client: it says %1, the "
                                  "window says %2. Choose the %3 again, then send.")
                .arg(says, modeKey ? modeShown(route.mode) : relayShown(route),
                     modeKey ? QStringLiteral("mode") : QStringLiteral("relay"));
        }
    }
    return QString();
}

} // namespace core
