// Which line of a relay list the next start refuses.

#include "core/relaylist.h"

#include <QTest>

class TestRelayListCheck : public QObject {
    Q_OBJECT
private slots:
    void firstMisconfiguredLine_data();
    void firstMisconfiguredLine();
};

// The expected value is a zero-based index into the whole list, blank lines included, and -1 when
// no line is refused.
void TestRelayListCheck::firstMisconfiguredLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty list") << QStringList{} << -1;
    QTest::newRow("plain relays") << QStringList{"a.example:25", "b.example:587"} << -1;
    QTest::newRow("blank and white lines anywhere")
        << QStringList{"", "a.example:25", " \t", "b.example:25", ""} << -1;
    QTest::newRow("spaces around host and port") << QStringList{"  a.example  :  25  "} << -1;
    // The port need only be a whole number; whether it could be a real port is not asked here.
    QTest::newRow("no range: 0, 70000, -5, +25")
        << QStringList{"a:0", "b:70000", "c:-5", "d:+25"} << -1;
    QTest::newRow("empty host") << QStringList{":25"} << -1;
    QTest::newRow("number sign is no comment") << QStringList{"# a.example:25"} << -1;
    QTest::newRow("no colon") << QStringList{"a.example:25", "b.example"} << 1;
    // The blank line in between counts, so the third line is index 2. It is refused for its
    // missing colon, not for the number sign.
    QTest::newRow("comment-looking line without colon") << QStringList{"a:25", "", "# relays"} << 2;
    QTest::newRow("colon at the end") << QStringList{"a.example:"} << 0;
    QTest::newRow("two colons") << QStringList{"a.example:25:26"} << 0;
    QTest::newRow("not decimal") << QStringList{"a.example:0x19"} << 0;
    QTest::newRow("words") << QStringList{"a.example:smtp"} << 0;
    // 99999999999 does not fit into 32 bits, while 70000 above does and passes.
    QTest::newRow("beyond a whole number's range") << QStringList{"a:99999999999"} << 0;
    QTest::newRow("first of two wins") << QStringList{"a:25", "b", "c:"} << 1;
}

void TestRelayListCheck::firstMisconfiguredLine() {
    QFETCH(QStringList, lines);
    QFETCH(int, expected);
    // QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(core::firstMisconfiguredRelayLine(lines), qsizetype(expected));
}

QTEST_GUILESS_MAIN(TestRelayListCheck)
#include "tst_relaylistcheck.moc"
