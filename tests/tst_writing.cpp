// Writing in the message area: the quote button over a selection, and dropped files.

#include "app/tform1.h"
#include "app/windows.h"
#include "dialogs/findreplace.h"
#include "support/controls.h"
#include "support/formstate.h"
#include "support/testsupport.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace {

// The anchor goes to `from` and the caret to `to`, so a `from` greater than `to` makes a backward
// selection with the caret at its start. Positions count characters in the whole document, and
// each line break counts as one.
void select(QPlainTextEdit* memo, int from, int to) {
    QTextCursor cursor(memo->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

// The raw text is used because toPlainText() would also turn U+2028 into a line feed and no-break
// spaces into plain ones. Here only the paragraph separators change, so a test can still tell a
// Shift+Enter line from a real new line.
QString memoText() {
    return control<QPlainTextEdit>(Form1, "Memo1")
        ->document()
        ->toRawText()
        .replace(QChar::ParagraphSeparator, u'\n');
}

// Drops the items on the message area at the start of the given line, as a file manager
// would (a move of the whole drag: enter, move, drop).
void dropOn(QPlainTextEdit* memo, QMimeData* data, int line) {
    // Lines count from 0, and a cursor made from a block stands at that block's start.
    QTextCursor at(memo->document()->findBlockByNumber(line));
    // cursorRect() answers in viewport coordinates, which is why the events below go to the
    // viewport and not to the memo. One pixel to the right, the point still lies nearest to the
    // line's first position.
    const QPoint point = memo->cursorRect(at).center() + QPoint(1, 0);
    QWidget* viewport = memo->viewport();
    // sendEvent() delivers at once, and the events only point to the data, so the caller keeps
    // ownership and must not delete it before this helper returns.
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Since init() and cleanup() run around each row as well, no text, undo
// history or file carries over from one row to the next.
class TestWriting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quoteSelection_data();
    void quoteSelection();
    void quoteSelectionOnceAndUndo();
    void droppedFile_data();
    void droppedFile();
    void droppedTextStillInserted();
    void findNext_data();
    void findNext();
    void findKeysAndReplaceAllOneUndo();
    void outgoingCopyShownNotSent_data();
    void outgoingCopyShownNotSent();
    void typedTextTurnsOnlyTheSeparatorsToLineBreaks();

private:
    // Held by pointers so that init() can build them anew for each row and cleanup() can choose
    // the moment each one goes.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

// The folder comes first, so that it is there for as long as the windows are. Form1 may be used
// only after createWindows().
void TestWriting::init() {
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
    Form1->show();
    m_answerer = std::make_unique<ModalAnswerer>();
}

// Takes things down in the reverse order of init(): the answerer, then the windows, and the folder
// last.
void TestWriting::cleanup() {
    m_answerer.reset();
    destroyWindows();
    m_folder.reset();
}

// In the shared text, "two" starts at 4, "> three" at 8 and "four" at 16. A plain line gains "> ",
// while a line already quoted gains just ">", giving ">> three".
void TestWriting::quoteSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("quoted");
    const QString text = QStringLiteral("one\ntwo\n> three\nfour\n");
    // Positions 5 to 10 run from the "w" of "two" to the "t" of "three": both lines are touched
    // only in part, yet both are quoted from their starts.
    QTest::newRow("the lines touched, whole") << text << 5 << 10 << "one\n> two\n>> three\nfour\n";
    QTest::newRow("within one line") << text << 1 << 2 << "> one\ntwo\n> three\nfour\n";
    // Position 8 is the start of "> three". No character of that line is selected, so it must stay
    // as it is.
    QTest::newRow("ending at a line's start leaves that line")
        << text << 4 << 8 << "one\n> two\n> three\nfour\n";
    QTest::newRow("selected backwards") << text << 10 << 5 << "one\n> two\n>> three\nfour\n";
    QTest::newRow("to the very end")
        << QStringLiteral("a\nb") << 2 << 3 << QStringLiteral("a\n> b");
    // The separator U+2028 sits at position 1 inside the first block, and 2 to 3 selects "b". The
    // prefix must go after the separator, not at the start of the block.
    QTest::newRow("a shift-enter line is a line of its own")
        << QStringLiteral("a\u2028b\nc") << 2 << 3 << QStringLiteral("a\u2028> b\nc");
    // The empty line gets a bare ">", without a trailing space.
    QTest::newRow("an empty line in the selection")
        << QStringLiteral("a\n\nb") << 0 << 4 << QStringLiteral("> a\n>\n> b");
}

void TestWriting::quoteSelection() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, quoted);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    TForm1State::CaretLine(*Form1) = 3; // a caret line elsewhere: the selection decides
    select(control<QPlainTextEdit>(Form1, "Memo1"), from, to);
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    QCOMPARE(memoText(), quoted);
    // Quoting leaves no stored caret line behind: the 3 set above has become -1.
    QCOMPARE(TForm1State::CaretLine(*Form1), -1);
    // The quoted lines stay selected.
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().hasSelection());
    // selectedText() marks line breaks with U+2029, so these are converted before comparing. An
    // empty string is contained in every text, so this check means something only because
    // hasSelection() was checked first.
    QVERIFY(quoted.contains(control<QPlainTextEdit>(Form1, "Memo1")
                                ->textCursor()
                                .selectedText()
                                .replace(QChar::ParagraphSeparator, u'\n')));
}

void TestWriting::quoteSelectionOnceAndUndo() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("a\nb\nc");
    TForm1State::CaretLine(*Form1) = 0;
    select(memo, 2, 3);
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    QTest::mouseClick(control<StyledButton>(Form1, "AddQuotePrefix1"), Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\n> b\nc"));
    memo->undo();
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb\nc"));
}

void TestWriting::droppedFile_data() {
    QTest::addColumn<QByteArray>("bytes"); // the dropped file's content
    QTest::addColumn<QString>("kind");     // "file", "folder", "fifo", "web"
    QTest::addColumn<QString>("inserted"); // the message area after the drop
    QTest::addColumn<QString>("box");      // empty: no box
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "\x9fe" would be read as one number. The CRLF pairs arrive as single line
    // breaks, and the last one keeps "body" on its own line.
    QTest::newRow("a UTF-8 text file brings its text")
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e\r\nzweite Zeile\r\n")
        << "file" << QString::fromUtf8("To: a\nGrüße\nzweite Zeile\nbody") << "";
    // The three leading bytes vanish, and as the file has no final line break its text joins the
    // line it was dropped on: "plainbody".
    QTest::newRow("plain ASCII, byte-order mark dropped")
        << QByteArray("\xef\xbb\xbfplain") << "file"
        << "To: a\nplainbody"
        << "";
    // In UTF-8 the byte E9 opens a three-byte sequence, and the line feed after it cannot continue
    // one.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9\n") << "file"
                               << "To: a\nbody"
                               << "box:\"dropped.txt\" was not inserted: it is not text in UTF-8.";
    // The length 3 is given explicitly, since QByteArray would otherwise stop at the NUL and hold
    // only "a".
    QTest::newRow("binary with NUL bytes")
        << QByteArray("a\0b", 3) << "file"
        << "To: a\nbody"
        << "box:\"dropped.txt\" was not inserted: it is not text in UTF-8.";
    // In lines, as a text is: one line of a megabyte takes the text area long to lay out.
    const QByteArray megabyte = QByteArray(63, 'a').append('\n').repeated(16 * 1024);
    // 64 bytes a line times 16384 lines is 1048576 bytes, and the extra "a" makes this file one
    // byte too large.
    QTest::newRow("larger than 1 MB")
        << megabyte + 'a' << "file"
        << "To: a\nbody"
        << "box:\"dropped.txt\" was not inserted: it is larger than 1 MB.";
    // The limit is inclusive: 1048576 bytes are still inserted.
    QTest::newRow("exactly 1 MB") << megabyte << "file"
                                  << "To: a\n" + QString::fromLatin1(megabyte) + "body"
                                  << "";
    QTest::newRow("a folder") << QByteArray() << "folder"
                              << "To: a\nbody"
                              << "box:\"dropped.txt\" was not inserted: it is a folder.";
    // Opening a pipe for reading normally blocks until something writes to it, so the kind of file
    // has to be checked before any read, or the program would hang here.
    QTest::newRow("a pipe is never read")
        << QByteArray() << "fifo"
        << "To: a\nbody"
        << "box:\"dropped.txt\" was not inserted: it is not a file.";
    QTest::newRow("a web link") << QByteArray() << "web"
                                << "To: a\nbody"
                                << "box:Only text files of this computer can be dropped here: the "
                                   "link was not inserted.";
}

void TestWriting::droppedFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, inserted);
    QFETCH(QString, box);
    const QString path = m_folder->file("dropped.txt");
    if (kind == "file")
        m_folder->write("dropped.txt", bytes);
    else if (kind == "folder")
        m_folder->makeFolder("dropped.txt");
    else if (kind == "fifo") {
#ifdef Q_OS_WIN
        QSKIP("a named pipe on Windows lives outside the file system: no dropped path names one");
#else
        // The single quotes keep a path with spaces together as one argument for the shell.
        QCOMPARE(::system(qPrintable("mkfifo '" + path + "'")), 0);
#endif
    }
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("To: a\nbody");
    auto* data = new QMimeData;
    data->setUrls({kind == "web" ? QUrl("https://example.org/page") : QUrl::fromLocalFile(path)});
    // What a file manager or browser also offers: the path or address as text.
    data->setText(data->urls().first().toString());
    // The answer is queued before the drop, because a modal box holds up its caller until it is
    // answered.
    if (!box.isEmpty())
        m_answerer->queue(1);
    dropOn(control<QPlainTextEdit>(Form1, "Memo1"), data, 1);
    // The expected box may open after the drop event has returned, so this check keeps the event
    // loop running and tries again.
    if (!box.isEmpty())
        QTRY_COMPARE(m_answerer->seen, QStringList{box});
    else
        QCOMPARE(m_answerer->seen, QStringList{});
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), inserted);
    QVERIFY(!control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().contains("file:"));
    delete data;
    // Leaves out the megabyte row and the refused drops, which inserted nothing that could be
    // undone.
    if (bytes.size() < 100 && box.isEmpty()) {
        // One undoable step.
        control<QPlainTextEdit>(Form1, "Memo1")->undo();
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
                 QStringLiteral("To: a\nbody"));
    }
}

// With text but no URLs, the words go in at the drop point, before "body", and no box appears. In
// droppedFile() the same kind of text comes along with a URL and must be ignored.
void TestWriting::droppedTextStillInserted() {
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText("To: a\nbody");
    auto* data = new QMimeData;
    data->setText("dragged words ");
    dropOn(control<QPlainTextEdit>(Form1, "Memo1"), data, 1);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("To: a\ndragged words body"));
    delete data;
    QCOMPARE(m_answerer->seen, QStringList{});
}

void TestWriting::findNext_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QList<int>>("starts"); // where three searches in a row select
    const QList<int> none{-1, -1, -1};
    // "Bob met bob in Bobbyville; bob." : Bob 0, bob 8, Bobby 15, bob 27
    QTest::newRow("any case, round the end")
        << "bob" << false << false << false << QList<int>{0, 8, 15};
    // With case matched only 8 and 27 qualify, so the third search passes the end and comes back
    // to 8.
    QTest::newRow("match case") << "bob" << true << false << false << QList<int>{8, 27, 8};
    QTest::newRow("whole words") << "bob" << false << true << false << QList<int>{0, 8, 27};
    // Going backward from the end finds 27, then 8, then passes the start and finds 27 again;
    // "Bob" at 0 fails on its capital.
    QTest::newRow("backward from the end")
        << "bob" << true << true << true << QList<int>{27, 8, 27};
    QTest::newRow("not found") << "carol" << false << false << false << none;
}

void TestWriting::findNext() {
    QFETCH(QString, wanted);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(bool, backward);
    QFETCH(QList<int>, starts);
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("Bob met bob in Bobbyville; bob.");
    QTextCursor start(memo->document());
    // A new cursor stands at position 0, which suits the forward rows; the backward rows have to
    // begin at the end.
    if (backward)
        start.movePosition(QTextCursor::End);
    memo->setTextCursor(start);
    // Shortcuts reach only an active window, so Ctrl+F would be lost if it were sent earlier.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
    auto* dialog = Form1->findChild<FindReplaceDialog*>(QStringLiteral("FindReplaceDialog"));
    QVERIFY(dialog);
    dialog->findText->setText(wanted);
    dialog->matchCase->setChecked(matchCase);
    dialog->wholeWords->setChecked(wholeWords);
    for (const int at : starts) {
        // A start of -1 in the row means the search must return false and report that in the
        // status line.
        QCOMPARE(dialog->findNext(backward), at >= 0);
        if (at < 0) {
            QCOMPARE(dialog->status->text(), "\"" + wanted + "\" was not found.");
            continue;
        }
        QCOMPARE(memo->textCursor().selectionStart(), at);
        // Lower case on the left only, because a match may be "Bob" while each wanted word is
        // already in lower case.
        QCOMPARE(memo->textCursor().selectedText().toLower(), wanted);
    }
    QCOMPARE(memo->toPlainText(), QStringLiteral("Bob met bob in Bobbyville; bob."));
}

// Through the keys: Ctrl+F with a chosen word looks for it, F3 goes on, Ctrl+H replaces;
// "Replace all" is one undoable step.
void TestWriting::findKeysAndReplaceAllOneUndo() {
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    const QString text = QStringLiteral("To: a\nSubject: s\n\nAnn met Ann.\nAnn left.");
    memo->setPlainText(text);
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    memo->setFocus();
    // The three headers and the empty line take up positions 0 to 17, so the three "Ann" start at
    // 18, 26 and 31.
    select(memo, 18, 21); // "Ann"
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
    auto* dialog = Form1->findChild<FindReplaceDialog*>(QStringLiteral("FindReplaceDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->findText->text(), QStringLiteral("Ann"));
    QVERIFY(!dialog->replaceText->isVisible());
    // F3 is pressed once in the dialog and once in the message area, and both must carry on from
    // the current match: 18 to 26, then 26 to 31.
    QTest::keyClick(dialog, Qt::Key_F3);
    QCOMPARE(memo->textCursor().selectionStart(), 26);
    QTest::keyClick(memo, Qt::Key_F3);
    QCOMPARE(memo->textCursor().selectionStart(), 31);
    QTest::keyClick(memo, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(dialog->replaceText->isVisible());
    dialog->replaceText->setText("Someone");
    // The selection stands on the last "Ann" by now, so a count of 3 shows that the matches before
    // it are replaced too.
    QCOMPARE(dialog->replaceAll(), 3);
    QCOMPARE(dialog->status->text(), QStringLiteral("Replaced 3."));
    QCOMPARE(memo->toPlainText(),
             QStringLiteral("To: a\nSubject: s\n\nSomeone met Someone.\nSomeone left."));
    memo->undo();
    QCOMPARE(memo->toPlainText(), text);
    // One replacement, then the next match is selected.
    dialog->matchCase->setChecked(true);
    // Selects the first "Ann" again, so that replaceOne() has a match to replace and does not
    // depend on where undo left the caret.
    select(memo, 18, 21);
    QVERIFY(dialog->replaceOne());
    QCOMPARE(memo->toPlainText(),
             QStringLiteral("To: a\nSubject: s\n\nSomeone met Ann.\nAnn left."));
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("Ann"));
}

void TestWriting::outgoingCopyShownNotSent_data() {
    QTest::addColumn<bool>("margin");
    QTest::addColumn<QString>("copy");
    const QString body =
        QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    QTest::newRow("margin off: the chain line dropped")
        << false << "To: a@example.com\nSubject: s\n\n" + body;
    // With the margin at 40, "one" to "eight" and the space after it make exactly 40 characters.
    // The space stays at the end of the first line and "nine" starts the next.
    QTest::newRow("margin on: wrapped at the margin")
        << true
        << "To: a@example.com\nSubject: s\n\none two three four five six seven eight \nnine ten "
           "eleven twelve";
}

// The view shows what Send then writes, byte for byte, and writes, sends and archives
// nothing itself.
void TestWriting::outgoingCopyShownNotSent() {
    QFETCH(bool, margin);
    QFETCH(QString, copy);
    m_folder->installFakeRemailer();
    m_folder->write("System/Warnings.txt", "# nothing flagged\r\n");
    m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(margin);
    // The width is set in both rows, so the check box alone decides whether the text is wrapped.
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(40);
    const QString message =
        QStringLiteral("To: a@example.com\nChain: *,*;copies=1;\nSubject: "
                       "s\n\none two three four five six seven eight nine ten eleven "
                       "twelve");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    control<QAction>(Form1, "ShowOutgoingCopy1")->trigger();
    auto* view = Form1->findChild<QWidget*>("OutgoingCopyView");
    QVERIFY(view && view->isVisible());
    auto* text = view->findChild<QPlainTextEdit*>("OutgoingCopyText");
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), copy);
    // The Chain line is missing from the copy but must still be in the message area: the view
    // works on its own text.
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
    // These three must be checked before Send is clicked, since the click below does write the
    // record.
    QVERIFY(!m_folder->exists("sendmessage.txt"));
    QVERIFY(!m_folder->exists("System/SentMessages.txt"));
    QVERIFY(!m_folder->exists("fake-record"));
    view->close();

    control<StyledButton>(Form1, "Send1")->click();
    // What was sent equals the copy shown, with CRLF line ends and one more at the very end.
    QCOMPARE(QString::fromUtf8(m_folder->read("fake-record/sendmessage.txt")),
             QString(copy).replace("\n", "\r\n") + "\r\n");
}

// Enter and Shift+Enter (U+2029, U+2028) become line breaks wherever they stand in a long
// text, and their neighbours (U+2027, U+202A), other characters and no-break spaces stay.
void TestWriting::typedTextTurnsOnlyTheSeparatorsToLineBreaks() {
    // U+3028 has the same low byte as U+2028, so it catches a comparison that looks at only half
    // of the character.
    const char16_t units[] = {u'a', 0x2028, 0x2029, 0x2027, 0x202A, 0x00A0, 0x3028, u'\n'};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    quint32 seed = 3;
    for (int round = 0; round < 2000; ++round) {
        QString raw;
        // Lengths run from 0 to 36 and start over, which covers the empty text and puts separators
        // at many different offsets.
        for (int i = 0; i < round % 37; ++i) {
            // Unsigned arithmetic wraps by definition, and the upper bits are taken because the
            // low bits of such a generator repeat quickly. The first step gives 3310558080;
            // shifted by 16 that is 50515, and modulo 8 it is 3, which picks U+2027.
            seed = seed * 1103515245u + 12345u;
            raw += QChar(units[(seed >> 16) % 8]);
        }
        // Two plain replacements serve as the reference that typedText() has to match.
        QString expected = raw;
        expected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        QCOMPARE(typedText(raw), expected);
    }
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestWriting)
#include "tst_writing.moc"
