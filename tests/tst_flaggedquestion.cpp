// The flagged-word question: each entry once, where it stands, and the first match.

#include "core/flaggedquestion.h"
#include "core/flaggedwords.h"

#include <QTest>

// Table test: Qt Test runs question() once for each row that question_data() adds, so a new case
// needs only a new row.
class TestFlaggedQuestion : public QObject {
    Q_OBJECT
private slots:
    void question_data();
    void question();
};

void TestFlaggedQuestion::question_data() {
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("selected"); // the first match as it stands in the text
    // Ends with the empty line that closes the header block, so whatever a row appends to it
    // counts as body.
    const QString headers = QStringLiteral("To: a@b\nChain: *;\nSubject: s\n\n");
    // Matching ignores case. The question spells the entries as the list does and in list order,
    // while the selection takes the spelling of the text, here "bob", which comes before "alice".
    QTest::newRow("body only, entries separated") << "Alice\nBob" << headers + "Dear bob and alice"
                                                  << "[Alice, Bob] in body! Send message?"
                                                  << "bob";
    QTest::newRow("in the subject is in headers") << "secret"
                                                  << "To: a@b\nSubject: SECRET plan\n\nhi"
                                                  << "[secret] in headers! Send message?"
                                                  << "SECRET";
    QTest::newRow("headers and body") << "Alice\nBob"
                                      << "To: alice@x\nSubject: s\n\nBob here"
                                      << "[Alice, Bob] in headers and body! Send message?"
                                      << "alice";
    // A hit in both parts still names the entry once; the two places are joined with "and"
    // instead.
    QTest::newRow("one entry in both places") << "alice"
                                              << "To: alice@x\nSubject: s\n\nalice again"
                                              << "[alice] in headers and body! Send message?"
                                              << "alice";
    QTest::newRow("an entry listed twice is named once") << "Bob\nBob" << headers + "Bob"
                                                         << "[Bob] in body! Send message?"
                                                         << "Bob";
    // A line holding just a space and a tab closes the headers as an empty one does, so "word"
    // counts as body.
    QTest::newRow("the header block ends at a blank-only line") << "word"
                                                                << "Subject: s\n \t\nword"
                                                                << "[word] in body! Send message?"
                                                                << "word";
    QTest::newRow("no empty line: all headers") << "word"
                                                << "Subject: word"
                                                << "[word] in headers! Send message?"
                                                << "word";
    // The entry is five characters long with its blanks, so it matches " bob " in "a bob b x". The
    // comma in the question comes after the kept blank.
    QTest::newRow("blanks around an entry are kept") << " bob \nx" << headers + "a bob b x"
                                                     << "[ bob , x] in body! Send message?"
                                                     << " bob ";
    // The two orders differ on purpose: the question follows the list (zed, ami), the selection
    // the text, where "ami" stands first.
    QTest::newRow("entry order, not text order") << "zed\nami" << headers + "ami zed"
                                                 << "[zed, ami] in body! Send message?"
                                                 << "ami";
}

void TestFlaggedQuestion::question() {
    QFETCH(QString, warnings);
    QFETCH(QString, text);
    QFETCH(QString, question);
    QFETCH(QString, selected);
    // The list is split into entries, reduced to those found in the text, and then located in that
    // same text.
    const QStringList matches =
        core::matchingFlaggedEntries(text, core::flaggedEntries(warnings.split(u'\n')));
    const core::FlaggedPlaces places = core::flaggedPlaces(text, matches);
    QCOMPARE(core::flaggedWordsQuestion(places), question);
    // The start and length must be offsets into the unchanged text, since the match is cut out of
    // it here.
    QCOMPARE(text.mid(places.firstStart, places.firstLength), selected);
}

QTEST_MAIN(TestFlaggedQuestion)
#include "tst_flaggedquestion.moc"
