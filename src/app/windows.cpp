#include "app/windows.h"

#include "app/keys.h"
#include "app/tform1.h"
#include "core/fileaccess.h"
#include "dialogs/editorwindow.h"
#include "dialogs/errorreport.h"
#include "dialogs/helpwindow.h"
#include "dialogs/localmessagebox.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"

#include <QCoreApplication>
#include <QFileInfo>

// The main window is made at once; the others, which nobody sees at start, when they are
// first needed. Each belongs to the main window (it goes with it, and is placed over it and
// gives the focus back to it), and what it tells is wired to the main window here.

void createWindows() {
    Form1 = new TForm1;
    MsgBxDlg1.setMaker([] { return new TMsgBxDlg1(Form1); });
    Form3.setMaker([] {
        auto* editor =
            new TForm3(Form1, [](const QStringList& lines) { Form1->SaveRelayList(lines); });
        connectGuarded(editor, &TForm3::fileSaved, Form1, &TForm1::EditorFileSaved);
        addDataWindowKeys(editor, editor->Close1);
        return editor;
    });
    Form4.setMaker([] {
        auto* viewer = new TForm4(Form1);
        addDataWindowKeys(viewer, nullptr);
        return viewer;
    });
    Form5.setMaker([] {
        auto* help = new TForm5(Form1);
        addDataWindowKeys(help, nullptr);
        return help;
    });
    LocalMsgBxDlg1.setMaker([] { return new TLocalMsgBxDlg1(Form1); });
    Form2.setMaker([] {
        auto* pairs = new TForm2(Form1);
        addDataWindowKeys(pairs, pairs->Close1);
        return pairs;
    });
    Form6.setMaker([] {
        auto* portWindow = new TForm6(Form1);
        connectGuarded(portWindow, &TForm6::portChanged, Form1, &TForm1::TorPortChanged);
        return portWindow;
    });
    // When the program ends, the Tor port window saves its port after the main window's
    // settings, whether or not it was ever shown (never made, it is made now), and not at all
    // when the main window saves nothing.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, Form1, [] {
        if (!Form1->SavesSettingsAtProgramEnd())
            return;
        TForm6* portWindow = Form6.created();
        if (!portWindow) {
            // An unreadable settings file was told by the main window's save just now.
            const SilencedFailures quiet;
            portWindow = Form6;
        }
        portWindow->FormCloseQuery();
    });
    // A file holding messages that others could read is made private as it is written; the
    // user hears of it once, at that moment.
    core::setPrivacyNotice([](const QString& path) {
        askMessageBox(QStringLiteral("OK"), QString(), 1,
                      QStringLiteral("\"%1\" could be read by other users of this computer.  "
                                     "It is now readable by you alone.")
                          .arg(QFileInfo(path).fileName()));
    });
}

void destroyWindows() {
    // The other windows are children of the main window and go with it.
    core::setPrivacyNotice({});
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
