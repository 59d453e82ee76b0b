#include "app/tform1.h"

#include "app/mainwindowlook.h"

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

void TForm1::UseTOR1Click() {
    if (UseTOR1->isChecked()) {
        setModeLook(UseTorLbl1, true);
        PortLabel1->show();
        TorPort1->show();
        SetConfigLine(QStringLiteral("Outfile"), QStringLiteral("Outfile=false"));
        SetConfigLine(QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool"));
        SetConfigLine(QStringLiteral("SendMail"), QStringLiteral("SendMail=false"));
        SetConfigLine(QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=") + SocatIP1->text());
        StartTorTunnel();
    } else {
        setModeLook(UseTorLbl1, false);
        PortLabel1->hide();
        TorPort1->hide();
        SetConfigLine(QStringLiteral("Outfile"), QStringLiteral("Outfile=false"));
        SetConfigLine(QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool"));
        SetConfigLine(QStringLiteral("SendMail"), QStringLiteral("SendMail=true"));
        const core::RelayAddress relay = core::splitRelay(RelayCB1->currentText());
        SetConfigLine(QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=") + relay.host);
        SetConfigLine(QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=") + relay.port);
        // The tunnel keeps running: it is ended at close.
    }
    // Outfile mode is always off after the Tor switch, without running its handler.
    const QSignalBlocker detached(OutfileSendTo1);
    OutfileSendTo1->setChecked(false);
    setModeLook(OutfileLbl1, false);
}

void TForm1::OutfileSendTo1Click() {
    if (OutfileSendTo1->isChecked()) {
        SetConfigLine(QStringLiteral("Outfile"), QStringLiteral("Outfile=true"));
        SetConfigLine(QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pooltor"));
        setModeLook(OutfileLbl1, true);
    } else {
        SetConfigLine(QStringLiteral("Outfile"), QStringLiteral("Outfile=false"));
        SetConfigLine(QStringLiteral("SendMail"), QStringLiteral("SendMail=true"));
        SetConfigLine(QStringLiteral("Pooldir"), QStringLiteral("Pooldir=pool"));
        setModeLook(OutfileLbl1, false);
    }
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
        OutfileShowCBx1->setChecked(false);
        OutfileSendTo1->hide();
        OutfileLbl1->hide();
        if (OutfileSendTo1->isChecked())
            ShowWarning(QStringLiteral("'outfile' has been unchecked!"));
        // With the handler attached: a ticked switch writes the outfile-off keys.
        OutfileSendTo1->setChecked(false);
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
