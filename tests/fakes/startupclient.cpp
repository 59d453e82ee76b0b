// Stand-in for the built client in the start-up tests: the real program (runProgram) with a
// watcher that answers its dialogs and tells on standard output what it saw:
//   "refused:<text>"  the single-instance refusal (answered with OK)
//   "box:<text>"      the message box (answered with PELM_TEST_ANSWER, default 1; the scrub
//                     question of a close with "No", as a user who keeps the archive)
//   "error:<text>"    the standard error dialog (acknowledged)
//   "started"         the start-up sequence has run to its end
//   "identity:<desktop file name>;<icon sizes>"  right after "started"
//   "did:<action>"    an action of PELM_TEST_ACTIONS has been done (see runActions)
//   "viewer:<line>"   after "sent": the first line the archive viewer shows
//   "note:<line>"     after "send": a line of the report the program added ("[The remailer...")
//   "report:<line>"   after "send": the last line of the message area
//   "stopped"         the sending banner's Stop was pressed (after PELM_TEST_STOP_MS)
//   "skipped"         the start-up sequence reported an error and was skipped; the actions
//                     are done all the same, as a user goes on with the window
//   "alive"           every action is done and the main window is still open
// With PELM_TEST_CLOSE set, the window is then closed as the window manager closes it.
#include "app/program.h"
#include "app/tform1.h"
#include "dialogs/messagebox.h"
#include "dialogs/sentviewer.h"

#include "../support/controls.h"
#include "../support/formstate.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void tell(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The actions a user takes after the start, comma-separated in PELM_TEST_ACTIONS, each as the
// click or choice of the control would run it:
//   mail, news   the basic header buttons     group   the first header group
//   relay        the first relay of the list   send    Send, with a short message
//   sent         the archive viewer            words   the flagged-words editor
//   replace      the replacement window
void runActions() {
    const QStringList actions =
        qEnvironmentVariable("PELM_TEST_ACTIONS").split(u',', Qt::SkipEmptyParts);
    for (const QString& action : actions) {
        if (!Form1)
            return;
        if (action == QLatin1String("mail")) {
            control<StyledButton>(Form1, "MailBasicHerders1")->click();
        } else if (action == QLatin1String("news")) {
            control<StyledButton>(Form1, "NewsBasicHerders1")->click();
        } else if (action == QLatin1String("group")) {
            if (control<QComboBox>(Form1, "HeaderGroups1")->count() > 0)
                emit control<QComboBox>(Form1, "HeaderGroups1")
                    ->textActivated(control<QComboBox>(Form1, "HeaderGroups1")->itemText(0));
        } else if (action == QLatin1String("relay")) {
            if (control<QComboBox>(Form1, "RelayCB1")->count() > 0) {
                control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
                emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
            }
        } else if (action == QLatin1String("send")) {
            control<QPlainTextEdit>(Form1, "Memo1")
                ->setPlainText(QStringLiteral("To: a@example.org\nChain: *\nSubject: s\n\nbody"));
            control<StyledButton>(Form1, "Send1")->click();
            const QStringList lines = control<QPlainTextEdit>(Form1, "Memo1")
                                          ->toPlainText()
                                          .split(u'\n', Qt::SkipEmptyParts);
            for (const QString& line : lines)
                if (line.startsWith(u"[The remailer"))
                    tell(QStringLiteral("note:") + line);
            tell(QStringLiteral("report:") + (lines.isEmpty() ? QString() : lines.last()));
        } else if (action == QLatin1String("sent")) {
            control<StyledButton>(Form1, "Sent1")->click();
            const QString shown = Form4->Memo1->toPlainText();
            tell(QStringLiteral("viewer:") + shown.left(shown.indexOf(u'\n')));
        } else if (action == QLatin1String("words")) {
            control<StyledButton>(Form1, "WordCheck1")->click();
        } else if (action == QLatin1String("replace")) {
            control<StyledButton>(Form1, "ReplaceEdit1")->click();
        }
        tell(QStringLiteral("did:") + action);
    }
    if (Form1 && Form1->isVisible())
        tell(QStringLiteral("alive"));
    if (qEnvironmentVariableIsSet("PELM_TEST_CLOSE") && Form1)
        Form1->windowHandle()->close();
}

// Presses the sending banner's Stop once the remailer has run for PELM_TEST_STOP_MS.
void stopWhenDue() {
    static QElapsedTimer sending;
    const bool shown = Form1 && (control<BannerPanel>(Form1, "SendingPanel1")->isVisible() ||
                                 control<BannerPanel>(Form1, "TorSendingPanel1")->isVisible());
    if (!shown || !qEnvironmentVariableIsSet("PELM_TEST_STOP_MS")) {
        sending.invalidate();
        return;
    }
    if (!sending.isValid())
        sending.start();
    if (sending.elapsed() < qEnvironmentVariableIntValue("PELM_TEST_STOP_MS"))
        return;
    QWidget* banner = control<BannerPanel>(Form1, "SendingPanel1")->isVisible()
                          ? control<BannerPanel>(Form1, "SendingPanel1")
                          : control<BannerPanel>(Form1, "TorSendingPanel1");
    if (auto* stop = banner->findChild<StyledButton*>(QStringLiteral("StopSending1"))) {
        tell(QStringLiteral("stopped"));
        stop->click();
        sending.invalidate();
    }
}

void watch() {
    static bool started = false;
    stopWhenDue();
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* refusal = qobject_cast<QMessageBox*>(modal); refusal && refusal->isVisible()) {
        const bool isRefusal = refusal->text().startsWith(QStringLiteral("You can only"));
        tell((isRefusal ? QStringLiteral("refused:") : QStringLiteral("error:")) + refusal->text());
        refusal->done(QMessageBox::Ok);
        if (!started && !isRefusal)
            QTimer::singleShot(200, [] {
                if (!started && Form1 && Form1->isVisible() &&
                    TForm1State::FirstActivation(*Form1) && !QApplication::activeModalWidget()) {
                    started = true;
                    tell(QStringLiteral("skipped"));
                    runActions();
                }
            });
        return;
    }
    if (auto* box = qobject_cast<TMsgBxDlg1*>(modal); box && box->isVisible()) {
        tell(QStringLiteral("box:") + box->CentralMsgBxLabel->text());
        const int answer = qEnvironmentVariableIntValue("PELM_TEST_ANSWER");
        const bool scrubQuestion =
            box->CentralMsgBxLabel->text().startsWith(QStringLiteral("Scrub 'Sent' messages"));
        if (answer == 2 || scrubQuestion)
            box->CentralMsgBxButtonCancelClick();
        else
            box->CentralMsgBxButtonOKClick();
        return;
    }
    if (!started && Form1 && Form1->isVisible() && !TForm1State::FirstActivation(*Form1)) {
        started = true;
        tell(QStringLiteral("started"));
        QStringList sizes;
        for (const QSize& size : QApplication::windowIcon().availableSizes())
            sizes.append(QString::number(size.width()));
        tell(QStringLiteral("identity:%1;%2")
                 .arg(QGuiApplication::desktopFileName(), sizes.join(u',')));
        QTimer::singleShot(0, runActions);
    }
}

void installWatcher() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, watch);
    timer->start(10);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWatcher)

int main(int argc, char* argv[]) {
    return runProgram(argc, argv);
}
