// Stand-in for the built client in the start-up tests: the real program (runProgram) with a
// watcher that answers its dialogs and tells on standard output what it saw:
//   "refused:<text>"  the single-instance refusal (answered with OK)
//   "box:<text>"      the message box (answered with PELM_TEST_ANSWER, default 1)
//   "error:<text>"    the standard error dialog (acknowledged)
//   "started"         the start-up sequence has run to its end
// With PELM_TEST_CLOSE set, the window is then closed as the window manager closes it.
#include "app/startup.h"
#include "app/tform1.h"
#include "dialogs/messagebox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void tell(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void watch() {
    static bool started = false;
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* refusal = qobject_cast<QMessageBox*>(modal); refusal && refusal->isVisible()) {
        const bool isRefusal = refusal->text().startsWith(QStringLiteral("You can only"));
        tell((isRefusal ? QStringLiteral("refused:") : QStringLiteral("error:")) + refusal->text());
        refusal->done(QMessageBox::Ok);
        return;
    }
    if (auto* box = qobject_cast<TMsgBxDlg1*>(modal); box && box->isVisible()) {
        tell(QStringLiteral("box:") + box->CentralMsgBxLabel->text());
        const int answer = qEnvironmentVariableIntValue("PELM_TEST_ANSWER");
        if (answer == 2)
            box->CentralMsgBxButtonCancelClick();
        else
            box->CentralMsgBxButtonOKClick();
        return;
    }
    if (!started && Form1 && Form1->isVisible() && !Form1->FirstActivation) {
        started = true;
        tell(QStringLiteral("started"));
        if (qEnvironmentVariableIsSet("PELM_TEST_CLOSE"))
            Form1->windowHandle()->close();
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
