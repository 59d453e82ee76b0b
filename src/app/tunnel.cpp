/*
 * Starts, records, checks and stops the tunnels for the main window. StartTorTunnel picks a port,
 * builds the socat command and keeps its record line in m_tunnelRecord, which RecordTorTunnel
 * writes out, so a start has to come first. TorTunnelRunning compares the settings file, the
 * tunnel set and the window's fields. They share the set through m_tunnels, which tunnels() fills
 * at its first call.
 */
#include "app/tform1.h"

#include "core/configfile.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/route.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "core/tunnelprocess.h"

#include <QDir>
#include <QLineEdit>

// Tor tunnels: socat listens on a local port and carries every connection through the Tor
// client's SOCKS4A port to the chosen relay.

core::TunnelSet* TForm1::tunnels() {
    if (!m_tunnels)
        m_tunnels = new core::TunnelSet(this);
    return m_tunnels;
}

int TForm1::StartTorTunnel(const core::TunnelTarget& target) {
    const int port = FreeTunnelPort();
    const QStringList addresses = core::socatAddresses(port, target);
    const QString socat = core::findSocat();
    const QString recorded = socat.isEmpty() ? core::bundledSocatPath() : socat;
    // Set before the missing-socat check throws, so that RecordTorTunnel can still write the
    // command when nothing was started.
    m_tunnelRecord = core::tunnelRecordLine(QDir::toNativeSeparators(recorded), addresses);
    if (socat.isEmpty())
        throw core::Failure(
            QStringLiteral("Cannot start the tunnel program \"%1\": it is not there, and no "
                           "socat was found on PATH")
                .arg(QDir::toNativeSeparators(recorded)));
    tunnels()->start(socat, addresses, target.socksHost, port, target);
    return port;
}

void TForm1::RecordTorTunnel() {
    core::writeTextLines(core::programPath(QStringLiteral("socat.txt")),
                         QStringList{m_tunnelRecord}, core::FileKind::Route);
}

int TForm1::FreeTunnelPort() {
    return core::pickFreeTunnelPort(core::tunnelPortGenerator(), SocatIP1->text());
}

// Empty when no relay is shown or checkTunnelTarget returns a complaint; otherwise that check has
// filled target from the fields.
std::optional<core::TunnelTarget> TForm1::ShownTunnelTarget() const {
    const std::optional<QString> relay = ShownRoute().relay;
    core::TunnelTarget target;
    if (!relay ||
        !core::checkTunnelTarget(SocatIP1->text(), *relay, TorPort1->text(), target).isEmpty())
        return std::nullopt;
    return target;
}

bool TForm1::TorTunnelRunning() {
    const QByteArray config = core::readWholeFile(core::programPath(QStringLiteral("pelm.cfg")));
    const std::optional<QString> relay = core::configValue(config, QStringLiteral("SMTPRelay"));
    const std::optional<QString> port = core::configValue(config, QStringLiteral("SMTPPort"));
    if (!relay || !port || !core::isTunnelPort(*port) || !m_tunnels)
        return false;
    // The tunnel there must lead to the relay shown, through the Tor port shown.
    const std::optional<core::TunnelTarget> served = m_tunnels->servedTarget(*relay, port->toInt());
    // Without the first test two empty optionals would compare equal, and no tunnel together with
    // unusable fields would count as running.
    return served && served == ShownTunnelTarget();
}

bool TForm1::TorListening() {
    return core::acceptsConnections(SocatIP1->text(), TorPort1->text());
}

// Tests m_tunnels directly instead of calling tunnels(), so that stopping does not create a set.
void TForm1::StopTorTunnels() {
    if (m_tunnels)
        m_tunnels->stopAll();
}
