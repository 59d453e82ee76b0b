/*
 * Compares the tunnel that the configuration file leads to with the route shown in the window's
 * controls. The relay address and port from the file select a served target in the window's
 * TunnelSet, and the controls are turned into a second target to hold against it.
 */
#include "support/tunnelcheck.h"

#include "core/configfile.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/tunnel.h"
#include "core/tunnelprocess.h"
#include "support/controls.h"
#include "widgets/bannerpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <optional>

bool tunnelServesShownRoute(QWidget* form) {
    const QByteArray config = core::readWholeFile(core::programPath(QStringLiteral("pelm.cfg")));
    const std::optional<QString> relay = core::configValue(config, QStringLiteral("SMTPRelay"));
    const std::optional<QString> port = core::configValue(config, QStringLiteral("SMTPPort"));
    auto* tunnels = form->findChild<core::TunnelSet*>(QString(), Qt::FindDirectChildrenOnly);
    // The port text is checked before toInt, so a missing or unusable value ends in false and is
    // not looked up.
    if (!relay || !port || !core::isTunnelPort(*port) || !tunnels)
        return false;
    const std::optional<core::TunnelTarget> served = tunnels->servedTarget(*relay, port->toInt());
    // The tunnel the window shows: none while the banner says no relay is chosen.
    if (!served || control<BannerPanel>(form, "RelayPanel1")->text() == QLatin1String("Relays"))
        return false;
    // checkTunnelTarget fills this and returns an empty text on success; only then does the
    // comparison after it run.
    core::TunnelTarget shown;
    return core::checkTunnelTarget(control<QLineEdit>(form, "SocatIP1")->text(),
                                   control<QComboBox>(form, "RelayCB1")->currentText(),
                                   control<QLineEdit>(form, "TorPort1")->text(), shown)
               .isEmpty() &&
           *served == shown;
}

void endTunnelsUnderWindow(QWidget* form) {
    // A window without a TunnelSet as its direct child is left alone.
    if (auto* tunnels = form->findChild<core::TunnelSet*>(QString(), Qt::FindDirectChildrenOnly))
        tunnels->stopAll();
}
