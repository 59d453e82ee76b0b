// Spell checking: the words checked, the dictionary and the personal list, the underlines in
// the message area and the menu's suggestions.

#include "app/tform1.h"
#include "app/windows.h"
#include "core/spelling.h"
#include "support/controls.h"
#include "support/testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace {

// Tests that need a real dictionary ask this first and skip themselves on false, since en_US comes
// from the machine and not from the test.
bool haveEnglish() {
    return core::spellingLanguages(core::systemDictionaryFolder()).contains("en_US");
}

// The words of the block drawn as misspelt.
QStringList underlined(QPlainTextEdit* memo, int blockNumber) {
    // Block numbers count lines from 0, so in "Subject: s\n\nteh" the body word stands in block 2.
    const QTextBlock block = memo->document()->findBlockByNumber(blockNumber);
    QStringList words;
    // These are the extra formats laid over the layout, which is where a highlighter draws; the
    // document's own character formats hold none of them.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // Ranges with another style are passed over, so other highlighting does not count as a
        // misspelling.
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words.append(block.text().mid(range.start, range.length));
    }
    return words;
}

} // namespace

class TestSpelling : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checkableWords_data();
    void checkableWords();
    void dictionaryAndPersonalWords();
    void bodyUnderlinedOnly();
    void menuSuggestsAndAdds();
    void offWithOneItem();
    void largeTextCheckedWhereSeen();
    void choiceKeptInTheSettings();

private:
    // Holds the personal word list and the settings of one test, so no test sees the words another
    // one added.
    std::unique_ptr<ProgramFolder> m_folder;
};

void TestSpelling::init() {
    // The folder comes before the windows that work in it; cleanup() takes them down in the
    // opposite order, so no window outlives its folder.
    m_folder = std::make_unique<ProgramFolder>();
    createWindows();
}

void TestSpelling::cleanup() {
    destroyWindows();
    m_folder.reset();
}

void TestSpelling::checkableWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain words and punctuation")
        << "Hello, world! It's fine." << QStringList{"Hello", "world", "It's", "fine"};
    // The leading ">" drops the whole line, the correctly spelt "quoted" included.
    QTest::newRow("quoted line") << "> teh quoted" << QStringList{};
    QTest::newRow("links and addresses skipped")
        << "see https://exmple.org/pge or www.exmple.org, mail ann@exmple.org now"
        << QStringList{"see", "or", "mail", "now"};
    // One digit rules out the whole run of characters: "ab12cd" yields neither "ab" nor "cd".
    QTest::newRow("codes with digits skipped") << "ab12cd and x86" << QStringList{"and"};
    // Ranges count QChars, not bytes: "Grüße" is 5 long, though its UTF-8 form takes 7 bytes.
    QTest::newRow("letters beyond ASCII")
        << QString::fromUtf8("Grüße, café")
        << QStringList{QString::fromUtf8("Grüße"), QString::fromUtf8("café")};
    // The apostrophe inside "It's" stays in the first row, while the one after "dogs" is cut off.
    QTest::newRow("apostrophe at the end is not the word's")
        << "dogs' bones" << QStringList{"dogs", "bones"};
}

void TestSpelling::checkableWords() {
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QStringList found;
    // Each range is a start and a length into the line itself. The words are compared in order, so
    // the ranges must come from left to right.
    for (const core::WordRange& word : core::checkableWords(line))
        found.append(line.mid(word.start, word.length));
    QCOMPARE(found, words);
}

void TestSpelling::dictionaryAndPersonalWords() {
    if (!haveEnglish())
        QSKIP("no en_US dictionary installed");
    const QString personal = m_folder->file("PersonalWords.txt");
    core::Speller speller;
    QVERIFY(speller.load(core::systemDictionaryFolder(), "en_US", personal));
    QVERIFY(speller.isCorrect("the"));
    QVERIFY(!speller.isCorrect("teh"));
    QVERIFY(speller.suggestions("teh").contains("the"));
    // Unknown before it is added, so its passing below can come only from the personal list.
    QVERIFY(!speller.isCorrect("Pelmish"));
    speller.addToPersonal("Pelmish");
    QVERIFY(speller.isCorrect("Pelmish"));
    // The word is on disk as soon as it is added, while the speller is still in use.
    QCOMPARE(m_folder->read("PersonalWords.txt"), QByteArray("Pelmish\r\n"));
    core::Speller again;
    QVERIFY(again.load(core::systemDictionaryFolder(), "en_US", personal));
    QVERIFY(again.isCorrect("Pelmish"));
    // After a failed load the speller accepts even "teh", so a missing dictionary does not mark
    // words as wrong.
    core::Speller none;
    QVERIFY(!none.load(core::systemDictionaryFolder(), "xx_NONE", personal));
    QVERIFY(none.isCorrect("teh"));
}

void TestSpelling::bodyUnderlinedOnly() {
    if (!haveEnglish())
        QSKIP("no en_US dictionary installed");
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    // Blocks 0 to 2 are headers, 3 is blank, 4 is body text, 5 a quoted line and 6 a link.
    memo->setPlainText("To: tehh@example.org\nChain: *,*;\nSubject: Teh sbject\n\n"
                       "This is teh text.\n> teh quoted\nsee https://teh.example/x\n");
    // "tehh", "sbject" and the two later "teh" would show up here if headers, quotes or links were
    // checked.
    for (int block : {0, 1, 2, 3, 5, 6})
        QCOMPARE(underlined(memo, block), QStringList{});
    QCOMPARE(underlined(memo, 4), QStringList{"teh"});
    // Typing a word checks its line again.
    QTextCursor cursor(memo->document()->findBlockByNumber(5));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(cursor);
    // Return at the end of block 5 opens a new block 6 and moves the link line down to 7.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "wrold");
    QCOMPARE(underlined(memo, 6), QStringList{"wrold"});
}

void TestSpelling::menuSuggestsAndAdds() {
    if (!haveEnglish())
        QSKIP("no en_US dictionary installed");
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("Subject: s\n\nThis is teh text.");
    QTextCursor cursor(memo->document()->findBlockByNumber(2));
    // "This is " takes 8 characters, so 9 puts the cursor between the "t" and the "e" of "teh".
    cursor.setPosition(cursor.position() + 9);
    memo->setTextCursor(cursor);
    // The signal makes the menu fill itself for the word at the cursor without being shown.
    emit control<QMenu>(Form1, "PopupMenu2")->aboutToShow();
    const QList<QAction*> items = control<QMenu>(Form1, "PopupMenu2")->actions();
    QVERIFY(!items.isEmpty());
    QAction* the = nullptr;
    for (QAction* item : items) {
        if (item->text() == "the")
            the = item;
    }
    QVERIFY(the);
    // Suggestions must stand above the menu's fixed items.
    QVERIFY(items.indexOf(the) < items.indexOf(control<QAction>(Form1, "ReFormatMenu1")));
    QAction* add = control<QMenu>(Form1, "PopupMenu2")->findChild<QAction*>("AddToDictionary1");
    QVERIFY(add);
    the->trigger();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Subject: s\n\nThis is the text."));
    // One undo brings the old word back, so the replacement has to be a single undo step.
    memo->undo();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Subject: s\n\nThis is teh text."));
    emit control<QMenu>(Form1, "PopupMenu2")->aboutToShow();
    // Looked up again, because the menu was filled anew and the earlier pointer may be out of
    // date.
    add = control<QMenu>(Form1, "PopupMenu2")->findChild<QAction*>("AddToDictionary1");
    QVERIFY(add);
    add->trigger();
    QCOMPARE(underlined(memo, 2), QStringList{});
    QCOMPARE(m_folder->read("PersonalWords.txt"), QByteArray("teh\r\n"));
    // A correct word brings no suggestions.
    emit control<QMenu>(Form1, "PopupMenu2")->aboutToShow();
    // "teh" is correct by now through the personal list, so the menu begins with its first fixed
    // item.
    QCOMPARE(control<QMenu>(Form1, "PopupMenu2")->actions().first(),
             control<QAction>(Form1, "ReFormatMenu1"));
}

void TestSpelling::offWithOneItem() {
    if (!haveEnglish())
        QSKIP("no en_US dictionary installed");
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText("Subject: s\n\nteh");
    QCOMPARE(underlined(memo, 2), QStringList{"teh"});
    control<QAction>(Form1, "SpellCheck1")->trigger();
    QVERIFY(!control<QAction>(Form1, "SpellCheck1")->isChecked());
    QCOMPARE(underlined(memo, 2), QStringList{});
    control<QAction>(Form1, "SpellCheck1")->trigger();
    // Switching back on checks the text already there, with no edit needed.
    QCOMPARE(underlined(memo, 2), QStringList{"teh"});
    // An unknown language saved in the settings falls back to an installed one.
    control<QLineEdit>(Form1, "SpellLanguage1")->setText("xx_NONE");
    // A speller without a dictionary would accept "teh", so the underline shows that another
    // language was loaded.
    QCOMPARE(underlined(memo, 2), QStringList{"teh"});
}

// A megabyte set at once is not checked whole: what is in view is, and the rest as it comes
// into view.
void TestSpelling::largeTextCheckedWhereSeen() {
    if (!haveEnglish())
        QSKIP("no en_US dictionary installed");
    // What gets checked depends on what is in view, so the window has to be on screen.
    Form1->show();
    QPlainTextEdit* memo = control<QPlainTextEdit>(Form1, "Memo1");
    // 16 characters times 65536 lines make 1048576 characters.
    const QString lines = QStringLiteral("the teh message\n").repeated(64 * 1024);
    memo->setPlainText("Subject: s\n\n" + lines);
    QTRY_COMPARE(underlined(memo, 2), QStringList{"teh"});
    // The text ends in a line break, so the last block is empty and the one before it is the last
    // full line.
    const int far = memo->document()->blockCount() - 2;
    // Compared at once, without waiting: the far end must still be unchecked when the top is done.
    QCOMPARE(underlined(memo, far), QStringList{});
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    memo->ensureCursorVisible();
    QTRY_COMPARE(underlined(memo, far), QStringList{"teh"});
}

void TestSpelling::choiceKeptInTheSettings() {
    control<QAction>(Form1, "SpellCheck1")->setChecked(false);
    control<QLineEdit>(Form1, "SpellLanguage1")->setText("de_DE");
    QVERIFY(Form1->close());
    // New windows on the same program folder show that the choice outlives the form it was made
    // in.
    destroyWindows();
    createWindows(); // restores the settings
    QVERIFY(!control<QAction>(Form1, "SpellCheck1")->isChecked());
    QCOMPARE(control<QLineEdit>(Form1, "SpellLanguage1")->text(), QStringLiteral("de_DE"));
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
