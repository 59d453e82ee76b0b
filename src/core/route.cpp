#include "core/route.h"

#include "core/relay.h"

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

} // namespace core
