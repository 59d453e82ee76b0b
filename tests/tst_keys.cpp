// The program's keys, and where the focus is after each: help, sending, the message area's
// menu, saving in the editors, closing the viewer and the help, the Tor port box, the mode
// check boxes and the relay list.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/tunnel.h"
#include "dialogs/editorwindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/replacementwindow.h"
#include "dialogs/sentviewer.h"
#include "dialogs/torportwindow.h"
#include "support/controls.h"
#include "support/formsteps.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

// init() writes this as pelm.cfg into a fresh folder before each row, so a key pressed in one row
// cannot leave settings behind for the next.
const QByteArray kConfig = "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                           "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";

// Looks a widget up by the name a data row carries. It returns null when Form1 has no such child,
// and the tests use the result unchecked, so a row must name an existing widget. The calls with a
// template argument go to another function of the same name.
QWidget* control(const QString& name) {
    // findChild() searches descendants only, so Form1 would not be found under its own name.
    if (name == QLatin1String("Form1"))
        return Form1;
    return Form1->findChild<QWidget*>(name);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row starts with new windows, an
// empty record of answered dialogs and a new folder. The tests send real key events and then check
// which window is open or which widget has the focus.
class TestKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowKeys_data();
    void mainWindowKeys();
    void ctrlEnterSendsWithTheButtonsChecks();
    void messageMenuFromTheKeyboard_data();
    void messageMenuFromTheKeyboard();
    void dataWindowsCloseBackIntoTheMessage_data();
    void dataWindowsCloseBackIntoTheMessage();
    void tickFromTheKeyboardKeepsTheFocus_data();
    void tickFromTheKeyboardKeepsTheFocus();
    void relayListOpensOnTheChosenRelay();
    void helpListsTheKeys();

private:
    // Made first and dropped last, so the folder outlives the windows that work on its files.
    std::unique_ptr<ProgramFolder> m_folder;
    // Its seen list gains entries as dialogs come up. A test clears the list before a key and then
    // waits for a size of 1.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestKeys::init() {
    // A static member, so the value holds for every window made afterwards, not just for one test.
    TForm1::warningDurationMs = 30;
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write(QStringLiteral("pelm.cfg"), kConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
    // Comes after the config and the answerer are in place, so both are there for whatever the
    // windows do while being made.
    createWindows();
    Form1->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks need this wait.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Undoes init() in reverse: the windows go first, while the answerer and the folder still exist.
void TestKeys::cleanup() {
    destroyWindows();
    m_answerer.reset();
    m_folder.reset();
}

// Keys and modifiers travel as int and are cast back in the test. For example, Space on TorPort1
// must open Form6, while F1 must open Form5 from a text area and from a button alike.
void TestKeys::mainWindowKeys_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opens");
    QTest::newRow("F1 in the message area") << "Memo1" << int(Qt::Key_F1) << 0 << "Form5";
    QTest::newRow("F1 on a button") << "Clear1" << int(Qt::Key_F1) << 0 << "Form5";
    QTest::newRow("Space on the Tor port") << "TorPort1" << int(Qt::Key_Space) << 0 << "Form6";
    QTest::newRow("Enter on the Tor port") << "TorPort1" << int(Qt::Key_Return) << 0 << "Form6";
}

void TestKeys::mainWindowKeys() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    QWidget* target = control(focused);
    target->show(); // the Tor port shows in Tor mode
    // Must follow show(): a hidden widget does not take the focus at once.
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Both arms are cast because the conditional operator needs one common pointer type.
    QWidget* opened = opens == QLatin1String("Form5") ? static_cast<QWidget*>(Form5)
                                                      : static_cast<QWidget*>(Form6);
    QTRY_VERIFY(opened->isVisible());
    opened->close();
}

void TestKeys::ctrlEnterSendsWithTheButtonsChecks() {
    // An empty message: the first check of the send says what is missing.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Without this the second pass would find the first pass's entry and succeed before its
        // own key had any effect.
        m_answerer->seen.clear();
        control<StyledButton>(Form1, "Clear1")->setFocus(Qt::TabFocusReason);
        // The main Return key and the keypad's Enter are different key codes, and the keypad one
        // also carries KeypadModifier. A shortcut matching just one of them fails one of the two
        // passes.
        QTest::keyClick(control<StyledButton>(Form1, "Clear1"), key,
                        Qt::ControlModifier |
                            (key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        QTRY_COMPARE(m_answerer->seen.size(), 1);
        QVERIFY2(m_answerer->seen.first().startsWith(QLatin1String("box:")),
                 qPrintable(m_answerer->seen.first()));
        QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    }
    // From inside the message area as well, without typing a line break.
    m_answerer->seen.clear();
    control<QPlainTextEdit>(Form1, "Memo1")->setFocus();
    // setPlainText() leaves the cursor at the start, so a line break typed by the key would turn
    // "x" into "\nx" and fail the last comparison.
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QStringLiteral("x"));
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(m_answerer->seen.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("x"));
}

void TestKeys::messageMenuFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0;
}

void TestKeys::messageMenuFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    control<QPlainTextEdit>(Form1, "Memo1")->setFocus();
    // Queued before the key is sent, because an open menu may run its own event loop and keep
    // keyClick() from returning. The timer then fires inside that loop, waits for the menu and
    // closes it.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(control<QMenu>(Form1, "PopupMenu2")->isVisible());
        control<QMenu>(Form1, "PopupMenu2")->close();
    });
    QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!control<QMenu>(Form1, "PopupMenu2")->isVisible());
    // Its first item is the design's.
    QCOMPARE(control<QMenu>(Form1, "PopupMenu2")->actions().first(),
             control<QAction>(Form1, "ReFormatMenu1"));
    // The windows are new for each row, so any text here would have been typed by the menu key.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QString());
}

void TestKeys::dataWindowsCloseBackIntoTheMessage_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saves");
    QTest::newRow("editor Ctrl+S") << "Form3" << int(Qt::Key_S) << true;
    QTest::newRow("replacement pairs Ctrl+S") << "Form2" << int(Qt::Key_S) << true;
    QTest::newRow("viewer Esc") << "Form4" << int(Qt::Key_Escape) << false;
    QTest::newRow("help Esc") << "Form5" << int(Qt::Key_Escape) << false;
}

// Opens the row's window by its button on Form1, types a line if it is an editor, sends the
// closing key, then checks the file and the focus. A window name not tested for falls through to
// Form5.
void TestKeys::dataWindowsCloseBackIntoTheMessage() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(bool, saves);
    // Both files are written before any button is clicked, so the editor finds its file whichever
    // row runs.
    m_folder->write(QStringLiteral("System/Warnings.txt"), "word\r\n");
    m_folder->write(QStringLiteral("System/Replacement.txt"), "a;b\r\n");
    QWidget* shown = nullptr;
    // Stays null for the viewer and the help, which skips the typing below.
    QPlainTextEdit* text = nullptr;
    QString file;
    if (window == QLatin1String("Form3")) {
        control<StyledButton>(Form1, "WordCheck1")->click();
        shown = Form3;
        text = Form3->Memo1;
        file = QStringLiteral("System/Warnings.txt");
    } else if (window == QLatin1String("Form2")) {
        control<StyledButton>(Form1, "ReplaceEdit1")->click();
        shown = Form2;
        text = Form2->F2Memo1;
        file = QStringLiteral("System/Replacement.txt");
    } else if (window == QLatin1String("Form4")) {
        control<StyledButton>(Form1, "Sent1")->click();
        shown = Form4;
    } else {
        control<StyledButton>(Form1, "Help1")->click();
        shown = Form5;
    }
    QTRY_VERIFY(shown->isVisible());
    // The focus belongs to the active window, so the key would go to Form1 if it were sent before
    // this window became active.
    shown->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), shown);
    if (text) {
        text->setFocus();
        // Typing goes after the loaded text. The Return that follows ends the line, which is why
        // the saved file is searched for "new\r\n" and not just "new".
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral("new"));
        QTest::keyClick(text, Qt::Key_Return);
    }
    // With no focused widget the key goes to the window itself.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
    QTest::keyClick(focused, Qt::Key(key), saves ? Qt::ControlModifier : Qt::NoModifier);
    QTRY_VERIFY(!shown->isVisible());
    // contains() is enough here: it shows that the typed line reached the disk with a CR LF
    // ending, whatever the editor does with the lines around it.
    if (saves)
        QVERIFY2(m_folder->read(file).contains("new\r\n"), m_folder->read(file).constData());
    QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
}

void TestKeys::tickFromTheKeyboardKeepsTheFocus_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("outfile") << "OutfileSendTo1";
    QTest::newRow("Use TOR") << "UseTOR1";
}

// write() is given paths relative to the program folder, so the bundled socat's path is converted
// first. The file is put there before the box is ticked.
void TestKeys::tickFromTheKeyboardKeepsTheFocus() {
    QFETCH(QString, box);
    // Tor mode takes a socat, whichever the system has or none; with no relay chosen none
    // runs, so a file in the bundled one's place does.
    m_folder->write(QDir(m_folder->path()).relativeFilePath(core::bundledSocatPath()),
                    QByteArray());
    // The cast gives null if the named widget is not a check box.
    auto* check = qobject_cast<QCheckBox*>(control(box));
    check->show();
    check->setFocus(Qt::TabFocusReason);
    QTest::keyClick(check, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), check);
    // The next Space ticks again rather than types a blank into the message.
    const bool ticked = check->isChecked();
    // Compared with the state after the first Space, so the starting state does not matter: if the
    // first press ticked the box, this one must clear it. Had the focus moved to Memo1, the blank
    // would show up there and the box would stay as it was.
    QTest::keyClick(check, Qt::Key_Space);
    QCOMPARE(check->isChecked(), !ticked);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QString());
    QCOMPARE(QApplication::focusWidget(), check);
    // A click still leaves the focus where the design puts it.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 9));
    QTRY_COMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(Form1, "Memo1"));
}

void TestKeys::relayListOpensOnTheChosenRelay() {
    m_folder->write(QStringLiteral("System/Relays.txt"),
                    "one.example.org:25\r\ntwo.example.org:25\r\nthree.example.org:25\r\n");
    // The same three relays in the same order as in the file, so the row checked below is the same
    // by either source.
    Form1->SaveRelayList({"one.example.org:25", "two.example.org:25", "three.example.org:25"});
    // setEditText() changes the text of the edit field without choosing a list row, so the row
    // checked below must come from the way the list is opened.
    control<QComboBox>(Form1, "RelayCB1")->setEditText(QStringLiteral("two.example.org:25"));
    control<BannerPanel>(Form1, "RelayPanel1")->setText(QStringLiteral("two.example.org:25"));
    control<BannerPanel>(Form1, "RelayPanel1")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control<BannerPanel>(Form1, "RelayPanel1"), Qt::Key_Space);
    QAbstractItemView* view = control<QComboBox>(Form1, "RelayCB1")->view();
    QTRY_VERIFY(view->isVisible());
    // Rows count from 0: one is 0, two is 1, three is 2.
    QCOMPARE(view->currentIndex().row(), 1);
    // Escape leaves the list without choosing, so the panel must still show the relay it had.
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("two.example.org:25"));
}

// helpText() is static, so the text is checked without opening the help window. The loop stops at
// the first key not found and gives it as the failure message.
void TestKeys::helpListsTheKeys() {
    const QString text = TForm5::helpText();
    for (const char* key : {"F1", "Ctrl+Enter", "Esc", "Ctrl+S", "Shift+F10", "Menu key",
                            "Ctrl+Tab", "Ctrl+Z", "Shift+Enter", "Alt+Down", "F4"})
        QVERIFY2(text.contains(QLatin1String(key)), key);
}

// These tests need widgets and a focus, hence the main that makes a QApplication and not the
// guiless one.
QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
