#include "app/tform1.h"

#include "core/configfile.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "core/tunnelprocess.h"
#include "dialogs/messagebox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

// Tor tunnels: socat listens on a local port and carries every connection through the Tor
// client's SOCKS4A port to the chosen relay.

core::TunnelSet* TForm1::tunnels() {
    if (!m_tunnels)
        m_tunnels = new core::TunnelSet(this);
    return m_tunnels;
}

void TForm1::StartTorTunnel() {
    const int port = FreeTunnelPort();
    // Written first, and whether or not a tunnel can start: "pelm.cfg" never names the port
    // of an older tunnel.
    SetConfigLine(QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=") + QString::number(port));
    LaunchTorTunnel(port);
}

int TForm1::FreeTunnelPort() {
    return core::pickFreeTunnelPort(core::tunnelPortGenerator(), SocatIP1->text());
}

void TForm1::LaunchTorTunnel(int port) {
    SocatPort1->setText(QString::number(port));
    // Only the last tunnel is ever used: the ones before it end as they do at close.
    StopTorTunnels();

    const QString relay = RelayCB1->currentText();
    // No relay chosen yet: the " Select a relay..." banner already asks for one.
    if (core::trimmed(relay).isEmpty())
        return;
    // The pieces go into socat's address syntax: anything but a plain host and port could
    // add options, a second address or a command.
    core::TunnelTarget target;
    const QString problem =
        core::checkTunnelTarget(SocatIP1->text(), relay, TorPort1->text(), target);
    if (!problem.isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, problem);
        return;
    }

    const QStringList addresses = core::socatAddresses(port, target);
    const QString socat = core::findSocat();
    const QString recorded = socat.isEmpty() ? core::bundledSocatPath() : socat;
    Memo4.clear();
    Memo4.append(core::tunnelRecordLine(QDir::toNativeSeparators(recorded), addresses));
    core::writeTextLines(core::programPath(QStringLiteral("socat.txt")), Memo4);

    if (socat.isEmpty())
        throw core::Failure(
            QStringLiteral("Cannot start the tunnel program \"%1\": it is not there, and no "
                           "socat was found on PATH")
                .arg(QDir::toNativeSeparators(recorded)));
    tunnels()->start(socat, addresses, target.socksHost, port);
}

bool TForm1::TorTunnelRunning() {
    const QByteArray config = core::readWholeFile(core::programPath(QStringLiteral("pelm.cfg")));
    const std::optional<QString> relay = core::configValue(config, QStringLiteral("SMTPRelay"));
    const std::optional<QString> port = core::configValue(config, QStringLiteral("SMTPPort"));
    if (!relay || !port || !core::isTunnelPort(*port))
        return false;
    return m_tunnels && m_tunnels->serves(*relay, port->toInt());
}

void TForm1::StopTorTunnels() {
    if (m_tunnels)
        m_tunnels->stopAll();
}
