#include "app/tform1.h"

#include "app/mainwindowlook.h"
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
    // While the settings are restored only the look follows: start-up takes the route once the
    // relay list is in.
    if (m_restoringSettings) {
        ShowModeLooks();
        return;
    }
    // Outfile mode is always off after the Tor switch, without running its handler.
    const bool outfileWasOn = OutfileSendTo1->isChecked();
    setCheckedQuietly(OutfileSendTo1, false);
    ChangeRoute([&] {
        setCheckedQuietly(UseTOR1, !UseTOR1->isChecked());
        setCheckedQuietly(OutfileSendTo1, outfileWasOn);
    });
}

void TForm1::OutfileSendTo1Click() {
    // Tor mode goes off with it, without running its handler; its tunnel ends.
    const bool torWasOn = UseTOR1->isChecked();
    setCheckedQuietly(UseTOR1, false);
    ChangeRoute([&] {
        setCheckedQuietly(OutfileSendTo1, !OutfileSendTo1->isChecked());
        setCheckedQuietly(UseTOR1, torWasOn);
    });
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
