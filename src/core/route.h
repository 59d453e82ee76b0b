#pragma once

#include "core/configfile.h"

#include <QList>
#include <QString>

#include <optional>

// Where a message goes, as the main window shows it, and the keys of "pelm.cfg" that make
// the remailer take exactly that route. After every action of the user or of start-up the
// file holds these keys, so that the route shown is the route taken.
namespace core {

enum class SendMode { Direct, Tor, Outfile };

struct RouteShown {
    SendMode mode = SendMode::Direct;
    std::optional<QString> relay; // the relay text as chosen; none: no relay chosen
    QString tunnelHost;           // Tor mode: where the tunnel listens (the Tor address)
    int tunnelPort = 0;           // Tor mode with a relay: the running tunnel's local port
};

// The key lines, in the order written. Without a chosen relay the relay keys are left out:
// the file keeps what it holds, so a hand-configured "pelm.cfg" goes on working.
QList<ConfigLine> routeKeyLines(const RouteShown& route);

// The message for the user when a key line of the file's bytes disagrees with the route
// shown: every key line of the five keys counts, a duplicate further down as much as the
// first, since the remailer may read either. A key the route leaves alone (the relay keys
// while no relay is chosen) must at least say one thing on all its lines. Empty when file and
// window agree. Called right before the remailer runs: whatever changed the file meanwhile (a
// hand edit, a stale editor's save, a second copy of the client), no message leaves on a
// route other than the one shown.
QString routeDifference(const QByteArray& config, const RouteShown& route);

} // namespace core
