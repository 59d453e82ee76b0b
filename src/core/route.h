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

} // namespace core
