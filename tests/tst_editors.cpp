// The data-file editor windows on real windows in a temporary program folder: which file
// each opener gives, save and cancel for every kind, the relay list's save, failures, and
// the mended faults (a save after looking elsewhere, edits kept across activations, a
// question before discarding, before writing over a changed file, and a named bad relay line).

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/editorwindow.h"
#include "dialogs/messagebox.h"
#include "dialogs/replacementwindow.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "core/configfile.h"
#include "core/editorfiles.h"
#include "core/errors.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "support/controls.h"
#include "support/formsteps.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <QWindow>

#include <memory>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <unistd.h>
#endif

namespace {

// The contents end their lines in CR LF, the ends the editors write, so that an edited file can be
// expected as the old bytes plus the new line.
const QByteArray kMail = "From: \r\nTo: \r\nSubject: \r\n\r\n";
const QByteArray kNews = "From: \r\nNewsgroups: \r\nSubject: \r\n";
const QByteArray kGroups = "[one]\r\nTo: a@example.org\r\n\r\n[two]\r\nNewsgroups: x\r\n";
// Each line is a host, a colon and a numeric port. Lines of another form make the save of the
// relay list open a warning.
const QByteArray kRelays = "mail.example.com:25\r\nsmtp.example.net:587\r\n";
const QByteArray kConfig = "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                           "SMTPRelay=mail.example.com\r\nSMTPPort=25\r\n";
const QByteArray kWords = "secret\r\nclassified\r\n";
const QByteArray kPairs = "old=new\r\n";

// Looks a control up by the name used in the test rows. The map is built anew on every call
// because init() makes new windows for each test, and stored pointers would belong to an earlier
// set. An unknown name gives a null pointer.
QWidget* control(const QString& name) {
    const QHash<QString, QWidget*> controls{
        {"MailBasicHerders1", control<StyledButton>(Form1, "MailBasicHerders1")},
        {"NewsBasicHerders1", control<StyledButton>(Form1, "NewsBasicHerders1")},
        {"HeaderGroupsPanel1", control<BannerPanel>(Form1, "HeaderGroupsPanel1")},
        {"Image3", control<QLabel>(Form1, "Image3")},
        {"RelayPanel1", control<BannerPanel>(Form1, "RelayPanel1")},
        {"RelayPanel2", control<BannerPanel>(Form1, "RelayPanel2")},
        {"Image2", control<QLabel>(Form1, "Image2")},
        {"Config1", control<StyledButton>(Form1, "Config1")},
        {"WordCheck1", control<StyledButton>(Form1, "WordCheck1")},
        {"Send1", control<StyledButton>(Form1, "Send1")},
    };
    return controls.value(name);
}

// A right-button press and release, as before opening the control's menu.
void press(const QString& name) {
    QWidget* widget = control(name);
    QVERIFY2(widget, qPrintable(name));
    QTest::mousePress(widget, Qt::RightButton);
    QTest::mouseRelease(widget, Qt::RightButton);
}

// "press:<control>" then "Edit...", "click:<button>", "record:<control>" (the handler
// itself) then "Edit...", or "none": "Edit..." with nothing pressed.
void open(const QString& action) {
    // The part after the first colon; for "none", which has no colon, it is empty and not used.
    const QString name = action.section(u':', 1);
    if (action.startsWith(QLatin1String("press:"))) {
        press(name);
        control<QAction>(Form1, "MenuItem1")->trigger();
    } else if (action.startsWith(QLatin1String("record:"))) {
        // Calls the mouse handler directly with the control as its sender, for a panel that lies
        // under another control and so would not get a real press.
        TForm1Steps::MailBasicHerders1MouseDown(*Form1, control(name));
        control<QAction>(Form1, "MenuItem1")->trigger();
    } else if (action.startsWith(QLatin1String("click:"))) {
        // The cast is not checked at run time, so the name after "click:" must be that of a push
        // button.
        static_cast<QPushButton*>(control(name))->click();
    } else {
        control<QAction>(Form1, "MenuItem1")->trigger();
    }
}

// Adds the line through a cursor of its own, which leaves the visible caret where it is. A loaded
// text ends in a line break, so the end of the document is the start of a fresh line.
void appendLine(QPlainTextEdit* editor, const QString& line) {
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + u'\n');
}

// Types a line at the caret, ending it with the Return key.
void typeLine(QWidget* editor, const QString& text) {
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Splits with the program's own function, so that the expected lines follow the same idea of a
// line end as the editor.
QStringList linesOf(const QByteArray& bytes) {
    return core::splitLines(QString::fromUtf8(bytes));
}

// Makes a folder read-only for this process: by its permissions, and for root (whom those
// do not stop) by checking files as an unprivileged user while it lives.
class ReadOnlyFolder {
public:
    // Sets both folders to rwxr-xr-x and then takes the owner's write bit from the inner one. The
    // root must let others enter, because for user 65534 the path would otherwise be closed and
    // reading would fail as well. The permissions are set before the user is switched, while the
    // process may still change them.
    ReadOnlyFolder(const QString& root, const QString& folder) : m_folder(folder) {
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root, open);
        QFile::setPermissions(folder, open & ~QFile::Permissions(QFile::WriteOwner));
#ifdef Q_OS_LINUX
        if (geteuid() == 0) {
            // Changes only the identity used for file access, and only for this thread, so the
            // process stays root otherwise and can switch back.
            setfsuid(65534);
            m_unprivileged = true;
        }
#endif
    }
    // Goes back to root first, since changing the permissions needs the owner or root. The folder
    // must be writable again for the rest of the test and for its removal.
    ~ReadOnlyFolder() {
#ifdef Q_OS_LINUX
        if (m_unprivileged)
            setfsuid(0);
#endif
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Tries to create a file instead of trusting the permission bits, which some systems and file
    // systems ignore. If that works, the probe is removed again and the answer is false, and the
    // caller skips its test.
    bool holds() const {
        QFile probe(m_folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    // Set only if the user was switched, so that the destructor does not touch the identity of a
    // process that was not root.
    bool m_unprivileged = false;
};

// Catches what the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, because QDesktopServices calls its handler by the name given as a string.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// Drives the real windows. init() and cleanup() run around every row, so each row has its own
// program folder, its own windows and its own answerer for message boxes.
class TestEditors : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openers_data();
    void openers();
    void editFromSendFollowsLastPressedControl();
    void saveAndCancel_data();
    void saveAndCancel();
    void keyboard_data();
    void keyboard();
    void relayListSave();
    void unchangedRelayListWritesNothing();
    void configSaveReleasesConfig1();
    void loadFailures_data();
    void loadFailures();
    void dataFileLimit_data();
    void dataFileLimit();
    void dataFileDecoding_data();
    void dataFileDecoding();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void saveAfterLookingElsewhere();
    void replacementKeepsEditsUntilClose();
    void replacementSavesHoweverClosed_data();
    void replacementSavesHoweverClosed();
    void openingAnotherFileAsksFirst_data();
    void openingAnotherFileAsksFirst();
    void escapeAsksBeforeDiscarding();
    void staleSaveAsks_data();
    void staleSaveAsks();
    void cfgSaveKeepsTheRouteShown();
    void misconfiguredRelayLineIsNamed_data();
    void misconfiguredRelayLineIsNamed();
    void config2OpensThePage();
    void config2WithoutAProgramSaysSo();
    void configBytesKept_data();
    void configBytesKept();
    void configEditorKeepsTheFile_data();
    void configEditorKeepsTheFile();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Answers the boxes that would otherwise block a test and notes their text in "seen". queue()
    // sets the next answer: 1 agrees, 2 declines.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

// The order matters: the data files are in place before the windows are made, and the answerer is
// there before a window could show a box that nobody would close.
void TestEditors::init() {
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write("System/MailHeaders.txt", kMail);
    m_folder->write("System/NewsHeaders.txt", kNews);
    m_folder->write("System/GroupHeaders.txt", kGroups);
    m_folder->write("System/Relays.txt", kRelays);
    m_folder->write("System/Warnings.txt", kWords);
    m_folder->write("System/Replacement.txt", kPairs);
    m_folder->write("pelm.cfg", kConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
    createWindows();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

// Undoes init() in the opposite order: the windows go while the folder and the answerer still
// exist, so nothing a closing window does meets a missing one.
void TestEditors::cleanup() {
    destroyWindows();
    m_answerer.reset();
    m_folder.reset();
}

void TestEditors::openers_data() {
    QTest::addColumn<QString>("action");
    // Also tells the test what to expect: with an empty name the editor must stay hidden and
    // without a title.
    QTest::addColumn<QString>("file"); // empty: nothing opens
    QTest::addColumn<QString>("caption");

    QTest::newRow("Mail") << "press:MailBasicHerders1"
                          << "System/MailHeaders.txt"
                          << "Basic Mail Headers";
    QTest::newRow("News") << "press:NewsBasicHerders1"
                          << "System/NewsHeaders.txt"
                          << "Basic News Headers";
    QTest::newRow("template banner") << "press:HeaderGroupsPanel1"
                                     << "System/GroupHeaders.txt"
                                     << "Multi Group Headers";
    QTest::newRow("template arrow") << "press:Image3"
                                    << "System/GroupHeaders.txt"
                                    << "Multi Group Headers";
    QTest::newRow("relay banner") << "press:RelayPanel1"
                                  << "System/Relays.txt"
                                  << "Relays";
    QTest::newRow("relay arrow") << "press:Image2"
                                 << "System/Relays.txt"
                                 << "Relays";
    QTest::newRow("cfg") << "click:Config1"
                         << "pelm.cfg"
                         << "PELM Config File";
    QTest::newRow("W") << "click:WordCheck1"
                       << "System/Warnings.txt"
                       << "Flagged Words";
    // The handler notes this panel as the last control pressed, but no data file belongs to it, so
    // "Edit..." opens nothing.
    QTest::newRow("panel under the relay arrow has no file") << "record:RelayPanel2"
                                                             << ""
                                                             << "";
    QTest::newRow("nothing pressed since start") << "none"
                                                 << ""
                                                 << "";
    // Shares its result with "none": since the press leaves no trace, "Edit..." has nothing to go
    // by.
    QTest::newRow("a press on Send is not recorded") << "press:Send1"
                                                     << ""
                                                     << "";
}

// Performs the action and checks that the editor holds the right file, unmodified and not modal,
// so that the main window can still be used beside it.
void TestEditors::openers() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, caption);
    open(action);
    QCOMPARE(m_answerer->seen, QStringList());
    if (file.isEmpty()) {
        QVERIFY(Form3->isHidden());
        QCOMPARE(Form3->windowTitle(), QString());
        return;
    }
    QVERIFY(Form3->isVisible());
    QCOMPARE(Form3->windowTitle(), caption);
    QCOMPARE(Form3->Lines(), linesOf(m_folder->read(file)));
    QVERIFY(!Form3->EditorModified);
    QVERIFY(!Form3->isModal());
}

// "Edit..." opens the file of the control pressed last. A press on Send1 leaves that memory alone,
// so the relay list opens after RelayPanel1 and the mail headers after MailBasicHerders1.
void TestEditors::editFromSendFollowsLastPressedControl() {
    press("RelayPanel1");
    press("Send1");
    control<QAction>(Form1, "MenuItem1")->trigger();
    QCOMPARE(Form3->windowTitle(), QStringLiteral("Relays"));
    Form3->Cancel1->click();

    press("MailBasicHerders1");
    press("Send1");
    control<QAction>(Form1, "MenuItem1")->trigger();
    QCOMPARE(Form3->windowTitle(), QStringLiteral("Basic Mail Headers"));

    // "cfg" counts as a press too.
    Form3->Cancel1->click();
    control<StyledButton>(Form1, "Config1")->click();
    Form3->Cancel1->click();
    control<QAction>(Form1, "MenuItem1")->trigger();
    QCOMPARE(Form3->windowTitle(), QStringLiteral("PELM Config File"));
}

// Crosses six files with save and cancel, which makes twelve rows, and adds one for a save without
// a change.
void TestEditors::saveAndCancel_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("added"); // empty: no change
    QTest::addColumn<bool>("save");

    const QList<std::pair<QString, QString>> kinds{
        {"press:MailBasicHerders1", "System/MailHeaders.txt"},
        {"press:NewsBasicHerders1", "System/NewsHeaders.txt"},
        {"press:HeaderGroupsPanel1", "System/GroupHeaders.txt"},
        {"press:RelayPanel1", "System/Relays.txt"},
        {"click:Config1", "pelm.cfg"},
        {"click:WordCheck1", "System/Warnings.txt"},
    };
    for (const auto& [action, file] : kinds) {
        // The part after the last slash, or the whole name for pelm.cfg, which has no slash.
        const QByteArray name = file.section(u'/', -1).toUtf8();
        // Typed as is, a non-breaking space included; a relay line that the next start takes.
        const QString added = file.endsWith(QLatin1String("Relays.txt"))
                                  ? QStringLiteral("added\u00A0ä.example:25")
                                  : QStringLiteral("Added: \u00A0ä");
        QTest::newRow(("save " + name).constData()) << action << file << added << true;
        QTest::newRow(("cancel " + name).constData()) << action << file << added << false;
    }
    QTest::newRow("unchanged save gives back the same bytes") << "press:MailBasicHerders1"
                                                              << "System/MailHeaders.txt"
                                                              << "" << true;
}

// Opens a file, adds the row's line and presses Save or Cancel. Either way the window hides and
// its text is emptied, so that the next opening starts from the file.
void TestEditors::saveAndCancel() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, added);
    QFETCH(bool, save);
    const QByteArray before = m_folder->read(file);
    open(action);
    QVERIFY(Form3->isVisible());
    if (!added.isEmpty())
        appendLine(Form3->Memo1, added);
    (save ? Form3->Close1 : Form3->Cancel1)->click();

    QVERIFY(Form3->isHidden());
    QVERIFY(Form3->Memo1->document()->isEmpty());
    QByteArray expected = before;
    if (save && !added.isEmpty())
        expected += added.toUtf8() + "\r\n";
    // U+00A0 must reach the file as C2 A0. QTextDocument::toPlainText() turns it into an ordinary
    // space, so a save built on that call would fail here.
    QCOMPARE(m_folder->read(file), expected);
    // Looks for temporary or backup files that a save might leave beside the data files.
    QCOMPARE(QDir(m_folder->file("System")).entryList({"*.txt.*", "*~"}, QDir::Files),
             QStringList());
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestEditors::keyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("save");
    QTest::newRow("Space on Save") << int(Qt::Key_Space) << true;
    QTest::newRow("Enter on Save") << int(Qt::Key_Return) << true;
    QTest::newRow("Space on Cancel") << int(Qt::Key_Space) << false;
    QTest::newRow("Enter on Cancel") << int(Qt::Key_Return) << false;
}

// Walks through the window with the keyboard alone: text, Tab to Save, Tab again to Cancel, then
// the key of the row. The focus is checked at each stop, so a changed tab order fails here rather
// than pressing the wrong button.
void TestEditors::keyboard() {
    QFETCH(int, key);
    QFETCH(bool, save);
    control<StyledButton>(Form1, "WordCheck1")->click();
    QTRY_VERIFY(Form3->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), Form3->Memo1);
    typeLine(Form3->Memo1, "typed");
    // Tab has to leave the text field. If it typed a tab character instead, Save could not be
    // reached from the keyboard.
    QTest::keyClick(Form3->Memo1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form3->Close1);
    if (!save) {
        QTest::keyClick(Form3->Close1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form3->Cancel1);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(Form3->isHidden());
    // The choice covers the whole sum: "typed" comes before the old words after Save, and the old
    // words alone remain after Cancel.
    QCOMPARE(m_folder->read("System/Warnings.txt"), save ? "typed\r\n" + kWords : kWords);
    // The focus goes back to the main window.
    QTRY_VERIFY(Form1->isActiveWindow());
}

void TestEditors::relayListSave() {
    // Puts the main window into the state it has with a relay chosen, so that the save has a
    // choice to reset.
    control<QComboBox>(Form1, "RelayCB1")->addItems(linesOf(kRelays));
    control<QComboBox>(Form1, "RelayCB1")->setEditText("mail.example.com:25");
    control<BannerPanel>(Form1, "RelayPanel1")->setText("mail.example.com:25");
    control<BannerPanel>(Form1, "SelectRelay1")->hide();

    open("press:RelayPanel1");
    // Covers blanks around a line, blanks inside it and an empty line. The outer blanks are cut,
    // while the inner ones and the empty line stay.
    Form3->Memo1->setPlainText("  spaced.example : 25 \t\n\nmail.example.com:25\n");
    Form3->Close1->click();

    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("System/Relays.txt"),
             QByteArray("spaced.example : 25\r\n\r\nmail.example.com:25\r\n"));
    QStringList items;
    for (int i = 0; i < control<QComboBox>(Form1, "RelayCB1")->count(); ++i)
        items.append(control<QComboBox>(Form1, "RelayCB1")->itemText(i));
    // The drop-down list takes over the saved lines, the empty one included, so its items match
    // the lines of the file.
    QCOMPARE(items, (QStringList{"spaced.example : 25", "", "mail.example.com:25"}));
    // The choice is cleared because the chosen relay may no longer be in the new list: the entry
    // field empties, the banner shows its general title and the hint to select a relay comes back.
    QCOMPARE(control<QComboBox>(Form1, "RelayCB1")->currentText(), QString());
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isVisible());
    QCOMPARE(m_answerer->seen, QStringList());
}

// The counterpart of relayListSave(): without an edit the file, the chosen relay and the hidden
// hint all stay as they were. The blanks around the first line would be cut by a real save, so
// unchanged bytes show that none took place.
void TestEditors::unchangedRelayListWritesNothing() {
    control<BannerPanel>(Form1, "RelayPanel1")->setText("mail.example.com:25");
    control<BannerPanel>(Form1, "SelectRelay1")->hide();
    // A relay list that the next start would refuse: nothing is written, so nothing is said.
    const QByteArray odd = "  mail.example.com:25  \r\nno-port\r\n";
    m_folder->write("System/Relays.txt", odd);
    open("press:RelayPanel1");
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("System/Relays.txt"), odd);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("mail.example.com:25"));
    QVERIFY(control<BannerPanel>(Form1, "SelectRelay1")->isHidden());
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestEditors::configSaveReleasesConfig1() {
    control<StyledButton>(Form1, "Config1")->click();
    // Puts the button into the pressed state by hand. Saving must release it, or it would go on
    // looking pressed after the editor has closed.
    control<StyledButton>(Form1, "Config1")->setDown(true);
    Form3->Close1->click();
    QVERIFY(!control<StyledButton>(Form1, "Config1")->isDown());
    QCOMPARE(m_folder->read("pelm.cfg"), kConfig);
}

void TestEditors::loadFailures_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("editorOpen"); // holding the flagged words before the failure
    QTest::newRow("hidden editor stays hidden") << "System/MailHeaders.txt"
                                                << "press:MailBasicHerders1" << false;
    QTest::newRow("open editor keeps its file") << "pelm.cfg"
                                                << "click:Config1" << true;
    // "R" is no action of open(); loadFailures() clicks ReplaceEdit1 for it.
    QTest::newRow("replacement window stays hidden") << "System/Replacement.txt"
                                                     << "R" << false;
}

// Removes the file before it is opened and expects one error naming it. A failed load must not
// disturb what is on screen: an open editor keeps its title and its lines, and a hidden window
// does not appear.
void TestEditors::loadFailures() {
    QFETCH(QString, missing);
    QFETCH(QString, action);
    QFETCH(bool, editorOpen);
    if (editorOpen)
        control<StyledButton>(Form1, "WordCheck1")->click();
    // Comes after the flagged words were opened, so that only the second opening fails.
    QVERIFY(QFile::remove(m_folder->file(missing)));
    if (action == QLatin1String("R"))
        control<StyledButton>(Form1, "ReplaceEdit1")->click();
    else
        open(action);
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen[0].startsWith("error:") &&
                 m_answerer->seen[0].contains(QDir::toNativeSeparators(m_folder->file(missing))),
             qPrintable(m_answerer->seen[0]));
    QVERIFY(Form2->isHidden());
    QCOMPARE(Form3->isVisible(), editorOpen);
    QCOMPARE(Form3->windowTitle(), editorOpen ? QStringLiteral("Flagged Words") : QString());
    if (editorOpen)
        QCOMPARE(Form3->Lines(), linesOf(kWords));
}

void TestEditors::dataFileLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("loads");
    QTest::newRow("at the limit") << core::kDataFileLimit << true;
    // The limit itself is still accepted, so the smallest size refused is one byte more.
    QTest::newRow("one byte past it") << core::kDataFileLimit + 1 << false;
}

// A data file past the limit is refused by name before anything is loaded; one at the limit
// loads whole.
void TestEditors::dataFileLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, loads);
    // Fills the size with six-byte lines and pads the rest with "x". For a size of 20 that is
    // three lines (18 bytes) and "xx", so 20 / 6 + 1 = 4 lines. The sum needs a remainder, since
    // the padding forms the extra line.
    QByteArray bytes = QByteArray("word\r\n").repeated(int(size / 6));
    bytes.append(QByteArray(int(size - bytes.size()), 'x'));
    m_folder->write("System/Warnings.txt", bytes);
    const QString path = m_folder->file(QStringLiteral("System/Warnings.txt"));
    if (loads) {
        QCOMPARE(core::readDataFileLines(path).size(), size / 6 + 1);
        return;
    }
    try {
        core::readDataFileLines(path);
        QFAIL("no failure");
    } catch (const core::Failure& failure) {
        // One byte past the limit still rounds to 1.0 MB, which is why the message gives the limit
        // beside the size.
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)) &&
                     failure.message().endsWith(
                         u"the file is too large (1.0 MB; a data file holds at most 1 MB)"),
                 qPrintable(failure.message()));
    }
}

void TestEditors::dataFileDecoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The literal is split because "a" is a hex digit: written in one piece, it would be read as
    // part of the escape before it.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                           "a\r\nb")
                                             << QStringList{"a", "b"};
    // The second mark is content and arrives as the character U+FEFF. Dropping a mark in two
    // places, once by hand and once in the decoder, would lose it.
    QTest::newRow("only the first mark dropped") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                               "a")
                                                 << QStringList{QStringLiteral("\uFEFFa")};
    // 0xE9 opens a three-byte sequence that never follows, so it is shown as the replacement
    // character and the file still loads.
    QTest::newRow("a byte that is not UTF-8") << QByteArray("caf\xE9") << QStringList{"caf\uFFFD"};
}

void TestEditors::dataFileDecoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    m_folder->write("System/Warnings.txt", bytes);
    QCOMPARE(core::readDataFileLines(m_folder->file(QStringLiteral("System/Warnings.txt"))), lines);
}

void TestEditors::readOnlyFolder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("file");
    QTest::newRow("template") << "press:MailBasicHerders1"
                              << "System/MailHeaders.txt";
    QTest::newRow("relay list") << "press:RelayPanel1"
                                << "System/Relays.txt";
    QTest::newRow("replacement pairs") << "R"
                                       << "System/Replacement.txt";
}

// A failed save must lose nothing: the window stays open with its text, the file keeps its old
// bytes, and one message names the file.
void TestEditors::readOnlyFolder() {
    QFETCH(QString, window);
    QFETCH(QString, file);
    const QByteArray before = m_folder->read(file);
    QPlainTextEdit* editor = nullptr;
    StyledButton* save = nullptr;
    QWidget* shown = nullptr;
    if (window == QLatin1String("R")) {
        control<StyledButton>(Form1, "ReplaceEdit1")->click();
        editor = Form2->F2Memo1;
        save = Form2->Close1;
        shown = Form2;
    } else {
        open(window);
        editor = Form3->Memo1;
        save = Form3->Close1;
        shown = Form3;
    }
    // Has the form of a valid relay line, so the later save of the relay list succeeds without a
    // warning.
    appendLine(editor, "kept.example:25");
    const QString text = editor->toPlainText();
    {
        // The block sets the time for which the folder is read-only: at its end the destructor
        // makes it writable again, and the second attempt below depends on that.
        ReadOnlyFolder readOnly(m_folder->path(), m_folder->file("System"));
        if (!readOnly.holds())
            QSKIP("this system cannot make a folder read-only for the test");
        save->click();
    }
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen[0].startsWith("error:Cannot write file") &&
                 m_answerer->seen[0].contains(QDir::toNativeSeparators(m_folder->file(file))),
             qPrintable(m_answerer->seen[0]));
    QVERIFY(shown->isVisible());
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(m_folder->read(file), before);
    // init() writes six files into System; a seventh would be a temporary file left by the failed
    // save.
    QCOMPARE(QDir(m_folder->file("System")).entryList(QDir::Files).size(), 6);
    if (window == QLatin1String("R"))
        return;
    // Trying again once the folder can be written saves the kept text.
    save->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read(file), before + "kept.example:25\r\n");
}

// Leaves the editor for the main window and comes back before saving. The typed line must still be
// there, and the text must still count as the relay list, which the banner shows by going back to
// its title.
void TestEditors::saveAfterLookingElsewhere() {
    open("press:RelayPanel1");
    QTRY_VERIFY(Form3->isActiveWindow());
    typeLine(Form3->Memo1, "new.example:26");
    // Activation is up to the window system and may take a moment, so each change is waited for
    // before the next step.
    Form1->activateWindow();
    QTRY_VERIFY(Form1->isActiveWindow());
    Form3->activateWindow();
    QTRY_VERIFY(Form3->isActiveWindow());
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("System/Relays.txt"), "new.example:26\r\n" + kRelays);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(), QStringLiteral("Relays"));
}

// The file is loaded when the window is shown, not when it is activated. Going to the main window
// and back, or pressing "R" again while it is open, must leave the typed pair in place.
void TestEditors::replacementKeepsEditsUntilClose() {
    control<StyledButton>(Form1, "ReplaceEdit1")->click();
    QVERIFY(Form2->isVisible());
    QVERIFY(!Form2->isModal());
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Replace Edit Strings"));
    QTRY_VERIFY(Form2->isActiveWindow());
    QCOMPARE(Form2->F2Memo1->toPlainText(), QStringLiteral("old=new\n"));
    typeLine(Form2->F2Memo1, "a=b");

    // Looking at the main window and coming back, by the window or by "R" again.
    Form1->activateWindow();
    QTRY_VERIFY(Form1->isActiveWindow());
    Form2->activateWindow();
    QTRY_VERIFY(Form2->isActiveWindow());
    control<StyledButton>(Form1, "ReplaceEdit1")->click();
    QCOMPARE(Form2->F2Memo1->toPlainText(), QStringLiteral("a=b\nold=new\n"));

    Form2->Close1->click();
    QVERIFY(Form2->isHidden());
    QCOMPARE(m_folder->read("System/Replacement.txt"), QByteArray("a=b\r\nold=new\r\n"));

    // Shown again, it loads the file as it is now.
    m_folder->write("System/Replacement.txt", "x=y\r\n");
    control<StyledButton>(Form1, "ReplaceEdit1")->click();
    QCOMPARE(Form2->F2Memo1->toPlainText(), QStringLiteral("x=y\n"));
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestEditors::replacementSavesHoweverClosed_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Close") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window manager") << "window";
}

// Every way out of the replacement window is its "Close": the pairs are saved, never lost.
void TestEditors::replacementSavesHoweverClosed() {
    // The typed pair goes to the top of the list, so all three ways must give "a=b" before
    // "old=new".
    QFETCH(QString, how);
    control<StyledButton>(Form1, "ReplaceEdit1")->click();
    QTRY_VERIFY(Form2->isActiveWindow());
    typeLine(Form2->F2Memo1, "a=b");
    if (how == QLatin1String("button"))
        Form2->Close1->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(Form2->F2Memo1, Qt::Key_Escape);
    else
        Form2->windowHandle()->close();
    // Waits, because a close sent through the window handle need not be finished when the call
    // returns.
    QTRY_VERIFY(Form2->isHidden());
    QCOMPARE(m_folder->read("System/Replacement.txt"), QByteArray("a=b\r\nold=new\r\n"));
    QCOMPARE(m_answerer->seen, QStringList());
    QCOMPARE(control<StyledButton>(Form1, "ReplaceEdit1")->toolTip(),
             QStringLiteral("ReFormat pairs"));
}

void TestEditors::openingAnotherFileAsksFirst_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("second");
    // 1 presses the OK button, 5 the X and 2 the Cancel button, which stands for "No" here.
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<QString>("caption");

    QTest::newRow("No keeps the edited file")
        << "press:MailBasicHerders1" << true << "press:RelayPanel1" << 2 << "Basic Mail Headers";
    // Closing the box without an answer must not count as agreement, so it has the same effect as
    // "No".
    QTest::newRow("the X keeps it too")
        << "press:MailBasicHerders1" << true << "click:WordCheck1" << 5 << "Basic Mail Headers";
    QTest::newRow("Yes opens the other file")
        << "press:MailBasicHerders1" << true << "click:Config1" << 1 << "PELM Config File";
    QTest::newRow("nothing changed: no question")
        << "press:MailBasicHerders1" << false << "press:RelayPanel1" << 0 << "Relays";
    // Image2 leads to the same file as RelayPanel1, so nothing would be discarded. Loading it
    // again would lose the edit, which is why the text is compared as well.
    QTest::newRow("same file with changes: kept, no question")
        << "press:RelayPanel1" << true << "press:Image2" << 0 << "Relays";
}

// Opens a file, edits it if the row says so, then opens another. A timer answers the box, because
// open() does not return while the box is up.
void TestEditors::openingAnotherFileAsksFirst() {
    QFETCH(QString, first);
    QFETCH(bool, edit);
    QFETCH(QString, second);
    QFETCH(int, answer);
    QFETCH(QString, caption);

    open(first);
    const QString firstCaption = Form3->windowTitle();
    if (edit)
        appendLine(Form3->Memo1, "edited");
    const QString firstText = Form3->Memo1->toPlainText();

    // Answered here, once the focus has settled on "No" (or after a good while without):
    // the text asked and where the keyboard focus stood when the user would answer.
    m_answerer.reset();
    QStringList asked;
    QString focus;
    // Counts the looks at a visible box without the focus on "No". After about 200 of them the box
    // is answered anyway, so that a wrong focus ends in a failed comparison and not in a hang.
    int ticks = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (!MsgBxDlg1->isVisible())
            return;
        QWidget* focused = MsgBxDlg1->focusWidget();
        if (focused != MsgBxDlg1->CentralMsgBxButtonCancel && ++ticks < 200)
            return;
        // Noted before the click, because the box closes with it.
        asked.append(MsgBxDlg1->CentralMsgBxLabel->text());
        focus = focused ? focused->objectName() : QString();
        if (answer == 1)
            MsgBxDlg1->CentralMsgBxButtonOKClick();
        else if (answer == 5)
            MsgBxDlg1->CentralMsgBxButtonX1Click();
        else
            MsgBxDlg1->CentralMsgBxButtonCancelClick();
    });
    // One look per millisecond; the box runs the event loop, and that keeps the timer going.
    watch.start(1);
    open(second);
    watch.stop();
    m_answerer = std::make_unique<ModalAnswerer>();

    QCOMPARE(Form3->windowTitle(), caption);
    QVERIFY(Form3->isVisible());
    if (!answer) {
        QCOMPARE(asked, QStringList());
        // Only the row with the same file keeps its caption. In the other row without a question
        // the text was replaced on purpose.
        if (caption == firstCaption)
            QCOMPARE(Form3->Memo1->toPlainText(), firstText);
        return;
    }
    // Every row that asks starts from the mail headers.
    QCOMPARE(asked, QStringList{"Discard the changes to MailHeaders.txt?"});
    // "No" has the focus, so pressing Enter without reading does not throw the changes away.
    QCOMPARE(focus, QStringLiteral("CentralMsgBxButtonCancel"));
    if (answer != 1) {
        QCOMPARE(Form3->Memo1->toPlainText(), firstText);
        QVERIFY(Form3->EditorModified);
    }
    // Neither answer writes: discarding drops the edit, and declining keeps it in the editor
    // alone.
    QCOMPARE(m_folder->read("System/MailHeaders.txt"), kMail);
}

// Escape acts as Cancel but asks first when there are changes. The first answer keeps the window
// and its text, the second discards them, and in neither case is the file written.
void TestEditors::escapeAsksBeforeDiscarding() {
    open("press:NewsBasicHerders1");
    QTRY_VERIFY(Form3->isActiveWindow());
    typeLine(Form3->Memo1, "X-Typed: 1");
    m_answerer->queue(2);
    QTest::keyClick(Form3->Memo1, Qt::Key_Escape);
    QCOMPARE(m_answerer->seen, QStringList{"box:Discard the changes to NewsHeaders.txt?"});
    QVERIFY(Form3->isVisible());
    QVERIFY(Form3->Memo1->toPlainText().startsWith("X-Typed: 1\n"));

    m_answerer->queue(1);
    QTest::keyClick(Form3->Memo1, Qt::Key_Escape);
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("System/NewsHeaders.txt"), kNews);

    // Without changes, Escape cancels at once.
    open("press:NewsBasicHerders1");
    QTRY_VERIFY(Form3->isActiveWindow());
    QTest::keyClick(Form3->Memo1, Qt::Key_Escape);
    QVERIFY(Form3->isHidden());
    // Still the two questions from before: the unchanged file was closed without a third.
    QCOMPARE(m_answerer->seen.size(), 2);
}

void TestEditors::staleSaveAsks_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("pelm.cfg after the system's own change") << "click:Config1"
                                                            << "pelm.cfg";
    QTest::newRow("relay list changed beside the editor") << "press:RelayPanel1"
                                                          << "System/Relays.txt";
}

// Changes the file on disk while the editor holds an older version. Saving must ask; declining
// leaves the file, the editor and the chosen relay as they are, and agreeing writes the editor's
// text over the change.
void TestEditors::staleSaveAsks() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    {
        // Keeps the drop-down list from reporting the change, so that setting up the choice does
        // not set off the main window's own handling of a new relay.
        const QSignalBlocker quiet(control<QComboBox>(Form1, "RelayCB1"));
        control<QComboBox>(Form1, "RelayCB1")
            ->setEditText("mail.example.com:25"); // the relay chosen
    }
    control<BannerPanel>(Form1, "RelayPanel1")->setText("mail.example.com:25");
    open(action);
    appendLine(Form3->Memo1, "added.example:1");
    const QString text = Form3->Memo1->toPlainText();
    // pelm.cfg is changed by the function under test in tst_configfile.cpp, one key line only; the
    // relay list is replaced as a whole.
    if (file == QLatin1String("pelm.cfg"))
        core::setConfigLines(m_folder->file("pelm.cfg"), {{"SMTPPort", "SMTPPort=2525"}});
    else
        m_folder->write(file, "other.example:25\r\n");
    const QByteArray changed = m_folder->read(file);
    // Makes sure that the config really differs from what the editor loaded; otherwise no question
    // would be due.
    QVERIFY(changed != kConfig);

    m_answerer->queue(2);
    Form3->Close1->click();
    QCOMPARE(m_answerer->seen,
             QStringList{"box:" + QFileInfo(file).fileName() +
                         " has changed on disk since it was opened.  Overwrite it?"});
    QVERIFY(Form3->isVisible());
    QCOMPARE(Form3->Memo1->toPlainText(), text);
    QCOMPARE(m_folder->read(file), changed);
    QCOMPARE(control<BannerPanel>(Form1, "RelayPanel1")->text(),
             QStringLiteral("mail.example.com:25"));

    m_answerer->queue(1);
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    // The other change is gone: the port 2525 written in between gives way to the 25 that the
    // editor still held.
    QCOMPARE(m_folder->read(file), QString(text).replace("\n", "\r\n").toUtf8());
}

// The "cfg" editor cannot change the route behind the window: after a save the route keys
// say again what the window shows, every other line stays as saved, and the user is told
// which key line was set back.
void TestEditors::cfgSaveKeepsTheRouteShown() {
    open("click:Config1");
    QTRY_VERIFY(Form3->isVisible());
    // Names the Outfile key twice, the second time in lower case with blanks around the sign. Both
    // lines must be set back, since either could otherwise contradict the window.
    Form3->Memo1->setPlainText("# mine\nOutfile=true\nPooldir=pool\nSendMail=true\n"
                               "SMTPRelay=mail.example.com\nSMTPPort=25\nLogLevel=3\n"
                               "outfile = TRUE\n");
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("pelm.cfg"),
             QByteArray("# mine\r\nOutfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                        "SMTPRelay=mail.example.com\r\nSMTPPort=25\r\nLogLevel=3\r\n"
                        "Outfile=false\r\n"));
    // The message lists each line set back with its old and new text. The old text is shown in a
    // tidy form: "outfile = TRUE" appears as "Outfile=TRUE", the value in its own letter case.
    QCOMPARE(m_answerer->seen,
             QStringList{"box:pelm.cfg is saved, but the window decides the route: Outfile=true "
                         "to Outfile=false, Outfile=TRUE to Outfile=false was set back.  Change "
                         "the route in the window."});

    // A save that leaves the route keys alone is told nothing.
    open("click:Config1");
    // "Comment" is no route key, so the line is saved without a further message and the count
    // stays at one.
    appendLine(Form3->Memo1, "Comment=x");
    Form3->Close1->click();
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY(m_folder->read("pelm.cfg").endsWith("Outfile=false\r\nComment=x\r\n"));
}

void TestEditors::misconfiguredRelayLineIsNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told"); // empty: nothing said
    QTest::newRow("valid list") << "a.example:25\n\nb.example:587\n"
                                << "";
    QTest::newRow("line without a port")
        << "a.example:25\n\n  b.example  \nc:\n"
        << "Line 3 of Relays.txt will stop the next start: \"b.example\"";
    // The bad line has 63 characters, 60 times "h" and ":2x". The message shows the first 40 and
    // three dots, so a long line cannot stretch the box.
    QTest::newRow("long line shown shortened")
        << QString("a:25\n" + QString(60, u'h') + ":2x\n")
        << "Line 2 of Relays.txt will stop the next start: \"" + QString(40, u'h') + "...\"";
}

// Saves a relay list as the row gives it. A bad line brings a warning but does not stop the save:
// the window closes and the file holds the lines, trimmed at both ends.
void TestEditors::misconfiguredRelayLineIsNamed() {
    QFETCH(QString, text);
    QFETCH(QString, told);
    open("press:RelayPanel1");
    Form3->Memo1->setPlainText(text);
    // Closes the warning if one comes; the row with a valid list leaves this answer unused.
    m_answerer->queue(1);
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_answerer->seen, told.isEmpty() ? QStringList() : QStringList{"box:" + told});
    // Saved all the same.
    QStringList trimmedLines;
    for (const QString& line : core::splitLines(text))
        trimmedLines.append(core::trimmed(line));
    QCOMPARE(linesOf(m_folder->read("System/Relays.txt")), trimmedLines);
}

void TestEditors::config2OpensThePage() {
    UrlCatcher catcher;
    // Takes over "file" links, so that the test sees the address instead of starting a browser.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    control<StyledButton>(Form1, "Config2")->click();
    // The handler is removed while the catcher still exists; left in place, it would point to a
    // destroyed object for the tests that follow.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(m_folder->file("Doc/pelm.html"))});
    QCOMPARE(m_answerer->seen, QStringList());
}

// No program to open the page: the user is told the page's whole path, to open it by hand.
void TestEditors::config2WithoutAProgramSaysSo() {
    // Programs are looked up in the program folder alone, where there are none, so no real browser
    // can start.
    const PathOverride noPrograms(m_folder->path());
    // Qt on Unix may also take a browser from these two variables, which the changed search path
    // would not prevent.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    m_answerer->queue(1);
    control<StyledButton>(Form1, "Config2")->click();
    QCOMPARE(m_answerer->seen,
             QStringList{"box:No program was found to open " +
                         QDir::toNativeSeparators(m_folder->file("Doc/pelm.html")) + "."});
}

void TestEditors::configBytesKept_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QStringList>("lines"); // as the editor holds them when saved
    QTest::addColumn<QByteArray>("saved");
    // "grüße" in Latin-1. The literal is split before "e", which would otherwise be read as a hex
    // digit of the escape before it.
    const QByteArray latin1 = "Passphrase=gr\xFC\xDF"
                              "e\r\n";
    // The editor's lines carry neither the mark nor the line ends, so both must be taken from the
    // original bytes.
    QTest::newRow("no edit: BOM and LF kept")
        << QByteArray("\xEF\xBB\xBFOutfile=false\nSMTPPort=25\n")
        << QStringList{"Outfile=false", "SMTPPort=25"}
        << QByteArray("\xEF\xBB\xBFOutfile=false\nSMTPPort=25\n");
    QTest::newRow("one line changed in an LF file")
        << QByteArray("\xEF\xBB\xBFOutfile=false\nSMTPPort=25\n")
        << QStringList{"Outfile=true", "SMTPPort=25"}
        << QByteArray("\xEF\xBB\xBFOutfile=true\nSMTPPort=25\n");
    // The editor shows each of the two bytes FC and DF as U+FFFD. The line still matches the
    // decoded original, so its old bytes are written and not the replacement characters.
    QTest::newRow("a Latin-1 value kept while another line changes")
        << "Outfile=false\r\n" + latin1 + "SMTPPort=25\r\n"
        << QStringList{"Outfile=false",
                       QString::fromUtf8("Passphrase=gr\xEF\xBF\xBD\xEF\xBF\xBD"
                                         "e"),
                       "SMTPPort=26"}
        << "Outfile=false\r\n" + latin1 + "SMTPPort=26\r\n";
    // Once the line itself is edited, its old bytes no longer apply: "üß" is written as C3 BC C3
    // 9F, and the untouched line keeps its bytes.
    QTest::newRow("a Latin-1 value edited is written as UTF-8")
        << "Outfile=false\r\n" + latin1
        << QStringList{"Outfile=false", QString::fromUtf8("Passphrase=grüße")}
        << QByteArray("Outfile=false\r\nPassphrase=gr\xC3\xBC\xC3\x9F"
                      "e\r\n");
    // The new line gets LF, the first line end in the file, although the line before it ends in CR
    // LF and the one after it in CR.
    QTest::newRow("mixed line ends kept, a new line takes the first")
        << QByteArray("a=1\nb=2\r\nc=3\r") << QStringList{"a=1", "b=2", "new=4", "c=3"}
        << QByteArray("a=1\nb=2\r\nnew=4\nc=3\r");
    QTest::newRow("a last line without a line end")
        << QByteArray("a=1\r\nb=2") << QStringList{"a=1", "b=2"} << QByteArray("a=1\r\nb=2");
    // "b=2" needs a line end now, or "c=3" would run on in the same line. It gets the file's CR
    // LF, and so does the new last line.
    QTest::newRow("a line added after a last line without a line end")
        << QByteArray("a=1\r\nb=2") << QStringList{"a=1", "b=2", "c=3"}
        << QByteArray("a=1\r\nb=2\r\nc=3\r\n");
    // With "c=3" gone, "b=" keeps its undecodable byte FF and its own LF.
    QTest::newRow("a line removed, the others kept")
        << QByteArray("a=1\nb=\xFF\nc=3\n")
        << QStringList{"a=1", QString::fromUtf8("b=\xEF\xBF\xBD")} << QByteArray("a=1\nb=\xFF\n");
    // Lines are matched by their text and not by their position, so "a=1" can stand before the
    // comment and again after it, and each copy ends in CR LF.
    QTest::newRow("lines moved and duplicated")
        << QByteArray("# top\r\na=1\r\nb=2\r\n") << QStringList{"a=1", "# top", "a=1", "b=2"}
        << QByteArray("a=1\r\n# top\r\na=1\r\nb=2\r\n");
    // There is no line end to copy from, so the default applies.
    QTest::newRow("an empty file gets CR LF")
        << QByteArray() << QStringList{"a=1"} << QByteArray("a=1\r\n");
}

// Calls the function directly with the lines as the editor would hold them;
// configEditorKeepsTheFile() goes the whole way through the window.
void TestEditors::configBytesKept() {
    QFETCH(QByteArray, original);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);
    QCOMPARE(core::editedFileBytes(original, lines), saved);
}

void TestEditors::configEditorKeepsTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("BOM and LF") << QByteArray("\xEF\xBB\xBFOutfile=false\nSMTPPort=25\n") << true;
    QTest::newRow("a Latin-1 passphrase") << QByteArray("Outfile=false\r\nPassphrase=gr\xFC\xDF"
                                                        "e\r\nSMTPPort=25\r\n")
                                          << false;
}

// Save without an edit writes nothing; an edit changes only its own line. A file that is not
// UTF-8 says so when it opens.
void TestEditors::configEditorKeepsTheFile() {
    QFETCH(QByteArray, file);
    QFETCH(bool, utf8);
    m_folder->write("pelm.cfg", file);
    const QString path = m_folder->file(QStringLiteral("pelm.cfg"));
    // Noted before the editor opens. Equal bytes alone would not tell a file left alone from one
    // rewritten with the same content.
    const QDateTime written = QFileInfo(path).lastModified();
    m_answerer->queue(1);
    control<StyledButton>(Form1, "Config1")->click();
    QTRY_VERIFY(Form3->isVisible());
    // The notice comes on opening, before the user has changed anything: one box for the Latin-1
    // file, none for the valid one.
    QCOMPARE(m_answerer->seen.size(), utf8 ? 0 : 1);
    if (!utf8)
        QVERIFY2(m_answerer->seen.first().contains(QStringLiteral("not valid UTF-8")),
                 qPrintable(m_answerer->seen.first()));
    // Forgets the notice noted so far, since the same file will bring it up again when it is
    // opened below.
    m_answerer->seen.clear();
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    QCOMPARE(m_folder->read("pelm.cfg"), file);
    QCOMPARE(QFileInfo(path).lastModified(), written);
    QVERIFY(!control<StyledButton>(Form1, "Config1")->isDown());

    // The second opening needs its own answer, because the file is still not valid UTF-8 and the
    // notice appears again.
    m_answerer->queue(1);
    control<StyledButton>(Form1, "Config1")->click();
    QTRY_VERIFY(Form3->isVisible());
    QString text = Form3->Memo1->toPlainText();
    text.replace(QStringLiteral("SMTPPort=25"), QStringLiteral("SMTPPort=26"));
    // Replaces the whole text in the editor, so the unchanged lines can be told from the edited
    // one by their content alone.
    Form3->Memo1->setPlainText(text);
    Form3->Close1->click();
    QVERIFY(Form3->isHidden());
    // The expected bytes come from the original file with one digit changed. The passphrase must
    // still hold FC DF, although the editor showed replacement characters in their place.
    QCOMPARE(m_folder->read("pelm.cfg"), QByteArray(file).replace("SMTPPort=25", "SMTPPort=26"));
}

// Unlike the tests without windows, these need a full QApplication and a platform on which windows
// can be shown and activated.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
