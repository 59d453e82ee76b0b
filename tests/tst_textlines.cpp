#include "core/textlines.h"

#include <QTest>

// The shared text rules where their callers differ: the two ways of counting the first
// characters, the byte line splitter that keeps each line's end, and the text line splitter
// that agrees with it.
class TestTextLines : public QObject {
    Q_OBJECT

private slots:
    void firstCharacters_data();
    void firstCharacters();
    void byteLines_data();
    void byteLines();
    void lineViewsEndLinesAsTheByteSplitterDoes();
};

void TestTextLines::firstCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("codePoints");
    QTest::addColumn<QString>("expected");

    const QString face = QStringLiteral("\U0001F600");
    QTest::newRow("short text whole") << QStringLiteral("abc") << 5 << false << "abc";
    QTest::newRow("units: cut") << QStringLiteral("abcdef") << 4 << false << "abcd";
    QTest::newRow("units: pair at the cut dropped")
        << QString(QStringLiteral("ab") + face + u'c') << 3 << false << "ab";
    QTest::newRow("units: pair before the cut kept")
        << QString(QStringLiteral("ab") + face + u'c') << 4 << false
        << QString(QStringLiteral("ab") + face);
    QTest::newRow("units: lone high half at the cut dropped")
        << QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("cd") << 3 << false << "ab";
    QTest::newRow("characters: a pair counts as one")
        << QString(face + face + QStringLiteral("abc")) << 3 << true
        << QString(face + face + QStringLiteral("a"));
    QTest::newRow("characters: lone half counts as one")
        << QString(QChar(0xD83D)) + QStringLiteral("abc") << 2 << true
        << QString(QChar(0xD83D)) + QStringLiteral("a");
}

void TestTextLines::firstCharacters() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(bool, codePoints);
    QFETCH(QString, expected);
    const auto mode =
        codePoints ? core::CharacterCount::CodePoints : core::CharacterCount::CodeUnits;
    QCOMPARE(core::firstCharacters(text, count, mode), expected);
}

void TestTextLines::byteLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<QList<QByteArray>>("ends");

    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{} << QList<QByteArray>{};
    QTest::newRow("every end kept")
        << QByteArray("a\r\nb\nc\rd") << QList<QByteArray>{"a", "b", "c", "d"}
        << QList<QByteArray>{"\r\n", "\n", "\r", ""};
    QTest::newRow("LF CR is two ends")
        << QByteArray("a\n\rb\r\n") << QList<QByteArray>{"a", "", "b"}
        << QList<QByteArray>{"\n", "\r", "\r\n"};
    QTest::newRow("blank lines") << QByteArray("\n\n") << QList<QByteArray>{"", ""}
                                 << QList<QByteArray>{"\n", "\n"};
}

void TestTextLines::byteLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, texts);
    QFETCH(QList<QByteArray>, ends);
    QList<QByteArray> gotTexts;
    QList<QByteArray> gotEnds;
    for (const core::ByteLine& line : core::byteLines(bytes)) {
        gotTexts.append(line.text.toByteArray());
        gotEnds.append(line.end.toByteArray());
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotEnds, ends);
}

// Texts of letters and line ends, long enough that their line ends fall everywhere in and
// between the blocks the splitter reads at once (a CR LF cut between two blocks among them):
// the same lines as the byte splitter finds in the same characters.
void TestTextLines::lineViewsEndLinesAsTheByteSplitterDoes() {
    const char units[] = {'a', '\r', '\n', 'b'};
    quint32 seed = 1;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        const int length = round % 41;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += units[(seed >> 16) % 4];
        }
        QStringList expected;
        for (const core::ByteLine& line : core::byteLines(bytes))
            expected.append(QString::fromLatin1(line.text));
        const QString text = QString::fromLatin1(bytes);
        QStringList got;
        for (const QStringView line : core::lineViews(text))
            got.append(line.toString());
        QCOMPARE(got, expected);
    }
}

QTEST_APPLESS_MAIN(TestTextLines)
#include "tst_textlines.moc"
