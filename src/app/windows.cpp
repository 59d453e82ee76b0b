#include "app/windows.h"

#include "app/tform1.h"
#include "dialogs/editorwindow.h"
#include "dialogs/errorreport.h"
#include "dialogs/helpwindow.h"
#include "dialogs/localmessagebox.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"

void createWindows() {
    Form1 = new TForm1;
    MsgBxDlg1 = new TMsgBxDlg1(Form1);
    Form3 = new TForm3(Form1);
    QObject::connect(Form3, &TForm3::fileSaved, Form1, [](const QString& path) {
        runGuarded(Form1, [&path] { Form1->EditorFileSaved(path); });
    });
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    LocalMsgBxDlg1 = new TLocalMsgBxDlg1(Form1);
    Form2 = new TForm2(Form1);
    Form6 = new TForm6(Form1);
    QObject::connect(Form6, &TForm6::portChanged, Form1, [](const QString& port) {
        runGuarded(Form1, [&] { Form1->TorPortChanged(port); });
    });
}

void destroyWindows() {
    // The other windows are children of the main window and go with it.
    delete Form1;
    Form1 = nullptr;
    MsgBxDlg1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    LocalMsgBxDlg1 = nullptr;
    Form2 = nullptr;
    Form6 = nullptr;
}
