#include "core/configfile.h"
#include "core/errors.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Single lines of "pelm.cfg": the spacing rule, which line a key replaces, and the file.
class TestConfigFile : public QObject {
    Q_OBJECT

private slots:
    void spacingEqualsRepeatedReplacement_data();
    void spacingEqualsRepeatedReplacement();
    void spacingEqualsRepeatedReplacementExhaustively();
    void replacesFirstKeyLine_data();
    void replacesFirstKeyLine();
    void fileWrittenWholeWithCrLf();
    void failuresLeaveFilesAlone_data();
    void failuresLeaveFilesAlone();
};

namespace {

// The rule as first stated: replace " =" by "=" until none is left, then "= " likewise.
QString repeatedReplacement(QString text) {
    while (text.contains(QLatin1String(" =")))
        text.replace(QLatin1String(" ="), QLatin1String("="));
    while (text.contains(QLatin1String("= ")))
        text.replace(QLatin1String("= "), QLatin1String("="));
    return text;
}

} // namespace

void TestConfigFile::spacingEqualsRepeatedReplacement_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no equals sign") << "a b  c"
                                    << "a b  c";
    QTest::newRow("one space each side") << "SMTPPort = 25"
                                         << "SMTPPort=25";
    QTest::newRow("two spaces each side") << "a  =  b"
                                          << "a=b";
    QTest::newRow("spaces apart from the sign stay") << "# x y = z w"
                                                     << "# x y=z w";
    QTest::newRow("tabs stay") << "a\t= \tb"
                               << "a\t=\tb";
    QTest::newRow("signs separated by spaces") << "a = = b"
                                               << "a==b";
    QTest::newRow("several signs") << "a = b = c  d"
                                   << "a=b=c  d";
    QTest::newRow("sign at both ends") << "  = a =  "
                                       << "=a=";
    QTest::newRow("only spaces") << "    "
                                 << "    ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("across lines") << "a =\n= b\n c "
                                  << "a=\n=b\n c ";
}

void TestConfigFile::spacingEqualsRepeatedReplacement() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(repeatedReplacement(text), expected);
    QCOMPARE(core::removeSpacesAroundEquals(text), expected);
}

// Every text of up to seven characters over blank, "=", tab and a letter.
void TestConfigFile::spacingEqualsRepeatedReplacementExhaustively() {
    const QString alphabet = QStringLiteral(" =\ta");
    for (int length = 0; length <= 7; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= alphabet.size();
        for (int n = 0; n < count; ++n) {
            QString text;
            for (int i = 0, rest = n; i < length; ++i, rest /= int(alphabet.size()))
                text += alphabet.at(rest % alphabet.size());
            if (core::removeSpacesAroundEquals(text) != repeatedReplacement(text))
                QFAIL(qPrintable(QStringLiteral("differs for \"%1\"").arg(text)));
        }
    }
}

void TestConfigFile::replacesFirstKeyLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("newLine");
    QTest::addColumn<QStringList>("expected");
    const QString port = QStringLiteral("SMTPPort=2345");
    QTest::newRow("key line replaced")
        << QStringList{"Outfile=false", "SMTPPort=25", "SendMail=true"} << "SMTPPort" << port
        << QStringList{"Outfile=false", "SMTPPort=2345", "SendMail=true"};
    QTest::newRow("spaces around the sign")
        << QStringList{"SMTPPort = 25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    QTest::newRow("letter case ignored")
        << QStringList{"smtpport=25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    QTest::newRow("indented key with tab before the sign")
        << QStringList{"  SMTPPort\t=25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    QTest::newRow("comment mentioning the key stays")
        << QStringList{"a = b", "# SendMail off means outfile only", "SendMail=true"} << "SendMail"
        << "SendMail=false"
        << QStringList{"a=b", "# SendMail off means outfile only", "SendMail=false"};
    QTest::newRow("comment with a sign stays")
        << QStringList{"# SendMail = true sends directly", "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{"# SendMail=true sends directly", "SendMail=false"};
    QTest::newRow("longer key stays")
        << QStringList{"SendMailPath=/usr/sbin/sendmail", "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{"SendMailPath=/usr/sbin/sendmail", "SendMail=false"};
    QTest::newRow("key in a value stays")
        << QStringList{"Note=see SMTPPort", "SMTPPort=25"} << "SMTPPort" << port
        << QStringList{"Note=see SMTPPort", "SMTPPort=2345"};
    QTest::newRow("key without sign stays") << QStringList{"SMTPPort", "SMTPPort=25"} << "SMTPPort"
                                            << port << QStringList{"SMTPPort", "SMTPPort=2345"};
    QTest::newRow("only the first key line")
        << QStringList{"SMTPPort=25", "smtpport=26"} << "SMTPPort" << port
        << QStringList{"SMTPPort=2345", "smtpport=26"};
    QTest::newRow("only ASCII letters folded")
        << QStringList{QStringLiteral("SENDMA\u0130L=true"), "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{QStringLiteral("SENDMA\u0130L=true"), "SendMail=false"};
    QTest::newRow("absent key not added, spacing still removed")
        << QStringList{"Outfile = true", "Pooldir  =pool"} << "SMTPPort" << port
        << QStringList{"Outfile=true", "Pooldir=pool"};
    QTest::newRow("empty file") << QStringList{} << "SMTPPort" << port << QStringList{};
    QTest::newRow("blank lines kept") << QStringList{"", "SMTPPort=25", ""} << "SMTPPort" << port
                                      << QStringList{"", "SMTPPort=2345", ""};
    QTest::newRow("new line trimmed") << QStringList{"SMTPPort=25"} << "SMTPPort"
                                      << " \tSMTPPort=2345 \r" << QStringList{"SMTPPort=2345"};
    QTest::newRow("empty value written") << QStringList{"SMTPRelay=mail.example.org"} << "SMTPRelay"
                                         << "SMTPRelay=" << QStringList{"SMTPRelay="};
}

void TestConfigFile::replacesFirstKeyLine() {
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(QString, newLine);
    QFETCH(QStringList, expected);
    QCOMPARE(core::withConfigLine(lines, key, newLine), expected);
}

void TestConfigFile::fileWrittenWholeWithCrLf() {
    ProgramFolder folder;
    folder.write(QStringLiteral("pelm.cfg"),
                 "# settings\nOutfile = false\r\nSMTPPort=25\rSendMail=true\r\n\r\nLast=1");
    core::setConfigLineInFile(folder.file(QStringLiteral("pelm.cfg")), QStringLiteral("smtpport"),
                              QStringLiteral("SMTPPort=2345"));
    QCOMPARE(folder.read(QStringLiteral("pelm.cfg")),
             QByteArray("# settings\r\nOutfile=false\r\nSMTPPort=2345\r\nSendMail=true\r\n\r\n"
                        "Last=1\r\n"));
    // Nothing left beside it (the write goes through a temporary file).
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"pelm.cfg"});
}

void TestConfigFile::failuresLeaveFilesAlone_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("unreadable: a folder") << "folder";
    QTest::newRow("unwritable: link into a read-only file system") << "readonly";
}

void TestConfigFile::failuresLeaveFilesAlone() {
    QFETCH(QString, setup);
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("pelm.cfg"));
    QByteArray before;
    if (setup == QLatin1String("folder")) {
        folder.makeFolder(QStringLiteral("pelm.cfg"));
    } else if (setup == QLatin1String("readonly")) {
        QFile version(QStringLiteral("/proc/version"));
        QVERIFY(version.open(QIODevice::ReadOnly));
        before = version.readAll();
        QVERIFY(QFile::link(QStringLiteral("/proc/version"), path));
    }
    try {
        core::setConfigLineInFile(path, QStringLiteral("SMTPPort"),
                                  QStringLiteral("SMTPPort=2345"));
        QFAIL("no failure");
    } catch (const core::Failure& failure) {
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)),
                 qPrintable(failure.message()));
    }
    QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    if (setup == QLatin1String("missing")) {
        QCOMPARE(left, QStringList{"System"});
    } else if (setup == QLatin1String("readonly")) {
        QCOMPARE(left, (QStringList{"System", "pelm.cfg"}));
        QFile version(QStringLiteral("/proc/version"));
        QVERIFY(version.open(QIODevice::ReadOnly));
        QCOMPARE(version.readAll(), before);
    }
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
