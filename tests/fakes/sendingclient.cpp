// Stand-in client for the send tests: opens the main window over the program folder given,
// puts a message into it and presses Send, the way a user does, so that a test can kill this
// process (SIGKILL) while the remailer runs and show that the remailer does not outlive it.
// With PELM_TEST_HOLD set it prints "sent" once the send has ended and waits to be killed.
//   sendingclient <program folder>
#include "app/tform1.h"
#include "app/windows.h"
#include "core/programfolder.h"
#include "../support/controls.h"
#include "widgets/styledbutton.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    core::setProgramFolder(app.arguments().at(1));
    createWindows();
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(false);
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText(QStringLiteral("To: a@example.org\nChain: *\nSubject: s\n\nbody"));
    control<StyledButton>(Form1, "Send1")->click();
    if (qEnvironmentVariableIsSet("PELM_TEST_HOLD")) {
        std::puts("sent");
        std::fflush(stdout);
        return app.exec();
    }
    destroyWindows();
    return 0;
}
