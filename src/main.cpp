#include "app/tform1.h"
#include "app/windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    createWindows();
    Form1->show();
    const int code = app.exec();
    destroyWindows();
    return code;
}
