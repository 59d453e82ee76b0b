// The Subject of an outgoing UTF-8 message as encoded words, in the outgoing copy only.

#include "core/outgoingcopy.h"
#include "core/subjectencoding.h"
#include "core/textlines.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

// Three checks build on each other: encodedWords takes the encoded lines apart, whenEncoded finds
// which line of a message gets encoded, and outgoingCopy takes its expected text from
// encodedSubjectLines, so it checks where those lines land and not how they are encoded.
class TestSubjectEncoding : public QObject {
    Q_OBJECT
private slots:
    void encodedWords_data();
    void encodedWords();
    void whenEncoded_data();
    void whenEncoded();
    void outgoingCopy_data();
    void outgoingCopy();
};

void TestSubjectEncoding::encodedWords_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("folded");
    QTest::newRow("short") << QString::fromUtf8("Grüße") << false;
    // encodedWords compares with the trimmed value, so the two blanks on each side must not turn
    // up inside the encoded word.
    QTest::newRow("blanks around trimmed") << QString::fromUtf8("  Grüße  ") << false;
    QTest::newRow("long Latin text folds")
        << QString::fromUtf8("Ärger über die Größe der Übersetzung, schon wieder, und noch "
                             "einmal: Straße")
        << true;
    QTest::newRow("CJK: three bytes a character, never split")
        << QString::fromUtf8("日本語のテキストはとても長い件名になることがあります") << true;
    QTest::newRow("emoji: four bytes, surrogate pairs kept whole")
        << QString::fromUtf8(
               "😀😁😂🤣😃😄😅😆😉😊😋😎😍😘🥰😗😙😚")
        << true;
}

// Each word decodes to whole characters; together they give the value back; no word is
// longer than 75 characters, no line longer than 76.
void TestSubjectEncoding::encodedWords() {
    QFETCH(QString, value);
    QFETCH(bool, folded);
    const QStringList lines = core::encodedSubjectLines(value);
    QCOMPARE(lines.size() > 1, folded);
    const QRegularExpression word(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$"));
    QString decoded;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // The prefix counts here: "Subject: " takes 9 of the 76 characters, which leaves 67 for
        // the first word, while the single blank of a folded line leaves the full 75.
        QVERIFY2(line.size() <= 76, qPrintable(line));
        const QString prefix = i == 0 ? QStringLiteral("Subject: ") : QStringLiteral(" ");
        QVERIFY(line.startsWith(prefix));
        const QString encoded = line.mid(prefix.size());
        // Of 75 characters, "=?UTF-8?B?" and "?=" take 12; the 63 left hold 60 of base64 in whole
        // groups of four, or 45 bytes. A word thus has room for at most 15 CJK characters or 11
        // emoji.
        QVERIFY(encoded.size() <= 75);
        const QRegularExpressionMatch m = word.match(encoded);
        QVERIFY2(m.hasMatch(), qPrintable(encoded));
        // A new decoder for each word carries no bytes over from the word before. A character cut
        // between two words would leave the second starting with a continuation byte, which counts
        // as an error.
        QStringDecoder utf8(QStringDecoder::Utf8);
        decoded += utf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        QVERIFY(!utf8.hasError());
    }
    QCOMPARE(decoded, core::trimmed(value));
}

void TestSubjectEncoding::whenEncoded_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("index"); // -1: not encoded
    const QString grusse = QString::fromUtf8("Subject: Grüße\n");
    const QString utf8 = QStringLiteral("Content-Type: text/plain; charset=utf-8\n");
    QTest::newRow("with the UTF-8 headers") << "To: a\n" + grusse + utf8 + "\nbody" << 1;
    QTest::newRow("Content-Type above, quoted charset in capitals")
        << "Content-Type: text/plain; charset=\"UTF-8\"\n" + grusse + "\nbody" << 1;
    QTest::newRow("without the UTF-8 headers") << "To: a\n" + grusse + "\nbody" << -1;
    QTest::newRow("another charset") << grusse + "Content-Type: text/plain; charset=iso-8859-1\n"
                                     << -1;
    QTest::newRow("an ASCII subject") << "Subject: hello\n" + utf8 << -1;
    // The subject stands at index 3, below the blank line that ends the headers, so the charset
    // above does not make it count.
    QTest::newRow("a subject in the body is text") << "To: a\n" + utf8 + "\n" + grusse << -1;
    QTest::newRow("a subject in any letter case")
        << QString::fromUtf8("SUBJECT: Grüße\n") + utf8 << 0;
}

void TestSubjectEncoding::whenEncoded() {
    QFETCH(QString, message);
    QFETCH(int, index);
    QCOMPARE(core::outgoingSubject(core::lineViews(message)).index, qsizetype(index));
}

void TestSubjectEncoding::outgoingCopy_data() {
    QTest::addColumn<int>("margin"); // 0: off
    QTest::newRow("margin off") << 0;
    QTest::newRow("margin on: the folded lines stay together under their header") << 40;
}

void TestSubjectEncoding::outgoingCopy() {
    QFETCH(int, margin);
    const QString subject = QString::fromUtf8("Ärger über die Größe der Übersetzung, schon "
                                              "wieder, und noch einmal: Straße");
    const QString message = "To: a\nChain: *;\nSubject: " + subject +
                            "\nContent-Type: text/plain; charset=utf-8\n\nbody";
    core::OutgoingCopy copy(message);
    if (margin)
        copy.wrapAt(margin);
    // The "Chain" line is not expected in the copy. At margin 40 the Content-Type line, 39
    // characters long, still fits, so one list holds for both rows.
    QStringList expected{"To: a"};
    expected += core::encodedSubjectLines(subject);
    expected += {"Content-Type: text/plain; charset=utf-8", "", "body"};
    QCOMPARE(copy.lines(), expected);
}

QTEST_MAIN(TestSubjectEncoding)
#include "tst_subjectencoding.moc"
