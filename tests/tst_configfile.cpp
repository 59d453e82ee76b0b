/*
 * Checks the code that edits and reads "key=value" lines against exact expected results. Table
 * rows go to core::withConfigLines(), which turns one byte array into another, and to
 * core::configValue(); other tests send input through core::setConfigLines(), which rewrites a
 * file inside a ProgramFolder. Edited content is compared as raw bytes, because a config may mix
 * encodings and line ends that a comparison of decoded text would hide. The failure tests expect a
 * core::Failure that names the path, then look at what is left in the folder. Folders are made
 * inside the test functions, so no state passes from one test to the next.
 */
#include "core/configfile.h"
#include "core/errors.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

// Key lines of "pelm.cfg": which line a key replaces, every other byte kept, several keys in
// one write, the value a key has, and the file.
class TestConfigFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the private slots by name: a slot ending in _data fills a table, and the slot
    // without that ending then runs once for each row. The two names must match, or the test runs
    // without its rows.
    void replacesEveryKeyLine_data();
    void replacesEveryKeyLine();
    void otherBytesComeBackAsTheyWere_data();
    void otherBytesComeBackAsTheyWere();
    void severalKeysInOneWrite();
    void valueOfTheKeyLine_data();
    void valueOfTheKeyLine();
    void fileReplacedWhole();
    void failuresLeaveFilesAlone_data();
    void failuresLeaveFilesAlone();
};

void TestConfigFile::replacesEveryKeyLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("newLine");
    QTest::addColumn<QStringList>("expected");
    const QString port = QStringLiteral("SMTPPort=2345");
    QTest::newRow("key line replaced")
        << QStringList{"Outfile=false", "SMTPPort=25", "SendMail=true"} << "SMTPPort" << port
        << QStringList{"Outfile=false", "SMTPPort=2345", "SendMail=true"};
    // The whole line is replaced, not just the value, so the blanks around the sign go too.
    QTest::newRow("spaces around the sign")
        << QStringList{"SMTPPort = 25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    QTest::newRow("letter case ignored")
        << QStringList{"smtpport=25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    QTest::newRow("indented key with tab before the sign")
        << QStringList{"  SMTPPort\t=25"} << "SMTPPort" << port << QStringList{"SMTPPort=2345"};
    // The text before the sign must be the key itself. This comment has no sign at all, and the
    // one in the next row has "# SendMail" before it, which is not "SendMail".
    QTest::newRow("comment mentioning the key stays")
        << QStringList{"a = b", "# SendMail off means outfile only", "SendMail=true"} << "SendMail"
        << "SendMail=false"
        << QStringList{"a = b", "# SendMail off means outfile only", "SendMail=false"};
    QTest::newRow("comment with a sign stays")
        << QStringList{"# SendMail = true sends directly", "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{"# SendMail = true sends directly", "SendMail=false"};
    QTest::newRow("longer key stays")
        << QStringList{"SendMailPath=/usr/sbin/sendmail", "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{"SendMailPath=/usr/sbin/sendmail", "SendMail=false"};
    QTest::newRow("key in a value stays")
        << QStringList{"Note=see SMTPPort", "SMTPPort=25"} << "SMTPPort" << port
        << QStringList{"Note=see SMTPPort", "SMTPPort=2345"};
    // A bare "SMTPPort" has no sign and so is no key line, although it equals the key letter for
    // letter.
    QTest::newRow("key without sign stays") << QStringList{"SMTPPort", "SMTPPort=25"} << "SMTPPort"
                                            << port << QStringList{"SMTPPort", "SMTPPort=2345"};
    // A key may stand more than once. Both 25 and 26 become 2345, so a reader that takes the first
    // line and one that takes the last get the same answer.
    QTest::newRow("every key line: a second block says the same")
        << QStringList{"SMTPPort=25", "# backup", "smtpport=26"} << "SMTPPort" << port
        << QStringList{"SMTPPort=2345", "# backup", "SMTPPort=2345"};
    QTest::newRow("only ASCII letters folded")
        << QStringList{QStringLiteral("SENDMA\u0130L=true"), "SendMail=true"} << "SendMail"
        << "SendMail=false" << QStringList{QStringLiteral("SENDMA\u0130L=true"), "SendMail=false"};
    QTest::newRow("absent key not added, nothing else changed")
        << QStringList{"Outfile = true", "Pooldir  =pool"} << "SMTPPort" << port
        << QStringList{"Outfile = true", "Pooldir  =pool"};
    // An empty list stands for a file of zero bytes, and it must stay at zero: no key line and no
    // line end is added.
    QTest::newRow("empty file") << QStringList{} << "SMTPPort" << port << QStringList{};
    QTest::newRow("blank lines kept") << QStringList{"", "SMTPPort=25", ""} << "SMTPPort" << port
                                      << QStringList{"", "SMTPPort=2345", ""};
    // Blanks and a stray CR around the new text are dropped. If the CR were kept, it would stand
    // before the line's own CR LF and count as one more line end.
    QTest::newRow("new line trimmed") << QStringList{"SMTPPort=25"} << "SMTPPort"
                                      << " \tSMTPPort=2345 \r" << QStringList{"SMTPPort=2345"};
    QTest::newRow("empty value written") << QStringList{"SMTPRelay=mail.example.org"} << "SMTPRelay"
                                         << "SMTPRelay=" << QStringList{"SMTPRelay="};
}

// Builds input and expected file from the row's lists with CR LF ends, so that a row is about
// lines alone; other line ends are left to otherBytesComeBackAsTheyWere().
void TestConfigFile::replacesEveryKeyLine() {
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(QString, newLine);
    QFETCH(QStringList, expected);
    // The empty list is a case of its own: joining nothing and adding "\r\n" would give a file
    // with one blank line instead of an empty one.
    auto file = [](const QStringList& list) {
        return list.isEmpty() ? QByteArray() : (list.join("\r\n") + "\r\n").toUtf8();
    };
    QCOMPARE(core::withConfigLines(file(lines), {{key, newLine}}), file(expected));
}

void TestConfigFile::otherBytesComeBackAsTheyWere_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("newLine");
    QTest::addColumn<QByteArray>("expected");
    const QString port = QStringLiteral("SMTPPort=2345");
    // 0xFC alone is not valid UTF-8. Decoding the file and encoding it again would turn it into
    // the three bytes EF BF BD, so lines that are not replaced have to be carried over as bytes.
    QTest::newRow("Latin-1 comment")
        << QByteArray("# Schl\xFCssel f\xFCr den Versand\r\nSMTPPort=25\r\n") << "SMTPPort" << port
        << QByteArray("# Schl\xFCssel f\xFCr den Versand\r\nSMTPPort=2345\r\n");
    QTest::newRow("Latin-1 value of another key")
        << QByteArray("SMTPRelay=m\xE4il.example.org\r\nSMTPPort=25\r\n") << "SMTPPort" << port
        << QByteArray("SMTPRelay=m\xE4il.example.org\r\nSMTPPort=2345\r\n");
    // The lengths leave out the final LF. The input is 8 bytes for the first line, 11 for
    // "SMTPPort=25" and 1 for CR, which makes 20; the new line is two bytes longer, hence 22. The
    // key line therefore ends in a lone CR, which is kept.
    QTest::newRow("control and stray bytes")
        << QByteArray("x=\x01\x80\xFE\xFF\r\nSMTPPort=25\r\n", 20) << "SMTPPort" << port
        << QByteArray("x=\x01\x80\xFE\xFF\r\nSMTPPort=2345\r\n", 22);
    // The mark stands directly before the key, so it has to be set aside for the comparison and
    // still be written back in front of the new line.
    QTest::newRow("byte-order mark kept, first line is a key line")
        << QByteArray("\xEF\xBB\xBFSMTPPort=25\r\nOutfile=false\r\n") << "SMTPPort" << port
        << QByteArray("\xEF\xBB\xBFSMTPPort=2345\r\nOutfile=false\r\n");
    QTest::newRow("byte-order mark kept, key absent")
        << QByteArray("\xEF\xBB\xBF# caf\xE9\r\nOutfile = false") << "SMTPPort" << port
        << QByteArray("\xEF\xBB\xBF# caf\xE9\r\nOutfile = false");
    QTest::newRow("CR only") << QByteArray("Outfile=false\rSMTPPort=25\rSendMail=true\r")
                             << "SMTPPort" << port
                             << QByteArray("Outfile=false\rSMTPPort=2345\rSendMail=true\r");
    QTest::newRow("LF only") << QByteArray("Outfile=false\nSMTPPort=25\nSendMail=true\n")
                             << "SMTPPort" << port
                             << QByteArray("Outfile=false\nSMTPPort=2345\nSendMail=true\n");
    // CR, LF and CR LF each end a line. The key line ends in a lone CR here, and the run of ends
    // after "c=3" must come back without being joined or evened out.
    QTest::newRow("mixed line ends")
        << QByteArray("a=1\r\nSMTPPort=25\rb = 2\nc=3\r\r\n\n\rd") << "SMTPPort" << port
        << QByteArray("a=1\r\nSMTPPort=2345\rb = 2\nc=3\r\r\n\n\rd");
    // No line end is added to a last line that had none.
    QTest::newRow("replaced last line without line end")
        << QByteArray("Outfile=false\nSMTPPort = 25") << "SMTPPort" << port
        << QByteArray("Outfile=false\nSMTPPort=2345");
    QTest::newRow("replaced line keeps its own CR LF among LF lines")
        << QByteArray("a=1\nSMTPPort=25\r\nb=2\n") << "SMTPPort" << port
        << QByteArray("a=1\nSMTPPort=2345\r\nb=2\n");
    // What follows the value belongs to the line, so the trailing remark and its 0xFC byte go with
    // it.
    QTest::newRow("key line in Latin-1 surroundings")
        << QByteArray("SMTPPort=25 # f\xFCnfundzwanzig\r\n") << "SMTPPort" << port
        << QByteArray("SMTPPort=2345\r\n");
    // The new text is encoded as UTF-8 whatever the rest of the file uses: U+00E4 becomes C3 A4,
    // while the lone E9 in the comment above it stays one byte.
    QTest::newRow("new line written as UTF-8")
        << QByteArray("# \xE9\r\nSMTPRelay=x\r\n") << "SMTPRelay"
        << QStringLiteral("SMTPRelay=r\u00E4lay.example")
        << QByteArray("# \xE9\r\nSMTPRelay=r\xC3\xA4lay.example\r\n");
    // 0xD0 is the letter "P" (0x50) with the top bit set. A comparison that dropped that bit would
    // take this line for the key.
    QTest::newRow("name in another encoding is not the key")
        << QByteArray("SMTP\xD0ort=1\r\nSMTPPort=25\r\n") << "SMTPPort" << port
        << QByteArray("SMTP\xD0ort=1\r\nSMTPPort=2345\r\n");
}

// Runs each row twice, once in memory and once through a real file, so that reading and writing
// the file are held to the same bytes as the edit itself.
void TestConfigFile::otherBytesComeBackAsTheyWere() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, newLine);
    QFETCH(QByteArray, expected);
    QCOMPARE(core::withConfigLines(file, {{key, newLine}}), expected);

    // The same through the file.
    ProgramFolder folder;
    folder.write(QStringLiteral("pelm.cfg"), file);
    core::setConfigLines(folder.file(QStringLiteral("pelm.cfg")), {{key, newLine}});
    QCOMPARE(folder.read(QStringLiteral("pelm.cfg")), expected);
}

// A switch sets its keys together, in order, as if one after the other.
void TestConfigFile::severalKeysInOneWrite() {
    // "Pooldir" has blanks around its sign and ends in LF among CR LF lines: the blanks go with
    // the old text, while the LF must survive the edit.
    const QByteArray file = "# pelm\r\nOutfile=true\r\nPooldir = pooltor\nSendMail=true\r\n"
                            "SMTPRelay=relay.example.org\r\nSMTPPort=25\r\n";
    const QList<core::ConfigLine> tor{{"Outfile", "Outfile=false"},
                                      {"Pooldir", "Pooldir=pool"},
                                      {"SendMail", "SendMail=false"},
                                      {"SMTPRelay", "SMTPRelay=127.0.0.1"},
                                      {"SMTPPort", "SMTPPort=2345"}};
    QCOMPARE(core::withConfigLines(file, tor),
             QByteArray("# pelm\r\nOutfile=false\r\nPooldir=pool\nSendMail=false\r\n"
                        "SMTPRelay=127.0.0.1\r\nSMTPPort=2345\r\n"));
    // A key the file lacks is skipped; the others are still set.
    QCOMPARE(core::withConfigLines("SendMail=true\r\nOutfile=true\r\n",
                                   {{"Outfile", "Outfile=false"},
                                    {"Pooldir", "Pooldir=pool"},
                                    {"SendMail", "SendMail=false"}}),
             QByteArray("SendMail=false\r\nOutfile=false\r\n"));
    // The same key twice: the later line wins.
    QCOMPARE(core::withConfigLines("SMTPPort=25\r\n",
                                   {{"SMTPPort", "SMTPPort=1"}, {"smtpport", "SMTPPort=2"}}),
             QByteArray("SMTPPort=2\r\n"));
    // With no lines to set, the input comes back as it is.
    QCOMPARE(core::withConfigLines(file, {}), file);
}

void TestConfigFile::valueOfTheKeyLine_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QByteArray("SMTPPort=2345\r\n") << "SMTPPort" << true << "2345";
    QTest::newRow("blanks around")
        << QByteArray("  smtpport =\t2345 \r\n") << "SMTPPort" << true << "2345";
    // The comment and the longer key SMTPPortX are passed over, so the value is 3, from the line
    // that ends in a lone CR. The later 4 is not used.
    QTest::newRow("first key line only")
        << QByteArray("# SMTPPort=1\nSMTPPortX=2\nSMTPPort=3\rSMTPPort=4") << "SMTPPort" << true
        << "3";
    QTest::newRow("after a byte-order mark")
        << QByteArray("\xEF\xBB\xBFSMTPRelay=127.0.0.1") << "SMTPRelay" << true << "127.0.0.1";
    // Only the first sign divides key from value; a later one is part of the value.
    QTest::newRow("sign in the value") << QByteArray("Note=a = b\r\n") << "Note" << true << "a = b";
    // A key with nothing after the sign is found and has an empty value, which must stay distinct
    // from an absent key.
    QTest::newRow("empty value") << QByteArray("SMTPRelay=\r\n") << "SMTPRelay" << true << "";
    QTest::newRow("absent") << QByteArray("SMTPRelay=x\r\n# SMTPPort\r\n") << "SMTPPort" << false
                            << "";
}

// An absent key is an optional without a value. The value is compared only when one was expected,
// since reading an empty optional is undefined.
void TestConfigFile::valueOfTheKeyLine() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);
    const std::optional<QString> result = core::configValue(file, key);
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, value);
}

// Sets two keys in an order other than the file's, one of them spelled in lower case, in a file
// that mixes all three line ends. Every line keeps its place and its own ending, and the last line
// still has none.
void TestConfigFile::fileReplacedWhole() {
    ProgramFolder folder;
    folder.write(QStringLiteral("pelm.cfg"),
                 "# settings\nOutfile = false\r\nSMTPPort=25\rSendMail=true\r\n\r\nLast=1");
    core::setConfigLines(folder.file(QStringLiteral("pelm.cfg")),
                         {{"smtpport", "SMTPPort=2345"}, {"Outfile", "Outfile=true"}});
    QCOMPARE(folder.read(QStringLiteral("pelm.cfg")),
             QByteArray("# settings\nOutfile=true\r\nSMTPPort=2345\rSendMail=true\r\n\r\nLast=1"));
    // Nothing left beside it (the write goes through a temporary file).
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"pelm.cfg"});
}

void TestConfigFile::failuresLeaveFilesAlone_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("unreadable: a folder") << "folder";
    QTest::newRow("unwritable: link into a read-only file system") << "readonly";
    QTest::newRow("link to a device") << "device";
}

// Each row puts something at the path of pelm.cfg that cannot be rewritten, calls setConfigLines()
// and expects a core::Failure naming that path. The folder's content is checked afterwards, since
// a failed write must leave neither a changed target nor a temporary file.
void TestConfigFile::failuresLeaveFilesAlone() {
    QFETCH(QString, setup);
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("pelm.cfg"));
    QByteArray before;
    if (setup == QLatin1String("folder")) {
        folder.makeFolder(QStringLiteral("pelm.cfg"));
    } else if (setup == QLatin1String("readonly")) {
#ifdef Q_OS_WIN
        QSKIP("needs a link to a file the system will not let anyone write (/proc)");
#endif
        // The text is kept to be compared after the attempt, which goes to it through the link.
        QFile version(QStringLiteral("/proc/version"));
        QVERIFY(version.open(QIODevice::ReadOnly));
        before = version.readAll();
        QVERIFY(QFile::link(QStringLiteral("/proc/version"), path));
    } else if (setup == QLatin1String("device")) {
        // A device of the test's own (the null device's numbers), so that a fault could only
        // replace this one.
#ifdef Q_OS_WIN
        QSKIP("Windows has no device nodes in a folder");
#else
        const QByteArray node = QFile::encodeName(folder.file(QStringLiteral("null")));
        // Making a device node usually needs root, so the row is skipped where the system refuses.
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node is not allowed here");
        QVERIFY(QFile::link(folder.file(QStringLiteral("null")), path));
#endif
    }
    try {
        core::setConfigLines(path, {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=2345")}});
        QFAIL("no failure");
    } catch (const core::Failure& failure) {
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)),
                 qPrintable(failure.message()));
        if (setup == QLatin1String("device"))
            QVERIFY2(failure.message().endsWith(QStringLiteral(" is not a regular file")),
                     qPrintable(failure.message()));
    }
    // QDir::System is needed to have the device node listed at all.
    QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Upper case sorts before lower case here, hence "System", "null", "pelm.cfg" below. "System"
    // is there because ProgramFolder makes it.
    left.sort();
#ifdef Q_OS_UNIX
    if (setup == QLatin1String("device")) {
        QCOMPARE(left, (QStringList{"System", "null", "pelm.cfg"}));
        struct stat status = {};
        QCOMPARE(
            ::stat(QFile::encodeName(folder.file(QStringLiteral("null"))).constData(), &status), 0);
        // Still a character device: the write did not put an ordinary file in the place of the
        // link's target.
        QVERIFY(S_ISCHR(status.st_mode));
    }
#endif
    if (setup == QLatin1String("missing")) {
        QCOMPARE(left, QStringList{"System"});
    } else if (setup == QLatin1String("readonly")) {
        QCOMPARE(left, (QStringList{"System", "pelm.cfg"}));
        QFile version(QStringLiteral("/proc/version"));
        QVERIFY(version.open(QIODevice::ReadOnly));
        QCOMPARE(version.readAll(), before);
    }
}

// These tests need no window, so a core application without a display is enough. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
