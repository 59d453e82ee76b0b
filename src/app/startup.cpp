#include "app/tform1.h"

#include "core/archive.h"
#include "core/commandline.h"
#include "core/configfile.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/route.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "dialogs/editorwindow.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"
#include "settings/inipropstorage.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

#include <utility>

// Creation of the main window, the start-up sequence at its first activation, and closing.

bool TForm1::startupAtFirstActivation = false;

namespace {

// Only its existence counts: each start raises the build number, and closing keeps
// "socat.txt".
bool developerMarkerExists() {
    return QFileInfo::exists(core::programPath(QStringLiteral("VersionUpdateDummy")));
}

} // namespace

void TForm1::FormCreate() {
    // The single-instance guard has run before the toolkit made any window.
    // Right-click menus name the keys of their editing items (Ctrl+Z, Ctrl+V...).
    QGuiApplication::styleHints()->setShowShortcutsInContextMenus(true);

    // Persisted settings: restored at creation, then once more automatically (which finds
    // everything in place).
    RestoreSettings();
    {
        const SilencedFailures quiet; // a file that cannot be read was reported just now
        RestoreSettings();
    }

    // The tunnel listens on this computer only, whatever the settings file says: anywhere
    // else, anyone on the network could mail through the user's Tor.
    if (const QString restored = core::trimmed(SocatIP1->text());
        !core::isLoopbackAddress(restored)) {
        SocatIP1->setText(QStringLiteral("127.0.0.1"));
        m_listenAddressNotice =
            QStringLiteral("C*The tunnel address \"%1\" from the settings is not a loopback "
                           "address; the tunnel listens on 127.0.0.1, this computer only.")
                .arg(restored.left(40));
    }

    // The hints of SaveMsgs1, Margin1, WordCheck1, ReplaceEdit1, Help1 and
    // TorParametersBtn1 are set with the controls and always shown.

    runGuarded(this, [this] { FloatSpinEdit1Change(); });
    SaveMsgs1->setText(SaveMsgs1->isDownState() ? QStringLiteral("1") : QStringLiteral("0"));

    RelayPanel1->move(4, 529);
    for (QWidget* banner :
         {static_cast<QWidget*>(TorSendingPanel1), static_cast<QWidget*>(WarningPanelL1),
          static_cast<QWidget*>(SendingPanel1), static_cast<QWidget*>(SelectRelay1)})
        banner->move(banner->x(), 253);

    FirstActivation = startupAtFirstActivation;
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The questions of a close move the activation too: they start no start-up sequence.
    if (event->type() != QEvent::ActivationChange || !FirstActivation || m_startupRunning ||
        m_closeAsking)
        return;
    if (!isActiveWindow()) {
        // Leaving the window after a failed start-up: coming back tries again. The window
        // getting the activation back from the error report does not: that would repeat the
        // report without end.
        m_startupRetryArmed = true;
        return;
    }
    if (!m_startupRetryArmed)
        return;
    m_startupRetryArmed = false;
    // After the activation is delivered: the sequence opens dialogs of its own.
    // A window closed meanwhile starts nothing.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TForm1::FormActivate() {
    if (!FirstActivation || m_startupRunning)
        return;
    m_startupRunning = true;
    if (!m_listenAddressNotice.isEmpty())
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      std::exchange(m_listenAddressNotice, QString()));
    bool misconfigured = false;
    bool completed = false;
    runGuarded(this, [&] {
        if (!ValidateRelayList()) {
            misconfigured = true;
            return;
        }
        LoadHeaderGroupNames();
        LoadRelayList(); // also clears the relay choice when none is remembered
        FloatSpinEdit1Change();
        StampBuild();
        if (ShownRoute().relay)
            RelayCB1Change(true);
        completed = true;
    });
    // "pelm.cfg" and the tunnels follow the restored window before anything can be sent, also
    // when a step above failed; outfile mode is off at every start.
    // A folder without "pelm.cfg" has no route to align; the first-start advice names the file,
    // and every action that needs it says so.
    if (!misconfigured && !m_routeTakenAtStartup)
        runGuarded(this, [this] {
            if (QFileInfo::exists(core::programPath(QStringLiteral("pelm.cfg"))))
                TakeRouteAtStartup();
            m_routeTakenAtStartup = true;
        });
    m_startupRunning = false;
    if (misconfigured) {
        endWithoutShutDown();
        return;
    }
    if (completed && m_routeTakenAtStartup)
        FirstActivation = false;
    AdviseMissingRemailer();
    runGuarded(this, [this] { OfferUnsentMessage(); });
    // The margin handler moved the focus away; the first thing a user does is type.
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::StampBuild() {
    if (!developerMarkerExists()) {
        // No settings saved yet: the designed caption stays rather than an empty title.
        if (!SaveCaption1->text().isEmpty())
            setWindowTitle(SaveCaption1->text());
        return;
    }
    bool isNumber = false;
    const qlonglong build = Build1->text().trimmed().toLongLong(&isNumber) + 1;
    if (!isNumber)
        throw core::Failure(
            QStringLiteral("'%1' is not a valid integer value.").arg(Build1->text()));
    // Stamped on the designed caption, so that a start-up tried again does not stamp twice.
    const QString caption = core::designedCaption() + QStringLiteral(" [build ") +
                            QString::asprintf("%.4lld", build) + QStringLiteral("]");
    QString markerName = caption;
    markerName.replace(u' ', u'_');
    core::writeTextLines(QDir::current().filePath(markerName), {markerName});
    setWindowTitle(caption);
    Build1->setText(QString::number(build));
    SaveCaption1->setText(caption);
}

void TForm1::endWithoutShutDown() {
    // The program ends at once with exit code 0: nothing is saved and "socat.txt" stays.
    // Tunnels already started end with the window, so that no socat outlives the program.
    // (The Tor port window's save at the end follows this one: app/windows.cpp.)
    IniPropStorage1->setSaveAtProgramEnd(false);
    hide();
    QCoreApplication::exit(0);
}

void TForm1::Close1Click() {
    // The same close as the title bar's and Alt+F4: closeEvent asks the questions.
    close();
}

bool TForm1::ConfirmClose() {
    // Work the user has not saved is never thrown away without a question.
    // (A window never made holds nothing.)
    if (TForm3* editor = Form3.created(); editor && !editor->ConfirmDiscard())
        return false;
    // The replacement pairs window saves when it closes; a save that fails keeps it open.
    if (TForm2* pairs = Form2.created(); pairs && pairs->isVisible()) {
        runGuarded(pairs, [pairs] { pairs->Close1Click(); });
        if (pairs->isVisible())
            return false;
    }
    if (HoldsTypedMessage() &&
        !askBeforeLosing(QStringLiteral("C*Discard the message you are writing?")))
        return false;
    if (!ConfirmUnsentMessage())
        return false;

    // A missing archive means nothing was saved yet: nothing to scrub. One that cannot be read
    // is reported, and the program closes all the same: there is nothing it could scrub.
    const QString archive = core::archivePath();
    QString text;
    runGuarded(this, [&] {
        text = QFileInfo::exists(archive) ? core::readArchiveForViewer() : QString();
    });
    Form4->Memo1->setPlainText(text);
    if (!text.isEmpty()) {
        const int answer = askMessageBox(
            QStringLiteral("Yes"), QStringLiteral("No"), 2,
            QStringLiteral("C*Scrub 'Sent' messages file?  (This will scrub all saved messages.)"),
            TMsgBxDlg1::ResultX); // Escape keeps the program open rather than closing unasked
        if (answer == TMsgBxDlg1::ResultX)
            return false;
        if (answer == TMsgBxDlg1::ResultFirst)
            runGuarded(this, [&] { ScrubFile(archive); }); // a failure is told; closing goes on
    }
    SaveSettings();
    return true;
}

void TForm1::FormCloseQuery() {
    runGuarded(this, [this] { StopTorTunnels(); });
    // The outgoing copy of a send that failed or was stopped stays until the close has asked
    // about it (and been told to discard it). A close that asks nothing (a signal, the display
    // gone) leaves it for the question of the next start.
    if (!programEnding() && !m_closingUnasked)
        runGuarded(this, [] {
            const QString message = core::programPath(QStringLiteral("sendmessage.txt"));
            if (QFileInfo(message).size() > 0)
                core::scrubFile(message);
        });
    SaveSettings(); // a settings file that cannot be written never keeps the window open
    if (!developerMarkerExists()) {
        // Not reported: a folder that cannot be written was reported by the save just now,
        // and the record holds nothing but the last tunnel command.
        try {
            core::writeWholeFile(core::programPath(QStringLiteral("socat.txt")), QByteArray(),
                                 core::FileKind::Route);
        } catch (const core::Failure&) {
        }
    }
}

void TForm1::CloseOnSignal() {
    // As the window manager closes the window, without questions: an open question is
    // closed as by its window (a "No"), no new one opens, and a remailer run or a wait, which
    // refuses the close, is stopped by it and the close tried again once it has ended.
    markProgramEnding();
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close())
            break;
    }
    if (close()) {
        QCoreApplication::exit(0);
        return;
    }
    QTimer::singleShot(50, this, [this] { CloseOnSignal(); });
}

void TForm1::ShutDownQuietly() {
    // The process is ending (the display is gone): nothing can be shown, and whatever can be
    // saved is.
    const SilencedFailures quiet;
    m_closingUnasked = true; // nothing can ask: an unsent message waits for the next start
    FormCloseQuery();
    // The Tor port window, made now if it never was, saves as it would have.
    runGuarded(nullptr, [] { Form6->SaveSettings(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A second request while the questions are open waits for their answers. A program asked
    // to end by a signal asks nothing: nobody would answer.
    if (m_closeAsking) {
        event->ignore();
        return;
    }
    if (!programEnding()) {
        m_closeAsking = true;
        const bool confirmed = ConfirmClose();
        m_closeAsking = false;
        if (!confirmed) {
            event->ignore();
            return;
        }
    }
    FormCloseQuery();
    event->accept();
}
