#include "app/tform1.h"

#include "app/mainwindowlook.h"
#include "core/programfolder.h"
#include "core/relay.h"
#include "core/textfile.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "dialogs/torportwindow.h"
#include "widgets/bannerpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

#include <functional>

// The relay list "System/Relays.txt", choosing a relay, and opening the Tor
// port window.

namespace {

const QString kNoRelay = QStringLiteral("Relays");

// Runs an action on a left click of a control that has no click signal of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* control, std::function<void()> action)
        : QObject(control), m_action(std::move(action)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* control = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                control->rect().contains(mouse->position().toPoint()))
                m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// The synthesised End key of the design: the caret of the focused edit goes to
// the end of its line.
void moveCaretToLineEnd(QWidget* focused) {
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        edit->end(false);
    else if (auto* area = qobject_cast<QPlainTextEdit*>(focused))
        area->moveCursor(QTextCursor::EndOfLine);
    else if (auto* rich = qobject_cast<QTextEdit*>(focused))
        rich->moveCursor(QTextCursor::EndOfLine);
}

} // namespace

void TForm1::connectRelayHandlers() {
    connectGuarded(RelayPanel1, &BannerPanel::clicked, this, &TForm1::RelayPanel1Click);
    connectGuarded(RelayPanel2, &BannerPanel::clicked, this, &TForm1::RelayPanel1Click);
    // The banner stands for the hidden list, also for the keyboard.
    RelayPanel1->setOpensFromKeyboard(true);
    connectGuarded(RelayCB1, &QComboBox::activated, this, [this] { RelayCB1Change(); });
    new ClickFilter(TorPort1, guardedHandler(this, &TForm1::TorPort1Click));
}

bool TForm1::ValidateRelayList() {
    const QStringList lines =
        core::readDataFileLines(core::systemPath(QStringLiteral("Relays.txt")));
    if (core::firstMisconfiguredRelayLine(lines) < 0)
        return true;
    askMessageBox(QStringLiteral("Exit"), QStringLiteral("No"), 1,
                  QStringLiteral("C*Misconfigured line in Relays.txt file!  Fix and restart."));
    return false;
}

void TForm1::LoadRelayList() {
    const QStringList lines =
        core::readDataFileLines(core::systemPath(QStringLiteral("Relays.txt")));
    // Filling the list moves its text to the first item: the chosen relay is
    // kept.
    const QString chosen = RelayCB1->currentText();
    RelayCB1->clear();
    RelayCB1->addItems(lines);
    RelayCB1->setEditText(chosen);
    if (chosen.isEmpty() || RelayPanel1->text().isEmpty())
        ClearRelayChoice();
}

void TForm1::ClearRelayChoice() {
    {
        const QSignalBlocker quiet(RelayCB1);
        RelayCB1->setEditText(QString());
    }
    RelayPanel1->setText(kNoRelay);
    SelectRelay1->show();
    // No relay shown, no tunnel: nothing goes through a relay the window does not show.
    StopTorTunnels();
}

bool TForm1::RelayChosen() const {
    return RelayPanel1->text() != kNoRelay;
}

void TForm1::RelayPanel1Click() {
    // The list opens on the relay chosen, so that the arrow keys go on from it.
    if (const int chosen = RelayCB1->findText(RelayCB1->currentText(), Qt::MatchExactly);
        chosen >= 0 && chosen != RelayCB1->currentIndex()) {
        const QSignalBlocker quiet(RelayCB1);
        RelayCB1->setCurrentIndex(chosen);
    }
    openDesignList(RelayCB1, RelayPanel1);
}

void TForm1::RelayCB1Change(bool startupRun) {
    moveCaretToLineEnd(QApplication::focusWidget());
    QCoreApplication::processEvents();
    const QString before = RelayPanel1->text();
    const bool chosenBefore = RelayChosen();
    RelayPanel1->setText(RelayCB1->currentText());
    SelectRelay1->hide();
    // The start-up run only shows the remembered relay: start-up then takes the route.
    // Otherwise the route follows the choice, in the mode shown: a choice never switches Tor
    // off. When it cannot, the relay shown before comes back.
    if (!startupRun)
        ChangeRoute([&] {
            const QSignalBlocker quiet(RelayCB1);
            RelayCB1->setEditText(chosenBefore ? before : QString());
            RelayPanel1->setText(before);
            SelectRelay1->setVisible(!chosenBefore);
        });
    Memo1->setFocus();
}

void TForm1::TorPort1Click() {
    Memo1->setFocus();
    Form6->showForPort(TorPort1->text());
    Form6->show();
    Form6->raise();
    Form6->activateWindow();
}

void TForm1::TorPortChanged(const QString& port) {
    TorPort1->setText(port);
    // The tunnels go through the old port: they end, and the relay is chosen again.
    ClearRelayChoice();
}
