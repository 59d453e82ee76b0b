// Header templates: the group file's rules, the first empty header, and the "Mail", "News"
// and "Templetes" controls on a real window.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/templates.h"
#include "core/textfile.h"
#include "dialogs/editorwindow.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// Two lines carry a bracketed name, hence the list count of 2 in the window tests; the comment
// line has no bracket and is not listed. "[Test]" ends at its blank line, "[Mail]" with the file,
// so both ways of ending a group are covered.
const QByteArray kGroups = "# Example groups\r\n"
                           "[Test]\r\n"
                           "Newsgroups: alt.test\r\n"
                           "Subject: \r\n"
                           "\r\n"
                           "[Mail]\r\n"
                           "To: \r\n"
                           "Subject: hello\r\n";

// Both numbers count from 0, like the block and column numbers they are filled from.
struct Caret {
    int line;
    int column;
};

// The line is a text block, not a row on the screen: neither word wrap nor a Shift+Enter break
// starts a new one.
Caret caretOf(const QPlainTextEdit* memo) {
    const QTextCursor cursor = memo->textCursor();
    return {cursor.blockNumber(), cursor.positionInBlock()};
}

} // namespace

// The tests up to shippedTemplatesAreUsable call the core functions directly; those after it click
// through Form1 and look at the text, the caret and the boxes that came up. QTest runs init() and
// cleanup() around each data row, so a row may rewrite or remove a template file without touching
// the next one.
class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void groupNames_data();
    void groupNames();
    void groupSelection_data();
    void groupSelection();
    void emptyHeader_data();
    void emptyHeader();
    void shippedTemplatesAreUsable();

    void mailAndNewsButtons_data();
    void mailAndNewsButtons();
    void emptyHeaderOnShiftEnterLine();
    void savedGroupFileFillsTheListAtOnce();
    void templateReplacementIsOneUndoStep();
    void missingTemplateKeepsTheMessage();
    void bannerOpensListUnderItAndPickInsertsGroup();
    void groupSelectionRules_data();
    void groupSelectionRules();
    void missingGroupFileReportedAndRetried();

private:
    void pickGroup(const QString& name);
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

// The template files are written before the windows are created, and the answerer is there before
// a test can raise a box. Waiting for the window to be exposed matters to the tests that send
// clicks and keys or check the focus.
void TestTemplates::init() {
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write("System/MailHeaders.txt",
                    "From: me\r\nTo: \r\nChain: *,*;\r\nSubject: \r\n\r\n");
    m_folder->write("System/NewsHeaders.txt",
                    "Newsgroups: alt.x\r\nSubject: \r\nChain: *;\r\nTo: m2n@x\r\n\r\n");
    m_folder->write("System/GroupHeaders.txt", kGroups);
    createWindows();
    m_answerer = std::make_unique<ModalAnswerer>();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

// Taken down in the reverse order of init(): the folder goes last, so its files are still there
// while the windows close.
void TestTemplates::cleanup() {
    m_answerer.reset();
    destroyWindows();
    m_folder.reset();
}

void TestTemplates::groupNames_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("name lines only, unaltered")
        << QStringList{"[A]", "To: x", "", "  [ B ]  ", "Subject: y"}
        << QStringList{"[A]", "  [ B ]  "};
    // A bracket anywhere in the line is enough to be listed, even where the line can't be picked
    // as a group: groupSelection has "#[A]" give -1.
    QTest::newRow("a comment with a bracket is listed")
        << QStringList{"# see [A]", "# plain comment"} << QStringList{"# see [A]"};
    QTest::newRow("a bracketed value in a body is listed")
        << QStringList{"[A]", "Subject: [ann] news"} << QStringList{"[A]", "Subject: [ann] news"};
    QTest::newRow("empty file") << QStringList{} << QStringList{};
}

void TestTemplates::groupNames() {
    QFETCH(QStringList, file);
    QFETCH(QStringList, names);
    QCOMPARE(core::headerGroupNames(file), names);
}

void TestTemplates::groupSelection_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("body");
    const QStringList two = {"[A]", "To: a ", "Subject: ", "", "[B]", "To: b"};
    QTest::newRow("body up to the blank line, unaltered")
        << two << "[A]" << 1 << QStringList{"To: a ", "Subject: "};
    QTest::newRow("last group ends with the file") << two << "[B]" << 5 << QStringList{"To: b"};
    QTest::newRow("both sides trimmed")
        << QStringList{"\t[A] ", "x"} << "  [A]  " << 1 << QStringList{"x"};
    QTest::newRow("letter case as written") << two << "[a]" << -1 << QStringList{};
    QTest::newRow("first of two equal names wins")
        << QStringList{"[A]", "one", "", "[A]", "two"} << "[A]" << 1 << QStringList{"one"};
    QTest::newRow("a comment is never the group")
        << QStringList{"#[A]", "no", "", "[A]", "yes"} << "#[A]" << -1 << QStringList{};
    QTest::newRow("comment skipped, later line matches")
        << QStringList{"# [A]", "no", "[A]", "yes"} << "[A]" << 3 << QStringList{"yes"};
    // A bracket with only blanks around it ends the body, whereas a whole name line such as "[B]"
    // in the row on groups running together is taken in as body text.
    QTest::newRow("a lone bracket ends the body")
        << QStringList{"[A]", "x", " [ ", "y"} << "[A]" << 1 << QStringList{"x"};
    QTest::newRow("a blank-only line ends the body")
        << QStringList{"[A]", "x", " \t", "y"} << "[A]" << 1 << QStringList{"x"};
    QTest::newRow("groups without a blank line run together")
        << QStringList{"[A]", "x", "[B]", "y", "", "z"} << "[A]" << 1
        << QStringList{"x", "[B]", "y"};
    QTest::newRow("a hash line inside a body is kept")
        << QStringList{"[A]", "# note", "x"} << "[A]" << 1 << QStringList{"# note", "x"};
    QTest::newRow("name line followed by a blank line")
        << QStringList{"[A]", "", "x"} << "[A]" << 1 << QStringList{};
    // The start may equal the number of lines, here 2 of 2; groupBody must then give an empty list
    // and not read past the end.
    QTest::newRow("name line last in the file")
        << QStringList{"x", "[A]"} << "[A]" << 2 << QStringList{};
}

void TestTemplates::groupSelection() {
    QFETCH(QStringList, file);
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(QStringList, body);
    QCOMPARE(core::groupBodyStart(file, name), qsizetype(start));
    // -1 is no position in the file, so groupBody is asked only when a group was found.
    if (start >= 0)
        QCOMPARE(core::groupBody(file, start), body);
}

void TestTemplates::emptyHeader_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("target");
    // Position decides, not the order of names: "To: " at 2 comes before "From: " at 4, while
    // "From: me" at 0 has a value and "Chain" is not among the names looked for.
    QTest::newRow("topmost wins whatever its name")
        << QStringList{"From: me", "Chain: *", "To: ", "X: y", "From: "} << 2;
    QTest::newRow("each of the five names") << QStringList{"Newsgroups: "} << 0;
    QTest::newRow("subject") << QStringList{"a", "Subject: "} << 1;
    // A match needs the whole line to be the name, a colon and exactly one blank. This row and the
    // next three each differ from that in one point.
    QTest::newRow("no trailing space") << QStringList{"To:", "Subject:"} << -1;
    QTest::newRow("two spaces") << QStringList{"To:  "} << -1;
    QTest::newRow("leading space") << QStringList{" To: "} << -1;
    QTest::newRow("lower case") << QStringList{"to: ", "subject: "} << -1;
    QTest::newRow("has a value") << QStringList{"To: a@b"} << -1;
    QTest::newRow("other headers are no targets") << QStringList{"Cc: ", "References: "} << -1;
    QTest::newRow("empty text") << QStringList{} << -1;
}

void TestTemplates::emptyHeader() {
    QFETCH(QStringList, lines);
    QFETCH(int, target);
    QCOMPARE(core::firstEmptyHeaderLine(lines), qsizetype(target));
}

void TestTemplates::shippedTemplatesAreUsable() {
    const QString system = QStringLiteral(PELM_SOURCE_DIR "/data/System/");
    const QStringList mail = core::readDataFileLines(system + "MailHeaders.txt");
    const QStringList news = core::readDataFileLines(system + "NewsHeaders.txt");
    // value() gives an empty string for the index -1, so a template without an empty header fails
    // the comparison instead of reading outside the list.
    QCOMPARE(mail.value(core::firstEmptyHeaderLine(mail)), QStringLiteral("To: "));
    QCOMPARE(news.value(core::firstEmptyHeaderLine(news)), QStringLiteral("Newsgroups: "));
    // Each ends with one empty line, which leaves the body its place below the headers.
    for (const char* name : {"MailHeaders.txt", "NewsHeaders.txt"}) {
        const QString text = core::readDataFileText(system + name);
        QVERIFY2(text.endsWith("\n\n") && !text.endsWith("\n\n\n"), name);
    }
    const QStringList groups = core::readDataFileLines(system + "GroupHeaders.txt");
    const QStringList names = core::headerGroupNames(groups);
    QVERIFY(names.size() >= 3);
    // The two templates join the loop as whole texts beside the group names. A leading bracket
    // tells them apart: a name is looked up in the group file, a text is split back into its
    // lines.
    for (const QString& name : names + QStringList{mail.join(u'\n'), news.join(u'\n')}) {
        const QStringList body = name.startsWith(u'[')
                                     ? core::groupBody(groups, core::groupBodyStart(groups, name))
                                     : name.split(u'\n');
        // "Chain" must have a value already, but "To" and "Subject" only need the blank after the
        // colon, since they may be left for the user to fill in.
        QVERIFY2(body.filter(QRegularExpression("^Chain: \\S+")).size() == 1, qPrintable(name));
        QVERIFY2(body.filter(QRegularExpression("^(To|Subject): ")).size() == 2, qPrintable(name));
    }
}

// The file's text as it is: a last empty line stays between the headers and the place where
// Ctrl+End puts the caret.
void TestTemplates::mailAndNewsButtons_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QByteArray>("file"); // empty: as init() wrote it
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("mail ending with an empty line")
        << true << QByteArray() << "From: me\nTo: \nChain: *,*;\nSubject: \n\n"
        << 1;
    QTest::newRow("news ending with an empty line")
        << false << QByteArray() << "Newsgroups: alt.x\nSubject: \nChain: *;\nTo: m2n@x\n\n"
        << 1;
    QTest::newRow("ending with a line break only")
        << true << QByteArray("To: \r\nSubject: s\r\n") << "To: \nSubject: s\n"
        << 0;
    // A lone CR counts as a line break, and the empty header is found even as the last line with
    // no break after it.
    QTest::newRow("ending without a line break")
        << false << QByteArray("Subject: s\rTo: ") << "Subject: s\nTo: " << 1;
}

void TestTemplates::mailAndNewsButtons() {
    QFETCH(bool, mail);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, line);
    // Written after the windows were created, so these rows pass only if the button reads the file
    // at the click.
    if (!file.isEmpty())
        m_folder->write(mail ? "System/MailHeaders.txt" : "System/NewsHeaders.txt", file);
    // Wrap and margin start out off, so the checks at the end would notice a button that turned
    // either of them on. Picking a group behaves differently: it turns both off.
    control<QPlainTextEdit>(Form1, "Memo1")->setLineWrapMode(QPlainTextEdit::NoWrap);
    control<StyledButton>(Form1, "Margin1")->setDownState(false);
    QTest::mouseClick(mail ? control<StyledButton>(Form1, "MailBasicHerders1")
                           : control<StyledButton>(Form1, "NewsBasicHerders1"),
                      Qt::LeftButton);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), text);
    const Caret caret = caretOf(control<QPlainTextEdit>(Form1, "Memo1"));
    QCOMPARE(caret.line, line);
    // A block's length includes its separator, so the last column is one less: "To: " has length 5
    // and the caret must be at column 4.
    QCOMPARE(caret.column,
             control<QPlainTextEdit>(Form1, "Memo1")->document()->findBlockByNumber(line).length() -
                 1);
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->hasFocus());
    // The word wrap is left alone.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!control<StyledButton>(Form1, "Margin1")->isDownState());
}

// A line broken with Shift+Enter is a line of its own: its empty header is found, and the
// caret goes to its end.
void TestTemplates::emptyHeaderOnShiftEnterLine() {
    // U+2028 breaks the line inside a block, so the first three headers share block 0 and a block
    // number could not tell them apart. The absolute position can: 8 characters of "From: me", 1
    // separator and 4 of "To: " make 13.
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText(QStringLiteral("From: me\u2028To: \u2028Chain: *\nSubject: \n"));
    TForm1Steps::GoToEmptyHeader(*Form1);
    QCOMPARE(memo->textCursor().position(), int(QStringLiteral("From: me\u2028To: ").size()));
    QVERIFY(memo->hasFocus());
}

// A group file saved in the editor lists its groups at once, not after a restart.
void TestTemplates::savedGroupFileFillsTheListAtOnce() {
    // The list's first opening fills it.
    QTest::mouseClick(control<BannerPanel>(Form1, "HeaderGroupsPanel1"), Qt::LeftButton);
    QTRY_VERIFY(control<QComboBox>(Form1, "HeaderGroups1")->view()->isVisible());
    // Escape closes the list without a pick; the count of 2 is the state before the group file is
    // edited.
    QTest::keyClick(control<QComboBox>(Form1, "HeaderGroups1")->view(), Qt::Key_Escape);
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->count(), 2);
    QTest::mousePress(control<BannerPanel>(Form1, "HeaderGroupsPanel1"), Qt::RightButton);
    QTest::mouseRelease(control<BannerPanel>(Form1, "HeaderGroupsPanel1"), Qt::RightButton);
    control<QAction>(Form1, "MenuItem1")->trigger();
    QTRY_VERIFY(Form3->isVisible());
    // The leading line break puts a blank line after the last group. Without it "[New group]"
    // would run on as part of the "[Mail]" body.
    Form3->Memo1->appendPlainText(QStringLiteral("\n[New group]\nTo: \n"));
    QTest::mouseClick(Form3->Close1, Qt::LeftButton);
    QVERIFY(!Form3->isVisible());
    // Counted without opening the list again, so closing the editor must have refilled it.
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->count(), 3);
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->itemText(2),
             QStringLiteral("[New group]"));
    // A pick takes its text from the file, not from the list, so getting the new body also shows
    // that the editor saved it.
    pickGroup("[New group]");
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("To: \n\n"));
    // Neither the save nor the pick may bring up a box.
    QCOMPARE(m_answerer->seen, QStringList{});
}

// The message is typed, which gives it undo steps of its own. One Ctrl+Z must take back the whole
// template and stop there, so the typed text comes back complete both after the button and after
// the group.
void TestTemplates::templateReplacementIsOneUndoStep() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setFocus();
    QTest::keyClicks(memo, "my long message");
    QTest::mouseClick(control<StyledButton>(Form1, "MailBasicHerders1"), Qt::LeftButton);
    QVERIFY(memo->toPlainText().startsWith("From: me"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), QStringLiteral("my long message"));
    // A group replaces the text in one step, too.
    pickGroup("[Mail]");
    QCOMPARE(memo->toPlainText(), QStringLiteral("To: \nSubject: hello\n\n"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), QStringLiteral("my long message"));
}

void TestTemplates::missingTemplateKeepsTheMessage() {
    // The file disappears while the window is open, so the failure comes at the click. It must be
    // found before the text is replaced, or "keep me" would be lost.
    QFile::remove(m_folder->file("System/NewsHeaders.txt"));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("keep me");
    QTest::mouseClick(control<StyledButton>(Form1, "NewsBasicHerders1"), Qt::LeftButton);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("keep me"));
    QCOMPARE(m_answerer->seen.size(), 1);
    // The answerer notes the kind of box in front of its text, so this tells an error from a plain
    // message.
    QVERIFY(m_answerer->seen.first().startsWith("error:"));
    QVERIFY(m_answerer->seen.first().contains("NewsHeaders.txt"));
}

// Picks a group by mouse and keyboard as a user would: a click on the banner opens the list, the
// row is made current in the popup and Return accepts it. It expects the list to be closed at the
// start and leaves it closed.
void TestTemplates::pickGroup(const QString& name) {
    QTest::mouseClick(control<BannerPanel>(Form1, "HeaderGroupsPanel1"), Qt::LeftButton);
    QAbstractItemView* view = control<QComboBox>(Form1, "HeaderGroups1")->view();
    QTRY_VERIFY(view->isVisible());
    // findText matches the whole item and its letter case, so a name must be passed with the
    // blanks it has in the file, as in " [A] ".
    const int row = control<QComboBox>(Form1, "HeaderGroups1")->findText(name);
    QVERIFY(row >= 0);
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

void TestTemplates::bannerOpensListUnderItAndPickInsertsGroup() {
    // Nothing is loaded when the window comes up; the first opening reads the group file, which
    // lets a test replace the file before that.
    QVERIFY(!TForm1State::headerGroupsLoaded(*Form1));
    // The arrow picture on the banner opens the list like the banner itself.
    QTest::mouseClick(control<QLabel>(Form1, "Image3"), Qt::LeftButton);
    QAbstractItemView* view = control<QComboBox>(Form1, "HeaderGroups1")->view();
    QTRY_VERIFY(view->isVisible());
    QVERIFY(TForm1State::headerGroupsLoaded(*Form1));
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->count(), 2);
    QCOMPARE(control<QComboBox>(Form1, "HeaderGroups1")->itemText(0), QStringLiteral("[Test]"));
    // Both sides are in screen coordinates, because the popup is a window of its own: its top left
    // corner must meet the banner's bottom left one.
    const QPoint bannerBottom =
        control<BannerPanel>(Form1, "HeaderGroupsPanel1")
            ->mapToGlobal(QPoint(0, control<BannerPanel>(Form1, "HeaderGroupsPanel1")->height()));
    QCOMPARE(view->window()->geometry().topLeft(), bannerBottom);
    // The popup is put away without a pick, as pickGroup starts with a click that has to open it.
    view->window()->hide();

    // Both switches are turned on first, so that the checks after the pick show the group turning
    // them off.
    control<QPlainTextEdit>(Form1, "Memo1")->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    control<StyledButton>(Form1, "Margin1")->setDownState(true);
    pickGroup("[Test]");
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Newsgroups: alt.test\nSubject: \n\n"));
    const Caret caret = caretOf(control<QPlainTextEdit>(Form1, "Memo1"));
    QCOMPARE(caret.line, 1);
    // The end of "Subject: ", 9 characters long.
    QCOMPARE(caret.column, 9);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!control<StyledButton>(Form1, "Margin1")->isDownState());
    QVERIFY(TForm1State::Memo2(*Form1).isEmpty());
    // The same group picked again is inserted again.
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("changed");
    // QComboBox emits currentIndexChanged only when the index changes; an insert hung on that
    // signal alone could leave "changed" standing after a second pick of the same row.
    pickGroup("[Test]");
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Newsgroups: alt.test\nSubject: \n\n"));
}

void TestTemplates::groupSelectionRules_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text"); // null: the message stays as it was
    QTest::addColumn<int>("caretLine");
    // The blank line right after the name ends the body at once, and the "To: " below it is
    // outside the group. The text "\n" counts as two lines, 0 and 1, and with no header to go to
    // the caret stays on the last.
    QTest::newRow("empty group leaves one empty line, caret not moved")
        << QByteArray("[A]\r\n\r\nTo: \r\n") << "[A]"
        << "\n"
        << 1;
    QTest::newRow("comment item only turns word wrap off")
        << QByteArray("# [A]\r\nTo: \r\n") << "# [A]" << QString() << 0;
    QTest::newRow("spaces around the item's name")
        << QByteArray(" [A] \r\nX: 1\r\nTo: \r\n\r\n[A]\r\nY: 2\r\n") << " [A] "
        << "X: 1\nTo: \n\n"
        << 1;
}

void TestTemplates::groupSelectionRules() {
    QFETCH(QByteArray, file);
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    m_folder->write("System/GroupHeaders.txt", file);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("before");
    pickGroup(item); // its first opening fills the list from the file
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             text.isNull() ? QStringLiteral("before") : text);
    QCOMPARE(caretOf(control<QPlainTextEdit>(Form1, "Memo1")).line, caretLine);
    // Checked for each row, so even a comment item that inserts nothing has to leave wrap and
    // margin off.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!control<StyledButton>(Form1, "Margin1")->isDownState());
}

// Covers a missing file at both moments it is read. On the first opening the list must stay
// unloaded and closed, so that the next click tries again; on a later pick the names are still
// listed but the body can't be read.
void TestTemplates::missingGroupFileReportedAndRetried() {
    QFile::remove(m_folder->file("System/GroupHeaders.txt"));
    QTest::mouseClick(control<BannerPanel>(Form1, "HeaderGroupsPanel1"), Qt::LeftButton);
    QTRY_COMPARE(m_answerer->seen.size(), 1);
    QVERIFY(m_answerer->seen.first().contains("GroupHeaders.txt"));
    QVERIFY(!TForm1State::headerGroupsLoaded(*Form1));
    QVERIFY(!control<QComboBox>(Form1, "HeaderGroups1")->view()->isVisible());

    m_folder->write("System/GroupHeaders.txt", kGroups);
    // The same window works as soon as the file is back, with no restart.
    pickGroup("[Mail]");
    QVERIFY(TForm1State::headerGroupsLoaded(*Form1));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("To: \nSubject: hello\n\n"));
    // A file removed after the list was filled: the pick reports it and keeps the message.
    QFile::remove(m_folder->file("System/GroupHeaders.txt"));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("kept");
    pickGroup("[Mail]");
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), QStringLiteral("kept"));
    // One box from the failed opening and one from the failed pick; the good pick in between adds
    // none.
    QCOMPARE(m_answerer->seen.size(), 2);
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
