#include "app/tform1.h"

#include "app/mainwindowlook.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/route.h"
#include "core/textfile.h"
#include "core/tunnel.h"
#include "core/tunnelprocess.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

// The route a message takes. Whatever the user or start-up changes, "pelm.cfg" and the tunnels
// follow what the window shows: the mode switches and the relay banner decide the keys, and in
// Tor mode exactly one tunnel runs, to the relay shown, through the Tor port shown.

core::RouteShown TForm1::ShownRoute() const {
    core::RouteShown route;
    if (UseTOR1->isChecked())
        route.mode = core::SendMode::Tor;
    else if (OutfileSendTo1->isChecked())
        route.mode = core::SendMode::Outfile;
    if (RelayChosen())
        route.relay = RelayCB1->currentText();
    return route;
}

QString TForm1::TakeShownRoute() {
    core::RouteShown route = ShownRoute();
    bool newTunnel = false;
    if (route.mode == core::SendMode::Tor) {
        if (core::findSocat().isEmpty())
            return core::socatMissingMessage();
        if (route.relay) {
            core::TunnelTarget target;
            const QString refusal =
                core::checkTunnelTarget(SocatIP1->text(), *route.relay, TorPort1->text(), target);
            if (!refusal.isEmpty())
                return refusal;
            // Beside the old tunnel, which goes on serving the keys still in the file until
            // the new ones are written.
            route.tunnelHost = target.socksHost;
            route.tunnelPort = StartTorTunnel(target);
            newTunnel = true;
        }
    }
    try {
        SetConfigLines(core::routeKeyLines(route));
    } catch (...) {
        if (newTunnel)
            tunnels()->stopNewest();
        throw;
    }
    if (!newTunnel) {
        StopTorTunnels();
        return QString();
    }
    tunnels()->stopAllButNewest();
    SocatPort1->setText(QString::number(route.tunnelPort));
    // Only a record for the user: a folder where it cannot be written is told, and the route
    // stands.
    runGuarded(this, [this] { RecordTorTunnel(); });
    return QString();
}

void TForm1::ChangeRoute(const std::function<void()>& undo) {
    QString refusal;
    try {
        refusal = TakeShownRoute();
    } catch (...) {
        undo();
        ShowModeLooks();
        throw;
    }
    if (!refusal.isEmpty()) {
        undo();
        ShowModeLooks();
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, refusal);
        return;
    }
    ShowModeLooks();
    WarnUnlessTorListening();
}

void TForm1::TakeRouteAtStartup() {
    const QString refusal = TakeShownRoute();
    if (refusal.isEmpty()) {
        ShowModeLooks();
        WarnUnlessTorListening();
        return;
    }
    // Tor mode cannot have its tunnel: it stays off, and the file says so.
    setCheckedQuietly(UseTOR1, false);
    ShowModeLooks();
    askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, refusal);
    TakeShownRoute();
}

core::RouteShown TForm1::RouteAsTaken() const {
    core::RouteShown route = ShownRoute();
    if (route.mode == core::SendMode::Tor) {
        if (const std::optional<core::TunnelTarget> target = ShownTunnelTarget()) {
            route.tunnelHost = target->socksHost;
            route.tunnelPort = SocatPort1->text().toInt();
        }
    }
    return route;
}

void TForm1::RouteAfterConfigSave() {
    const QString path = core::programPath(QStringLiteral("pelm.cfg"));
    const core::RouteShown route = RouteAsTaken();
    // Tor mode without its tunnel has no keys of its own to write: the send refuses anyway.
    if (route.mode == core::SendMode::Tor && route.relay && route.tunnelPort == 0)
        return;
    const QByteArray saved = core::readWholeFile(path);
    const QList<core::ConfigLine> lines = core::routeKeyLines(route);
    if (core::withConfigLines(saved, lines) == saved)
        return;
    QStringList setBack;
    for (const core::ConfigLine& line : lines) {
        const QString wanted = line.line.mid(line.key.size() + 1);
        for (const QString& value : core::configValues(saved, line.key)) {
            if (value != wanted)
                setBack.append(line.key + u'=' + value + QStringLiteral(" to ") + line.line);
        }
    }
    SetConfigLines(lines);
    if (!setBack.isEmpty())
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      QStringLiteral("C*pelm.cfg is saved, but the window decides the route: %1 "
                                     "was set back.  Change the route in the window.")
                          .arg(setBack.join(QStringLiteral(", "))));
}

QString TForm1::RouteCheckBeforeRun() {
    const core::RouteShown route = RouteAsTaken();
    const bool tor = route.mode == core::SendMode::Tor;
    if (tor && route.tunnelHost.isEmpty())
        return QStringLiteral("C*No Tor tunnel is running.  Select a relay first.");
    const QString path = core::programPath(QStringLiteral("pelm.cfg"));
    // A missing file has no key to disagree: the remailer says itself that it lacks it.
    if (QFileInfo::exists(path)) {
        QByteArray config;
        try {
            config = core::readWholeFile(path);
        } catch (const core::Failure& failure) {
            return QStringLiteral("C*The route cannot be checked, so nothing was sent: %1")
                .arg(failure.message());
        }
        if (const QString difference = core::routeDifference(config, route); !difference.isEmpty())
            return difference;
    }
    if (!tor)
        return QString();
    if (!TorTunnelRunning() || !m_tunnels->ownsListener(route.tunnelHost, route.tunnelPort))
        return QStringLiteral("C*The Tor tunnel on port %1 is no longer ours: it stopped, or "
                              "another program took its port.  Choose the relay again, then "
                              "send.")
            .arg(route.tunnelPort);
    if (!TorListening())
        return core::torNotListeningMessage(TorPort1->text());
    return QString();
}

void TForm1::ShowModeLooks() {
    const bool tor = UseTOR1->isChecked();
    setModeLook(UseTorLbl1, tor);
    PortLabel1->setVisible(tor);
    TorPort1->setVisible(tor);
    setModeLook(OutfileLbl1, OutfileSendTo1->isChecked());
}

void TForm1::WarnUnlessTorListening() {
    if (UseTOR1->isChecked() && ShownRoute().relay && !TorListening())
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1,
                      core::torNotListeningMessage(TorPort1->text()));
}

void TForm1::setCheckedQuietly(QCheckBox* box, bool checked) {
    const QSignalBlocker detached(box);
    box->setChecked(checked);
}
