#include "core/programfolder.h"
#include "support/clientprocess.h"
#include "support/processes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

// The real client, started over a program folder with one bad input each: the user is told
// clearly what is wrong, the program keeps running (or ends where it must) and no file
// changes that should not.
class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badInput_data();
    void badInput();
};

namespace {

enum class Spoil {
    None,           // as it should be
    Missing,        // the file is not there
    Empty,          // zero bytes
    Binary,         // every byte value, NULs and control bytes included
    NotUtf8,        // well-formed lines in Latin-1
    Huge,           // 50 MB of well-formed lines
    Folder,         // a folder where the file should be
    ReadOnly,       // the file cannot be written
    FolderReadOnly, // the whole program folder and its files cannot be written
    NotExecutable   // a program without the permission to run (Windows: no program inside)
};

enum class Ending {
    KeepsRunning, // every action done, the window still open; then closed as a user closes it
    EndsCleanly   // the program ends on its own with exit code 0
};

// One line of each file's own format, repeated for the huge file and re-encoded for the
// Latin-1 one.
const QMap<QString, QByteArray> wellFormedLine = {
    {"pelm.cfg", "Comment=caf\xc3\xa9\r\n"},
    {"System/Relays.txt", "relay.example.org:25\r\n"},
    {"System/GroupHeaders.txt", "[Caf\xc3\xa9]\r\nX-Note: na\xc3\xafve\r\n"},
    {"System/MailHeaders.txt", "X-Note: caf\xc3\xa9\r\n"},
    {"System/NewsHeaders.txt", "X-Note: caf\xc3\xa9\r\n"},
    {"System/Warnings.txt", "caf\xc3\xa9\r\n"},
    {"System/Replacement.txt", "caf\xc3\xa9=cafe\r\n"},
    {"System/SentMessages.txt",
     "[2026/01/02 03:04:05]\r\nTo: caf\xc3\xa9@example.org\r\n\r\nbody\r" + QByteArray(73, '^') +
         "\r\n"},
};

const QByteArray goodConfig = "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                              "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";

QByteArray binaryBytes() {
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char((b * 7 + round) & 0xff));
    return bytes;
}

QByteArray spoiled(const QString& file, Spoil spoil) {
    const QByteArray line = wellFormedLine.value(file);
    switch (spoil) {
    case Spoil::Empty:
        return QByteArray();
    case Spoil::Binary:
        return binaryBytes();
    case Spoil::NotUtf8:
        return QString::fromUtf8(line).toLatin1();
    case Spoil::Huge:
        return line.repeated(int(50 * 1024 * 1024 / line.size()));
    default:
        return QByteArray();
    }
}

void allowEveryone(const QString& path, bool writable) {
    QFileDevice::Permissions p =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (writable)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (QFileInfo(path).isDir() || QFileInfo(path).isExecutable())
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(path, p);
}

// Everything below the folder, open to the unprivileged user the client runs as.
void openToEveryone(const QString& folder, bool writable) {
    allowEveryone(folder, writable);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        allowEveryone(it.next(), writable);
}

QByteArray after(const QString& folder, const QString& file) {
    QFile f(folder + u'/' + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

const QString clientName = QStringLiteral("pelmclient");

// A path below the program folder as the client writes it in a message, as a pattern.
QString shownPath(const QString& relative) {
    return QRegularExpression::escape(QDir::toNativeSeparators(u'/' + relative));
}

// The system's own words for an error, as the client passes them on, as a pattern.
#ifdef Q_OS_WIN
constexpr int kNoSuchFile = ERROR_FILE_NOT_FOUND;
constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
#else
constexpr int kNoSuchFile = ENOENT;
constexpr int kAccessDenied = EACCES;
#endif
QString systemReason(int error) {
    return QRegularExpression::escape(qt_error_string(error));
}

const QString remailer = core::executableName(QStringLiteral("pelm"));

} // namespace

Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(Ending)

void TestBadInput::initTestCase() {
    QVERIFY(QFileInfo::exists(QStringLiteral(PELM_FAKE_REMAILER)));
}

void TestBadInput::badInput_data() {
    QTest::addColumn<QString>("file"); // relative to the program folder
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<QStringList>("environment"); // KEY=VALUE for the stand-in remailer
    // What the user must be told, as patterns; every message the run shows must be one of them.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QStringList>("mayChange"); // besides the settings file and socat.txt

    const QStringList sent = {"^report:Message sent!$"};
    const QStringList notSent = {"^report:body$"}; // the message stays in the window
    const QStringList sendWrites = {"System/SentMessages.txt", "fake-record", "pool",
                                    "sendmessage.txt", "pelm.cfg"};
    QStringList keepsConfig = sendWrites;
    keepsConfig.removeAll(QStringLiteral("pelm.cfg"));
    const auto cannotOpen = [](const QString& file, const QString& reason) {
        return QStringLiteral("^error:Cannot open file \".*%1\": %2").arg(shownPath(file), reason);
    };
    const QString noSuchFile = systemReason(kNoSuchFile) + u'$';

    QTest::newRow("nothing wrong")
        << QString() << Spoil::None << QStringList() << sent << Ending::KeepsRunning << sendWrites;

    // Each data file: missing is named when it is needed (at the start for the relay list and
    // the group names, which then skips the rest of the start); odd bytes are taken as they
    // come; a huge file is refused by name instead of freezing the window.
    for (auto it = wellFormedLine.begin(); it != wellFormedLine.end(); ++it) {
        const QString& file = it.key();
        if (file == QLatin1String("pelm.cfg") || file.endsWith(u"SentMessages.txt"))
            continue;
        const bool atStart = file.endsWith(u"Relays.txt") || file.endsWith(u"GroupHeaders.txt");
        const bool neededToSend = file.endsWith(u"Warnings.txt");
        for (const Spoil spoil : {Spoil::Missing, Spoil::Huge}) {
            QStringList told = {cannotOpen(file, spoil == Spoil::Missing
                                                     ? noSuchFile
                                                     : QStringLiteral("the file is too large "
                                                                      "\\(50.0 MB; a data file "
                                                                      "holds at most 1 MB\\)$"))};
            told << (atStart ? "^skipped$" : "^started$") << (neededToSend ? notSent : sent);
            QTest::addRow("%s %s", qPrintable(file), spoil == Spoil::Missing ? "missing" : "50 MB")
                << file << spoil << QStringList() << told << Ending::KeepsRunning << sendWrites;
        }
        for (const auto& [name, spoil] :
             {std::pair{"empty", Spoil::Empty}, std::pair{"not UTF-8", Spoil::NotUtf8}})
            QTest::addRow("%s %s", qPrintable(file), name)
                << file << spoil << QStringList() << (QStringList{"^started$"} << sent)
                << Ending::KeepsRunning << sendWrites;
        if (!file.endsWith(u"Relays.txt"))
            QTest::addRow("%s binary", qPrintable(file))
                << file << Spoil::Binary << QStringList() << (QStringList{"^started$"} << sent)
                << Ending::KeepsRunning << sendWrites;
    }
    // A relay list that is not one: the program says so and ends without a shut-down.
    QTest::newRow("System/Relays.txt binary")
        << "System/Relays.txt" << Spoil::Binary << QStringList()
        << QStringList{"^box:Misconfigured line in Relays.txt file!  Fix and restart.$"}
        << Ending::EndsCleanly << QStringList();

    // The archive: whatever it holds is shown and appended to, never refused or rewritten; of
    // a huge one the viewer shows the newest part at once and says so.
    for (const auto& [name, spoil] :
         {std::pair{"missing", Spoil::Missing}, std::pair{"empty", Spoil::Empty},
          std::pair{"binary", Spoil::Binary}, std::pair{"not UTF-8", Spoil::NotUtf8}})
        QTest::addRow("System/SentMessages.txt %s", name)
            << "System/SentMessages.txt" << spoil << QStringList()
            << (QStringList{"^started$"} << sent) << Ending::KeepsRunning << sendWrites;
    QTest::newRow("System/SentMessages.txt 50 MB")
        << "System/SentMessages.txt" << Spoil::Huge << QStringList()
        << (QStringList{"^viewer:\\[Older messages \\(48.0 MB\\) are not shown here; the "
                        "archive keeps them.\\]$"}
            << sent)
        << Ending::KeepsRunning << sendWrites;

    // The configuration file is rewritten at the start (which waits for one that cannot be
    // written; a missing one has nothing to align) and by the relay choice. The start says
    // once what is missing and what to do; the relay choice says it again.
    const QString noConfig = QStringLiteral("^box:The program folder .* lacks \"pelm.cfg\".$");
    const QString nextStep =
        QStringLiteral("^Put the remailer's %1, %2 and pelm.cfg in the program "
                       "folder, or start the client with --folder "
                       "<remailer's folder>.$")
            .arg(QRegularExpression::escape(remailer),
                 QRegularExpression::escape(core::executableName(QStringLiteral("pelmtor"))));
    const QString configNotWritable =
        QStringLiteral("^error:Cannot write file \".*%1\": .*%1 is not writable$")
            .arg(shownPath(QStringLiteral("pelm.cfg")));
    QTest::newRow("pelm.cfg missing") << "pelm.cfg" << Spoil::Missing << QStringList()
                                      << QStringList{noConfig, cannotOpen("pelm.cfg", noSuchFile),
                                                     nextStep, "^started$", sent.first()}
                                      << Ending::KeepsRunning << keepsConfig;
    QTest::newRow("pelm.cfg a folder")
        << "pelm.cfg" << Spoil::Folder << QStringList()
        << QStringList{noConfig,
                       cannotOpen("pelm.cfg", "it is a folder, which is not a regular file$"),
                       "^skipped$",
                       // The route cannot be checked against it, so nothing leaves.
                       "^box:The route cannot be checked, so nothing was sent: .*regular file$",
                       notSent.first()}
        << Ending::KeepsRunning << keepsConfig;
    QTest::newRow("pelm.cfg read-only") << "pelm.cfg" << Spoil::ReadOnly << QStringList()
                                        << QStringList{configNotWritable, "^skipped$", sent.first()}
                                        << Ending::KeepsRunning << keepsConfig;
    for (const auto& [name, spoil] :
         {std::pair{"empty", Spoil::Empty}, std::pair{"binary", Spoil::Binary},
          std::pair{"not UTF-8", Spoil::NotUtf8}})
        QTest::addRow("pelm.cfg %s", name)
            << "pelm.cfg" << spoil << QStringList() << (QStringList{"^started$"} << sent)
            << Ending::KeepsRunning << sendWrites;

    QTest::newRow("settings garbage")
        << clientName + ".ini" << Spoil::Binary << QStringList()
        << (QStringList{"^started$"} << sent) << Ending::KeepsRunning << sendWrites;
    // Nothing can be written: every write says so, the message is not sent unsaved.
    QTest::newRow("program folder read-only")
        << "." << Spoil::FolderReadOnly << QStringList()
        << QStringList{configNotWritable, "^skipped$",
                       cannotOpen("System/SentMessages.txt", systemReason(kAccessDenied) + u'$'),
                       QStringLiteral("^error:Cannot write file \".*%1\": %2$")
                           .arg(shownPath(clientName + ".ini"), systemReason(kAccessDenied)),
                       notSent.first()}
        << Ending::KeepsRunning << QStringList();

    // The remailer: a failure is reported, the message stays, nothing says "sent".
    const QString cannotRun = QStringLiteral("^error:Cannot run \"%1 .*sendmessage.txt\": ")
                                  .arg(QRegularExpression::escape(remailer));
    QTest::newRow("remailer missing")
        << remailer << Spoil::Missing << QStringList()
        << QStringList{QStringLiteral("^box:The program folder .* lacks \"%1\".$")
                           .arg(QRegularExpression::escape(remailer)),
                       cannotRun + "the program was found neither in \"<folder>\" nor on the "
                                   "search path.$",
                       nextStep, notSent.first()}
        << Ending::KeepsRunning << sendWrites;
    QTest::newRow("remailer not executable")
        << remailer << Spoil::NotExecutable << QStringList()
        << QStringList{cannotRun + QStringLiteral("\"<folder>%1\" is not an executable program.$")
                                       .arg(shownPath(remailer)),
                       notSent.first()}
        << Ending::KeepsRunning << sendWrites;
    QTest::newRow("remailer hanging, stopped by the user")
        << remailer << Spoil::None << QStringList{"PELM_FAKE_HANG=1", "PELM_TEST_STOP_MS=1000"}
        << QStringList{"^stopped$", "^report:\\[The remailer was stopped before it finished.\\]$"}
        << Ending::KeepsRunning << sendWrites;
    QTest::newRow("remailer crashing")
        << remailer << Spoil::None << QStringList{"PELM_FAKE_SIGNAL=11"}
#ifdef Q_OS_WIN
        << QStringList{"^report:\\[The remailer crashed: it ended with status 0xC0000005, "
                       "access violation.\\]$"}
#else
        << QStringList{"^report:\\[The remailer crashed: it was ended by signal 11 "
                       "\\(Segmentation fault\\).\\]$"}
#endif
        << Ending::KeepsRunning << sendWrites;
    QTest::newRow("remailer flooding")
        << remailer << Spoil::None << QStringList{"PELM_FAKE_OUTPUT=flood:100000000"}
        << QStringList{"^note:\\[The remailer wrote [0-9.]+ MB more than the [0-9.]+ MB shown; "
                       "that part was read and checked for errors too.\\]$",
                       sent.first()}
        << Ending::KeepsRunning << sendWrites;
}

void TestBadInput::badInput() {
    QFETCH(QString, file);
    QFETCH(Spoil, spoil);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, told);
    QFETCH(Ending, ending);
    QFETCH(QStringList, mayChange);
#ifdef Q_OS_WIN
    if (spoil == Spoil::FolderReadOnly)
        QSKIP("who may write into a folder is kept in its access list on Windows, not in mode "
              "bits (a read-only file is the pelm.cfg row)");
#endif

    QTemporaryDir bin;
    QTemporaryDir runtime;
    QTemporaryDir home;
    QTemporaryDir programFolder;
    const QString folder = programFolder.path();
    for (auto it = wellFormedLine.begin(); it != wellFormedLine.end(); ++it)
        QVERIFY(writeFile(folder + u'/' + it.key(),
                          it.key() == QLatin1String("pelm.cfg") ? goodConfig : it.value()));
    QDir(folder).mkpath(QStringLiteral("pool"));
    for (const QString& bare : {QStringLiteral("pelm"), QStringLiteral("pelmtor")}) {
        const QString name = core::executableName(bare);
        QFile::remove(folder + u'/' + name);
        QVERIFY(QFile::copy(QStringLiteral(PELM_FAKE_REMAILER), folder + u'/' + name));
    }

    const QString target = folder + u'/' + file;
    bool readOnly = false;
    bool folderReadOnly = false;
    if (!file.isEmpty()) {
        switch (spoil) {
        case Spoil::Missing:
            QVERIFY(QFile::remove(target));
            break;
        case Spoil::Folder:
            QVERIFY(QFile::remove(target));
            QVERIFY(QDir().mkpath(target));
            break;
        case Spoil::ReadOnly:
            readOnly = true;
            break;
        case Spoil::FolderReadOnly:
            folderReadOnly = true;
            break;
        case Spoil::NotExecutable:
#ifdef Q_OS_WIN
            // Windows runs a file by its name: one that holds no program cannot run.
            QVERIFY(writeFile(target, "not a program\r\n"));
#else
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
#endif
            break;
        case Spoil::None:
            break;
        default:
            QVERIFY(writeFile(target, spoiled(file, spoil)));
        }
    }
    for (const QString& path : {bin.path(), home.path()})
        openToEveryone(path, true);
    openToEveryone(folder, !folderReadOnly);
    if (readOnly)
        allowEveryone(target, false);
#ifdef Q_OS_UNIX
    if (::geteuid() == 0) // the runtime folder must be the user's own, and only the user's
        QVERIFY(::chown(runtime.path().toLocal8Bit().constData(), 65534, 65534) == 0);
#endif

    const auto before = snapshot(folder);
    Client client(bin.path(), clientName, runtime.path());
    client.runUnprivileged();
    client.setEnvironment(QStringLiteral("HOME"), home.path());
    client.setEnvironment(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // Every window and file the user reaches, then the relay choice and a send.
    client.setEnvironment(QStringLiteral("PELM_TEST_ACTIONS"),
                          QStringLiteral("mail,news,group,words,replace,sent,relay,send"));
    client.setEnvironment(QStringLiteral("PELM_TEST_CLOSE"), QStringLiteral("1"));
    for (const QString& setting : environment)
        client.setEnvironment(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    client.start(folder);
    QVERIFY(client.process.waitForStarted(30000));
    const bool ended = client.process.waitForFinished(60000);
    const QString output = client.output();
    QVERIFY2(ended, qPrintable(output));
    QVERIFY2(client.process.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QCOMPARE(client.process.exitCode(), 0);

    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    // "<folder>" stands for the program folder as the client writes it.
    for (QString& pattern : told)
        pattern.replace(QStringLiteral("<folder>"),
                        QRegularExpression::escape(QDir::toNativeSeparators(folder)));
    auto matches = [](const QString& pattern, const QString& line) {
        return QRegularExpression(pattern).match(line).hasMatch();
    };
    for (const QString& pattern : told)
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return matches(pattern, line); }),
                 qPrintable(pattern + QStringLiteral(" not in:\n") + output));
    // Closing offers to scrub an archive that holds messages; the client keeps it. After a
    // send that did not succeed it asks about the unsent message; the client discards it.
    told << QStringLiteral("^box:Scrub 'Sent' messages file\\?")
         << QStringLiteral("^box:The last message was not sent\\.  Discard it\\?$");
    for (const QString& line : lines) {
        const bool message = line.startsWith(u"error:") || line.startsWith(u"box:");
        QVERIFY2(!message || std::any_of(told.begin(), told.end(),
                                         [&](const QString& p) { return matches(p, line); }),
                 qPrintable(QStringLiteral("unexpected: ") + line));
    }
    QCOMPARE(lines.contains(QStringLiteral("alive")), ending == Ending::KeepsRunning);

    // A remailer that was stopped is gone, with what it started.
    const QList<QByteArray> hangPids =
        after(folder, QStringLiteral("fake-record/hang-pids.txt")).split('\n');
    for (const QByteArray& pid : hangPids)
        if (!pid.isEmpty())
            QTRY_VERIFY(!isAlive(pid.toLongLong()));

    // Only what the run may write has changed; no temporary file is left.
    const auto after = snapshot(folder);
    QStringList changed;
    QStringList allowed = mayChange;
    allowed << clientName + QStringLiteral(".ini") << QStringLiteral("socat.txt");
    auto isAllowed = [&](const QString& path) {
        const QString relative = QDir(folder).relativeFilePath(path);
        return std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) {
            return relative == a || relative.startsWith(a + u'/');
        });
    };
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value() && !isAllowed(it.key()))
            changed << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) && !isAllowed(it.key()))
            changed << it.key();
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));

    openToEveryone(folder, true); // so that the temporary folder can be removed
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
