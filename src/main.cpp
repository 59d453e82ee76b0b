#include "app/tform1.h"
#include "app/windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("PELM Remailer Client"));
    createWindows();
    // The relay list is checked and loaded before the window shows; a misconfigured list
    // ends the program at once.
    if (!Form1->PrepareRelayList()) {
        destroyWindows();
        return 0;
    }
    Form1->show();
    const int code = app.exec();
    destroyWindows();
    return code;
}
