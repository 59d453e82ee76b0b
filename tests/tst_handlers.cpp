// The main window's small handlers: caret read-out, word wrap, "Clear", quoting, the
// attribution items, and the help window.

#include "app/memolinecol.h"
#include "app/tform1.h"
#include "app/windows.h"
#include "core/commandline.h"
#include "core/programfolder.h"
#include "dialogs/helpwindow.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/testsupport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#include <memory>

namespace {

// Sixty words of five characters less the trimmed last blank: 299 characters.
const QString kLongLine = QStringLiteral("word ").repeated(60).trimmed(); // wraps 3 times

// Clicks into the message area where the character at position begins.
void clickAt(QPlainTextEdit* memo, int position) {
    // A cursor of its own serves to measure the place; the caret of the memo does not move until
    // the click.
    QTextCursor cursor(memo->document());
    cursor.setPosition(position);
    const QRect at = memo->cursorRect(cursor);
    // One pixel right of the character's left edge, so that the hit lands on this character and
    // not on the one before it.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(at.left() + 1, at.center().y()));
    // Checks that the click landed where it was meant to. A failure here leaves just this helper;
    // the calling test runs on, already marked as failed.
    QCOMPARE(memo->textCursor().position(), position);
}

// Where the display line of the block starts.
int displayLineStart(QPlainTextEdit* memo, int block, int line) {
    // The block must already be laid out with more than the given number of lines, since lineAt()
    // reads the finished layout. textStart() counts from the start of the block, hence the added
    // block position.
    const QTextBlock b = memo->document()->findBlockByNumber(block);
    return b.position() + b.layout()->lineAt(line).textStart();
}

// The caret's display line counted the slow way: every block up to the caret laid out.
int trueDisplayLine(QPlainTextEdit* memo) {
    // Serves as the reference that GetMemoLineCol() is compared with, so it must not share that
    // function's way of counting.
    const QTextCursor caret = memo->textCursor();
    QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        // Called for its side effect: asking for the rectangle lays the block out and so sets its
        // line count. Without it, blocks that were never painted would count with a stale number
        // of lines.
        layout->blockBoundingRect(b);
        if (b == caret.block())
            break;
    }
    const QTextBlock block = caret.block();
    // firstLineNumber() adds up the line counts of the blocks above, which are right only after
    // the loop. The line within the caret's own block is added to it.
    return block.firstLineNumber() +
           block.layout()->lineForTextPosition(caret.positionInBlock()).lineNumber();
}

// The plain connect() calls of the source text whose receiving part names a handler (a window
// window's member, a handler by its design name, or the boundary written out by hand): each of them
// bypasses connectGuarded, which is the one way to connect a handler.
QStringList handlerConnectionsBypassingTheBoundary(const QString& source) {
    // The look-behind passes over "disconnect(", and the bracket right after the name passes over
    // "connectGuarded("; "QObject::connect(" is still found.
    static const QRegularExpression start(QStringLiteral(R"((?<![\w])connect\s*\()"));
    // Three signs of a handler: the boundary called by name, the address of a member of a form or
    // message box class, and a call whose name ends in Click, Change or MouseDown. Case counts, so
    // the signal "clicked" is no match.
    static const QRegularExpression handler(QStringLiteral(
        R"(runGuarded|&T(Form\d+|\w*MsgBxDlg\d+)::\w+|\b\w+(Click|Change|MouseDown)\s*\()"));
    QStringList found;
    auto it = start.globalMatch(source);
    while (it.hasNext()) {
        const auto match = it.next();
        // The arguments up to the closing parenthesis; the third comma at depth one starts
        // the receiving part (receiver, then slot or functor).
        int depth = 1;
        // Counts commas between the arguments of the connect() call itself; those inside nested
        // brackets stand at a greater depth and are left out.
        int commas = 0;
        // Set just behind the second such comma, after sender and signal. It stays -1 when the
        // call has fewer arguments.
        qsizetype receiving = -1;
        // The match includes the opening bracket, so the scan starts behind it at depth one. When
        // the loop ends at the closing bracket, end is one past it.
        qsizetype end = match.capturedEnd();
        for (; end < source.size() && depth > 0; ++end) {
            const QChar c = source.at(end);
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
            else if (c == u',' && depth == 1 && ++commas == 2)
                receiving = end + 1;
        }
        // Without a receiving part there is no handler to look for.
        if (receiving < 0)
            continue;
        // Sender and signal are left out of the search: a form's own signal, such as
        // &TForm3::fileSaved, would otherwise pass for a handler.
        const QString rest = source.mid(receiving, end - receiving);
        if (handler.match(rest).hasMatch())
            found << source.mid(match.capturedStart(), end - match.capturedStart()).simplified();
    }
    // Each entry is the whole call with its white space collapsed, so that a call spread over
    // several lines reads as one in the failure message.
    return found;
}

} // namespace

// Each test drives the real main window with mouse and keys and reads the result from its
// controls, found by name, or from the caret fields reached through TForm1State. A fresh folder,
// fresh windows and a fresh answerer surround every test, so no text, tick or caret line carries
// over to the next.
class TestHandlers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnReadOut();
    void columnReadOutWrapped();
    void displayLinesFollowEdits();
    void keyReleaseAndFocus();
    void longPasteIsCheapAndShowsBusy();
    void clear_data();
    void clear();
    void wordWrapButton();
    void quote_data();
    void quote();
    void quoteWrappedStartsAtTextLine();
    void quoteOnceAndUndo();
    void attributionItems_data();
    void attributionItems();
    void helpWindow();
    void helpText();
    void helpTextOnlyReads();
    void helpWindowNotKeptAboveTheMainWindow();
    void readOutFollowsEveryCaretMove_data();
    void readOutFollowsEveryCaretMove();
    void bypassingConnectionsAreFound_data();
    void bypassingConnectionsAreFound();
    void everyHandlerConnectionIsGuarded();

private:
    // Made before the windows and dropped after them, so that the folder exists for as long as
    // they do.
    std::unique_ptr<ProgramFolder> m_folder;
    // Answers the modal boxes that a test queues an answer for and records what they showed.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestHandlers::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
    m_answerer = std::make_unique<ModalAnswerer>();
    Form1->show();
    // Clicks, focus and line layout need a window that is really on the screen, so no test starts
    // before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestHandlers::cleanup() {
    // Checked after every test, so a box that nobody expected fails even a test that never looks
    // at the answerer.
    QCOMPARE(m_answerer->unexpected, 0);
    m_answerer.reset();
    destroyWindows();
    m_folder.reset();
}

// The panel counts columns from 1, while CaretLine and CaretCol count from 0: a click at position
// 5 shows "6" and stores 5.
void TestHandlers::columnReadOut() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    // Set explicitly, since the window starts with word wrap on.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText("abcdefghij\nsecond line\n" + kLongLine);
    clickAt(memo, 0);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("1"));
    QCOMPARE(TForm1State::CaretLine(*Form1), 0);
    clickAt(memo, 5);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("6"));
    QCOMPARE(TForm1State::CaretCol(*Form1), 5);
    // "abcdefghij" and its line break take 11 characters, so position 11 is the first one of the
    // second line.
    clickAt(memo, 11);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("1"));
    QCOMPARE(TForm1State::CaretLine(*Form1), 1);
    // Without word wrap a long line is one display line.
    clickAt(memo, 23 + 120);
    // Position 143 is 11 + 12 characters for the first two lines and 120 into the third. With
    // wrapping, the line number would be higher and the column smaller.
    QCOMPARE(TForm1State::CaretLine(*Form1), 2);
    QCOMPARE(TForm1State::CaretCol(*Form1), 120);
}

void TestHandlers::columnReadOutWrapped() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setPlainText("top\n" + kLongLine + "\nend");
    clickAt(memo, 4);
    QCOMPARE(TForm1State::CaretLine(*Form1), 1);
    // The second display line of the long block: the caret stays in the same text line, yet the
    // line number goes up and the column starts again at zero.
    const int second = displayLineStart(memo, 1, 1);
    clickAt(memo, second);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("1"));
    QCOMPARE(TForm1State::CaretLine(*Form1), 2);
    clickAt(memo, second + 3);
    QCOMPARE(TForm1State::CaretCol(*Form1), 3);
    // The line below the wrapped one counts every display line above it.
    clickAt(memo, memo->document()->lastBlock().position());
    // One line for "top" plus those of the wrapped block gives the zero-based number of the line
    // below them: 4 if the block takes three.
    QCOMPARE(TForm1State::CaretLine(*Form1),
             1 + memo->document()->findBlockByNumber(1).lineCount());
    // Guards the test itself: if the long line did not wrap, the checks above would prove little.
    QVERIFY(memo->document()->findBlockByNumber(1).lineCount() >= 3);
}

// Compares the counted display line with trueDisplayLine() while blocks far from the visible part
// change their height.
void TestHandlers::displayLinesFollowEdits() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QStringList lines;
    // Blocks 0, 3, 6 and so on up to 399 are long ones, so the caret's own block wraps too; its
    // first display line is the one asked for.
    for (int i = 0; i < 400; ++i)
        lines.append(i % 3 ? QStringLiteral("short %1").arg(i) : kLongLine);
    memo->setPlainText(lines.join(u'\n'));
    QTextCursor cursor(memo->document()->findBlockByNumber(399));
    memo->setTextCursor(cursor);
    const int before = GetMemoLineCol(memo).line;
    // Lines per long block at the current width. The width depends on fonts and screen, so the
    // expected numbers are built from this value and not written out.
    const int wrapped = memo->document()->findBlockByNumber(0).lineCount();
    QVERIFY(wrapped >= 3);
    QCOMPARE(before, 133 * wrapped + 266); // blocks 0..398: 133 long and 266 short ones
    QCOMPARE(before, trueDisplayLine(memo));
    // An edit far above the caret, in a block nobody painted, makes it wrap.
    QTextCursor edit(memo->document()->findBlockByNumber(200));
    // Goes in through a separate cursor, so the caret stays in block 399. Block 200 was a short
    // one (200 % 3 is 2) and grows from one display line to at least as many as a long block has,
    // which is where the wrapped - 1 below comes from.
    edit.insertText(kLongLine + ' ');
    const int edited = GetMemoLineCol(memo).line;
    QVERIFY(edited >= before + wrapped - 1);
    QCOMPARE(edited, trueDisplayLine(memo));
    // Word wrap off: every block is one line; on again: wrapped lines count again.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With one line per block, the display line equals the block number.
    QCOMPARE(GetMemoLineCol(memo).line, 399);
    QCOMPARE(memoLineStartOfDisplayLine(memo, 399),
             memo->document()->findBlockByNumber(399).position());
    QCOMPARE(memoLineStartOfDisplayLine(memo, 400), -1);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The same number as before the switch: no line counts from the unwrapped state may be left
    // over.
    QCOMPARE(GetMemoLineCol(memo).line, edited);
    QCOMPARE(memoLineStartOfDisplayLine(memo, wrapped),
             memo->document()->findBlockByNumber(1).position());
    // The last display line of block 0 leads back to position 0: the result is the start of the
    // text line, not of the display line.
    QCOMPARE(memoLineStartOfDisplayLine(memo, wrapped - 1), 0);
}

void TestHandlers::keyReleaseAndFocus() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    // The message area has the focus from the start; leaving it hides the read-out.
    Form1->activateWindow();
    control<QFrame>(Form1, "Panel1")->setFocus();
    // Focus changes arrive through the event loop, so the state is waited for and not read at
    // once.
    QTRY_VERIFY(!memo->hasFocus());
    QVERIFY(control<BannerPanel>(Form1, "ColPanel1")->isHidden());
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QVERIFY(control<BannerPanel>(Form1, "ColPanel1")->isVisible());
    QTest::keyClicks(memo, "abc");
    // Three typed characters put the caret at column 3, shown as 4.
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("4"));
    QTest::keyClick(memo, Qt::Key_Home);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("1"));
    control<QFrame>(Form1, "Panel1")->setFocus();
    QTRY_VERIFY(!memo->hasFocus());
    QVERIFY(control<BannerPanel>(Form1, "ColPanel1")->isHidden());
}

void TestHandlers::longPasteIsCheapAndShowsBusy() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setPlainText("first\n");
    // The caret must stand behind "first" and its line break, so that the paste lands below them.
    memo->moveCursor(QTextCursor::End);
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(i % 3 ? QStringLiteral("line %1").arg(i) : kLongLine);
    QApplication::clipboard()->setText(lines.join(u'\n') + "\nlast x");
    // Starts as the arrow, so a wait cursor seen later can come only from the watcher.
    Qt::CursorShape pointer = Qt::ArrowCursor;
    // The document reports the change while the text is going in, which is the one moment when the
    // busy pointer can be observed from here.
    const QMetaObject::Connection watch =
        connect(memo->document(), &QTextDocument::contentsChange, this, [&pointer] {
            if (const QCursor* shown = QGuiApplication::overrideCursor())
                pointer = shown->shape();
        });
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // The watcher writes to a local variable by reference, so it must be gone before this function
    // ends; the edits below would also call it again.
    disconnect(watch);
    QCOMPARE(pointer, Qt::WaitCursor); // while the text went in
    // The pointer is back to normal once the paste is done.
    QVERIFY(!QGuiApplication::overrideCursor());

    // The read-out shows the caret's column without laying out the text above it.
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("7"));
    // A block that was laid out has at least one line. Zero shows that the middle of the text was
    // left alone, which is what keeps a long paste quick.
    QCOMPARE(memo->document()->findBlockByNumber(1500).layout()->lineCount(), 0);
    // The quote starts at the caret's line, wherever edits made since have moved it.
    QTextCursor(memo->document()).insertText("added on top\n");
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    QVERIFY(memo->toPlainText().endsWith("\nline 2999\n> last x"));
    // Quoting leaves -1, which stands for no line.
    QCOMPARE(TForm1State::CaretLine(*Form1), -1);
    // Near the top the display line is counted again.
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Right);
    QCOMPARE(TForm1State::CaretLine(*Form1), 0);
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("2"));
}

void TestHandlers::clear_data() {
    // The code the box returns: 1 clears the window, the other two leave it alone.
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << 1;
    QTest::newRow("Cancel") << 2;
    QTest::newRow("X") << 5;
}

void TestHandlers::clear() {
    QFETCH(int, answer);
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("To: x\n\nmessage");
    // Values planted after the text is set and matching no real caret, so that a change made by
    // the button shows.
    control<BannerPanel>(Form1, "ColPanel1")->setText("7");
    TForm1State::CaretLine(*Form1) = 2;
    TForm1State::CaretCol(*Form1) = 6;
    m_answerer->queue(answer);
    QTest::mouseClick(control<StyledButton>(Form1, "Clear1"), Qt::LeftButton);
    QCOMPARE(m_answerer->seen, QStringList{"box:Clear window?"});
    QCOMPARE(memo->toPlainText(), answer == 1 ? QString() : QStringLiteral("To: x\n\nmessage"));
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(),
             answer == 1 ? QStringLiteral("1") : QStringLiteral("7"));
    // Holds for every answer: clearing resets the panel but leaves the stored line and column as
    // they were.
    QCOMPARE(TForm1State::CaretLine(*Form1), 2);
    QCOMPARE(TForm1State::CaretCol(*Form1), 6);
    if (answer == 1) {
        // Clearing must go through the undo history. Replacing the text with setPlainText() would
        // drop that history and the message with it.
        memo->undo();
        QCOMPARE(memo->toPlainText(), QStringLiteral("To: x\n\nmessage"));
    }
}

void TestHandlers::wordWrapButton() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("one\ntwo");
    // The button starts pressed, which stands for word wrap on.
    QVERIFY(control<StyledButton>(Form1, "Margin1")->isDownState());
    QTest::mouseClick(control<StyledButton>(Form1, "Margin1"), Qt::LeftButton);
    QVERIFY(!control<StyledButton>(Form1, "Margin1")->isDownState());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Position 7 is the end of "one\ntwo": switching the wrap also moves the caret there.
    QCOMPARE(memo->textCursor().position(), 7);
    // Moved away first, so that the same position after the second click shows that switching on
    // moves the caret as well.
    memo->moveCursor(QTextCursor::Start);
    QTest::mouseClick(control<StyledButton>(Form1, "Margin1"), Qt::LeftButton);
    QVERIFY(control<StyledButton>(Form1, "Margin1")->isDownState());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->textCursor().position(), 7);
}

void TestHandlers::quote_data() {
    QTest::addColumn<QString>("text"); // U+2028 is a line broken with Shift+Enter
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("quoted");
    const QString text = QStringLiteral("a\n\n> b\nc");
    QTest::newRow("from the start (as after program start)") << text << 0 << "> a\n>\n>> b\n> c";
    QTest::newRow("lines above untouched") << text << 2 << "a\n\n>> b\n> c";
    QTest::newRow("last line only") << text << 3 << "a\n\n> b\n> c";
    // The last line is number 3, so 4 lies beyond the text, which then stays as it is.
    QTest::newRow("beyond the last line: nothing") << text << 4 << text;
    QTest::newRow("no line") << text << -1 << text;
    const QString shifted = QStringLiteral("first\u2028second\nthird");
    QTest::newRow("shift-enter line quoted on its own")
        << shifted << 0 << "> first\n> second\n> third";
    // The break above the starting line remains a U+2028; in the row before, where both of its
    // sides are quoted, it becomes a normal line break.
    QTest::newRow("from a shift-enter line: the line above it untouched")
        << shifted << 1 << "first\u2028> second\n> third";
    QTest::newRow("empty line after a final line break not quoted")
        << QStringLiteral("a\nb\n") << 0 << "> a\n> b\n";
    QTest::newRow("caret on that empty line: nothing") << QStringLiteral("a\nb\n") << 2 << "a\nb\n";
    QTest::newRow("shift-enter at the end: its empty line not quoted")
        << QStringLiteral("a\u2028") << 0 << "> a\n";
}

void TestHandlers::quote() {
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(QString, quoted);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    // Planted after the text is set, so that the row's value is the one the button finds.
    TForm1State::CaretLine(*Form1) = caretLine;
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    // toPlainText() would turn both kinds of break into a newline. The raw text keeps U+2028
    // apart, so just the paragraph separator is replaced here.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")
                 ->document()
                 ->toRawText()
                 .replace(QChar::ParagraphSeparator, u'\n'),
             quoted);
    // Holds for the rows that quote nothing, too.
    QCOMPARE(TForm1State::CaretLine(*Form1), -1);
}

void TestHandlers::quoteWrappedStartsAtTextLine() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setPlainText("above\n" + kLongLine + "\nbelow");
    clickAt(memo, displayLineStart(memo, 1, 2));
    QCOMPARE(TForm1State::CaretLine(*Form1), 3);
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    // The prefix goes to the start of the whole text line, not to the display line where the caret
    // stood.
    QCOMPARE(memo->toPlainText(), "above\n> " + kLongLine + "\n> below");
}

void TestHandlers::quoteOnceAndUndo() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText(QString::fromUtf8("Grüße\n日本 😀"));
    clickAt(memo, 0);
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    // The first click left -1 as the caret line, so the second finds nothing to quote and no ">>"
    // appears.
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), QString::fromUtf8("> Grüße\n> 日本 😀"));
    // One step takes back the prefixes of both lines, so the quote must remain a single edit in
    // the undo history.
    memo->undo();
    QCOMPARE(memo->toPlainText(), QString::fromUtf8("Grüße\n日本 😀"));
}

void TestHandlers::attributionItems_data() {
    QTest::addColumn<QStringList>("clicks"); // "article" or "date", in the visible pair
    QTest::addColumn<bool>("article");
    QTest::addColumn<bool>("date");
    QTest::newRow("tick") << QStringList{"article"} << true << false;
    QTest::newRow("the other unticks the first") << QStringList{"article", "date"} << false << true;
    QTest::newRow("ticked item clicked: both unticked")
        << QStringList{"article", "article"} << false << false;
    // Date is ticked, then unticked, then article is ticked. Unticking the date must not tick its
    // partner.
    QTest::newRow("partner untouched when unticking")
        << QStringList{"date", "date", "article"} << true << false;
}

void TestHandlers::attributionItems() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, article);
    QFETCH(bool, date);
    // Every click goes to both pairs of items, so the two must end up in the same state.
    for (const QString& click : clicks) {
        (click == "article" ? control<QAction>(Form1, "AddInArticleMenuItem2")
                            : control<QAction>(Form1, "AddOnDateMenuItem2"))
            ->trigger();
        (click == "article" ? control<QAction>(Form1, "AddInArticleMenuItem1")
                            : control<QAction>(Form1, "AddOnDateMenuItem1"))
            ->trigger();
    }
    QCOMPARE(control<QAction>(Form1, "AddInArticleMenuItem2")->isChecked(), article);
    QCOMPARE(control<QAction>(Form1, "AddOnDateMenuItem2")->isChecked(), date);
    // The hidden pair behaves the same and independently.
    QCOMPARE(control<QAction>(Form1, "AddInArticleMenuItem1")->isChecked(), article);
    QCOMPARE(control<QAction>(Form1, "AddOnDateMenuItem1")->isChecked(), date);
    // One more click on the first pair alone; the second must not follow it.
    control<QAction>(Form1, "AddInArticleMenuItem1")->trigger();
    QCOMPARE(control<QAction>(Form1, "AddInArticleMenuItem2")->isChecked(), article);
}

void TestHandlers::helpWindow() {
    QVERIFY(Form5->isHidden());
    QTest::mouseClick(control<StyledButton>(Form1, "Help1"), Qt::LeftButton);
    QTRY_VERIFY(Form5->isVisible());
    // Not modal, so the main window stays usable while the help is open.
    QVERIFY(!Form5->isModal());
    QCOMPARE(Form5->windowTitle(), QStringLiteral("Help"));
    // Its design size, or as much of it as the screen holds.
    const QRect screen = Form5->screen()->availableGeometry();
    // A little more than the design size is asked for, to leave room for the window frame; on a
    // smaller screen the size is not checked.
    if (screen.width() >= 980 && screen.height() >= 700)
        QCOMPARE(Form5->size(), QSize(959, 648));
    QVERIFY(screen.contains(Form5->frameGeometry()));
    // The tabs show Image3, Image2 and Memo3 in this order, one at a time; the checks below go
    // through each tab and look at the other two as well.
    QCOMPARE(Form5->TabControl1->count(), 3);
    QCOMPARE(Form5->TabControl1->tabText(1), QStringLiteral("Graphic"));
    QCOMPARE(Form5->TabControl1->currentIndex(), 0);
    QVERIFY(Form5->Image3->isVisible());
    QVERIFY(Form5->Image2->isHidden() && control<QPlainTextEdit>(Form5, "Memo3")->isHidden());

    // The pictures are made from the main window: its face colour is in them.
    for (const QLabel* image : {Form5->Image3, Form5->Image2}) {
        const QImage picture = image->pixmap().toImage();
        // Whole: at the design size as drawn, in a smaller window scaled down.
        if (image->size() == QSize(960, 591))
            QCOMPARE(picture.size(), QSize(960, 591));
        // Not larger than its label in either direction, and by the next check as large in at
        // least one: scaled to fit without distortion.
        QVERIFY(picture.width() <= image->width() && picture.height() <= image->height());
        QVERIFY(picture.width() == image->width() || picture.height() == image->height());
        int windowColour = 0;
        // Every third pixel both ways: 320 by 197 samples at full size. More than 300 of them must
        // have the exact face colour, which an empty or wrongly coloured picture would not reach.
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3)
                windowColour += picture.pixel(x, y) == QColor(0xE7, 0xDF, 0xAD).rgb();
        QVERIFY2(windowColour > 300, qPrintable(QString::number(windowColour)));
    }

    Form5->TabControl1->setCurrentIndex(1);
    QVERIFY(Form5->Image2->isVisible());
    QVERIFY(Form5->Image3->isHidden() && control<QPlainTextEdit>(Form5, "Memo3")->isHidden());
    Form5->TabControl1->setCurrentIndex(2);
    QVERIFY(control<QPlainTextEdit>(Form5, "Memo3")->isVisible());
    QVERIFY(Form5->Image3->isHidden() && Form5->Image2->isHidden());

    // Closing just hides the window: opened again below, it still shows the third tab.
    QTest::mouseClick(Form5->Close1, Qt::LeftButton);
    QVERIFY(Form5->isHidden());
    QTest::mouseClick(control<StyledButton>(Form1, "Help1"), Qt::LeftButton);
    QTRY_VERIFY(Form5->isVisible());
    QCOMPARE(Form5->TabControl1->currentIndex(), 2);
    QVERIFY(control<QPlainTextEdit>(Form5, "Memo3")->isVisible());
    QTest::mouseClick(control<StyledButton>(Form1, "Help1"),
                      Qt::LeftButton); // a second click only brings it forward
    QVERIFY(Form5->isVisible());
}

void TestHandlers::helpText() {
    const QString text = control<QPlainTextEdit>(Form5, "Memo3")->toPlainText();
    QVERIFY(text.startsWith("PELMclient is a client that is used to send email or news group "
                            "messages with the PELM remailer system."));
    // In the order in which the text treats them; a topic moved within the help text has to move
    // here too.
    const QStringList topics = {"Program folder:",
                                "Sent button",
                                "Clear button",
                                "News and Mail buttons",
                                "Use TOR check box",
                                "AdvOR = 9050; TBB = 9150",
                                "outfile check box",
                                "Send dummy msgs upon Send menu item",
                                "Margin:",
                                "R button",
                                "W button",
                                "Save post button",
                                "Wrap window button",
                                "Relay dropdown box",
                                "Send button:",
                                "Close button",
                                "cfg button",
                                "Re: Format menu item",
                                "Special message considerations"};
    qsizetype at = 0;
    for (const QString& topic : topics) {
        const qsizetype found = text.indexOf(topic, at);
        // Each search starts at the previous hit and must end beyond it. A missing topic gives -1
        // and fails by the same check.
        QVERIFY2(found > at, qPrintable(topic));
        at = found;
    }
    QVERIFY(text.endsWith("Mime-Version: 1.0\nContent-Type: text/plain; charset=utf-8; "
                          "format=flowed\nContent-Transfer-Encoding: 8bit\n"));
    QVERIFY(text.contains("Linux") && text.contains("Windows"));
    // Where this copy works, and where an installed copy does.
    QVERIFY(text.contains(
        QStringLiteral("This copy uses %1.").arg(QDir::toNativeSeparators(core::programFolder()))));
    QVERIFY(text.contains(QDir::toNativeSeparators(core::userFolder())));
}

// The help text can be read, selected and copied, never changed; Tab goes on from it.
void TestHandlers::helpTextOnlyReads() {
    control<StyledButton>(Form1, "Help1")->click();
    // Keys and focus reach the text only once its window is active.
    QTRY_VERIFY(Form5->isActiveWindow());
    Form5->TabControl1->setCurrentIndex(2);
    QPlainTextEdit* const help = control<QPlainTextEdit>(Form5, "Memo3");
    const QString text = help->toPlainText();
    help->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(help->hasFocus());
    QTest::keyClicks(help, "typed");
    // With everything selected, Delete and paste would destroy the text if it could be edited, so
    // these keys make the check a hard one.
    QTest::keyClick(help, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(help->textCursor().hasSelection());
    QTest::keyClick(help, Qt::Key_Delete);
    QTest::keyClick(help, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(help->toPlainText(), text);
    // In a field that takes input, Tab could be typed into the text; here it must move the focus
    // on, yet stay within the help window.
    QTest::keyClick(help, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != help);
    QCOMPARE(QApplication::focusWidget()->window(), Form5.get());
    QCOMPARE(help->toPlainText(), text);
}

// The help window is larger than the main window: it is a window of its own, not one the
// window manager keeps above the main window. Its tabs are 25 pixels high.
void TestHandlers::helpWindowNotKeptAboveTheMainWindow() {
    control<StyledButton>(Form1, "Help1")->click();
    QTRY_VERIFY(Form5->isVisible());
    QCOMPARE(Form5->windowType(), Qt::Window);
    // The native window exists only after the first showing, and the next line reaches through it.
    QVERIFY(Form5->windowHandle());
    // A window manager keeps a transient window above its parent, so there must be none.
    QCOMPARE(Form5->windowHandle()->transientParent(), nullptr);
    QVERIFY(!(Form5->windowFlags() & Qt::WindowStaysOnTopHint));
    for (int tab = 0; tab < Form5->TabControl1->count(); ++tab)
        QCOMPARE(Form5->TabControl1->tabRect(tab).height(), 25);
    Form5->hide();
    control<StyledButton>(Form1, "Help1")->click(); // shown again, still its own window
    QTRY_VERIFY(Form5->isVisible());
    QCOMPARE(Form5->windowHandle()->transientParent(), nullptr);
}

void TestHandlers::readOutFollowsEveryCaretMove_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    // "To: " is the first header without a value; behind its four characters the caret is at
    // column 4, shown as 5.
    QTest::newRow("Mail template: end of the first empty header") << "mail"
                                                                  << "5";
    QTest::newRow("word wrap button: end of the text") << "wrap"
                                                       << "9";
    QTest::newRow("Clear") << "clear"
                           << "1";
    // Undoing the typed "abc" puts the caret back at position 2, where the typing began.
    QTest::newRow("undo") << "undo"
                          << "3";
}

// Not only clicks and keys: every move of the caret, the program's own included, shows.
void TestHandlers::readOutFollowsEveryCaretMove() {
    QFETCH(QString, action);
    QFETCH(QString, shown);
    // Has to be in place before the Mail button is clicked below; "From: x" has a value, so the
    // caret must pass over it.
    m_folder->write("System/MailHeaders.txt", "From: x\r\nTo: \r\nSubject: \r\n\r\n");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("first\nlast one");
    clickAt(control<QPlainTextEdit>(Form1, "Memo1"), 2);
    // A known starting value, different from what the mail, wrap and clear rows expect.
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QStringLiteral("3"));
    if (action == QLatin1String("mail")) {
        control<StyledButton>(Form1, "MailBasicHerders1")->click();
    } else if (action == QLatin1String("wrap")) {
        control<StyledButton>(Form1, "Margin1")->click();
    } else if (action == QLatin1String("clear")) {
        m_answerer->queue(1);
        control<StyledButton>(Form1, "Clear1")->click();
    } else {
        QTest::keyClicks(control<QPlainTextEdit>(Form1, "Memo1"),
                         "abc"); // "fiabcrst": the caret after "c"
        // Moves the read-out to 1 first, so that the expected "3" can come only from the undo.
        clickAt(control<QPlainTextEdit>(Form1, "Memo1"), 0);
        control<QPlainTextEdit>(Form1, "Memo1")->undo();
    }
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), shown);
}

// Checks the search itself with small samples, so that an empty result over the real sources means
// something.
void TestHandlers::bypassingConnectionsAreFound_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("bypasses");
    QTest::newRow("member slot")
        << "connect(Send1, &QPushButton::clicked, this, &TForm1::SendButtonClick);" << true;
    QTest::newRow("handler in a lambda")
        << "QObject::connect(a, &QAction::triggered, w, [w] { w->Config1Click(); });" << true;
    QTest::newRow("boundary by hand") << "connect(b, &QPushButton::clicked, this, [this] { "
                                         "runGuarded(this, [this] { go(); }); });"
                                      << true;
    QTest::newRow("guarded")
        << "connectGuarded(Send1, &QPushButton::clicked, this, &TForm1::SendButtonClick);" << false;
    // The form's class name stands in the signal, ahead of the second comma, and so must not
    // count.
    QTest::newRow("signal of a window class")
        << "connect(editor, &TForm3::fileSaved, this, [this] { setFocus(); });" << false;
    QTest::newRow("wiring") << "connect(&m_tick, &QTimer::timeout, this, [this] { update(); });"
                            << false;
}

void TestHandlers::bypassingConnectionsAreFound() {
    QFETCH(QString, source);
    QFETCH(bool, bypasses);
    // Each sample holds a single connection, so the count is one or zero.
    QCOMPARE(handlerConnectionsBypassingTheBoundary(source).size(), bypasses ? 1 : 0);
}

void TestHandlers::everyHandlerConnectionIsGuarded() {
    QStringList found;
    // PELM_SOURCE_DIR has to be a string literal given by the build, as it is joined with "/src"
    // at compile time.
    QDirIterator it(QStringLiteral(PELM_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        if (file.fileName().endsWith(QStringLiteral("/dialogs/errorreport.h")))
            continue; // the boundary itself
        for (const QString& call :
             handlerConnectionsBypassingTheBoundary(QString::fromUtf8(file.readAll())))
            found << file.fileName() + QStringLiteral(": ") + call;
    }
    // A wrong source path would yield no files and a test that passes without having looked at
    // anything.
    QVERIFY(files > 50);
    // Collected over the whole tree before failing, so that one run names every such call with its
    // file.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The tests need a full QApplication for their widgets, which this macro sets up.
QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
