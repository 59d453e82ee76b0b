#include "app/tform1.h"

#include "app/mainwindowlook.h"
#include "core/configfile.h"
#include "core/relay.h"
#include "widgets/bannerpanel.h"
#include "widgets/inputblocker.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

// The send modes: Tor, outfile, dummy traffic, saving sent posts, and the warning banner.

namespace {

// Runs the writes of a switch that has just changed. When they fail, the switch goes back
// to where it was, without its handler running again, and the failure travels on: the
// switch never shows a mode that "pelm.cfg" does not hold.
template <typename Writes> void revertOnFailure(QCheckBox* box, Writes writes) {
    try {
        writes();
    } catch (...) {
        const QSignalBlocker detached(box);
        box->setChecked(!box->isChecked());
        throw;
    }
}

} // namespace

void TForm1::UseTOR1Click() {
    // The keys first, all in one rewrite: the switch, its labels and the tunnel change only
    // once "pelm.cfg" says the same.
    int port = 0;
    revertOnFailure(UseTOR1, [&] {
        if (UseTOR1->isChecked()) {
            port = FreeTunnelPort();
            SetConfigLines(
                {{QStringLiteral("Outfile"), QStringLiteral("Outfile=false")},
                 {QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool")},
                 {QStringLiteral("SendMail"), QStringLiteral("SendMail=false")},
                 {QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=") + SocatIP1->text()},
                 {QStringLiteral("SMTPPort"),
                  QStringLiteral("SMTPPort=") + QString::number(port)}});
        } else {
            SetConfigLines(QList<core::ConfigLine>{
                               {QStringLiteral("Outfile"), QStringLiteral("Outfile=false")},
                               {QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool")},
                               {QStringLiteral("SendMail"), QStringLiteral("SendMail=true")}} +
                           core::relayKeyLines(RelayCB1->currentText()));
        }
    });
    const bool on = UseTOR1->isChecked();
    setModeLook(UseTorLbl1, on);
    PortLabel1->setVisible(on);
    TorPort1->setVisible(on);
    // Outfile mode is always off after the Tor switch, without running its handler.
    {
        const QSignalBlocker detached(OutfileSendTo1);
        OutfileSendTo1->setChecked(false);
        setModeLook(OutfileLbl1, false);
    }
    // Tor on: the tunnel for the port just written. Tor off: the tunnel keeps running until
    // it is replaced or the window closes.
    if (on)
        LaunchTorTunnel(port);
}

void TForm1::OutfileSendTo1Click() {
    revertOnFailure(OutfileSendTo1, [this] {
        if (OutfileSendTo1->isChecked())
            SetConfigLines({{QStringLiteral("Outfile"), QStringLiteral("Outfile=true")},
                            {QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pooltor")}});
        else
            SetConfigLines({{QStringLiteral("Outfile"), QStringLiteral("Outfile=false")},
                            {QStringLiteral("SendMail"), QStringLiteral("SendMail=true")},
                            {QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool")}});
    });
    setModeLook(OutfileLbl1, OutfileSendTo1->isChecked());
    // Tor mode goes off in the window only: no Tor key is written and the tunnel keeps
    // running.
    const QSignalBlocker detached(UseTOR1);
    UseTOR1->setChecked(false);
    setModeLook(UseTorLbl1, false);
    PortLabel1->hide();
    TorPort1->hide();
}

void TForm1::OutfileShowCBx1Click() {
    if (OutfileShowCBx1->isChecked()) {
        const bool wasOn = OutfileSendTo1->isChecked();
        // With the handler attached: a ticked switch writes the outfile-off keys. When that
        // fails the switch stays ticked, and stays in sight.
        OutfileSendTo1->setChecked(false);
        if (OutfileSendTo1->isChecked())
            return;
        OutfileShowCBx1->setChecked(false);
        OutfileSendTo1->hide();
        OutfileLbl1->hide();
        if (wasOn)
            ShowWarning(QStringLiteral("'outfile' has been unchecked!"));
    } else {
        OutfileShowCBx1->setChecked(true);
        OutfileSendTo1->show();
        OutfileLbl1->show();
    }
}

void TForm1::SendDummyMsgs1Click() {
    SendDummyMsgs1->setChecked(!SendDummyMsgs1->isChecked());
}

void TForm1::SaveMsgs1Click() {
    if (!SaveMsgs1->isDownState()) {
        SaveMsgs1->setToolTip(QStringLiteral("Post saved."));
        SaveMsgs1->setText(QStringLiteral("1"));
        SaveMsgs1->setDownState(true);
    } else {
        SaveMsgs1->setToolTip(QStringLiteral("Post not saved."));
        SaveMsgs1->setText(QStringLiteral("0"));
        SaveMsgs1->setDownState(false);
    }
    QTextCursor caret = Memo1->textCursor();
    caret.setPosition(qMin(10000, Memo1->document()->characterCount() - 1));
    Memo1->setTextCursor(caret);
}

void TForm1::ShowWarning(const QString& text) {
    WarningLabel1->setText(text);
    WarningPanelL1->show();
    WarningPanelL1->raise();
    WarningPanelL1->repaint();
    QCoreApplication::processEvents();
    // The window keeps painting but takes no input while the warning shows.
    waitWithoutInput(warningDurationMs);
    WarningPanelL1->hide();
}
