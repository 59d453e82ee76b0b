// The command line: --help and --version answer without a display and without touching a
// file, --folder moves every path (the settings file keeps the executable's name), a folder
// that cannot be used is refused with exit code 2 and nothing is created.

#include "core/commandline.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using core::CommandLine;
using Action = core::CommandLine::Action;

// Exercises the command line at two levels: most slots call core::parseCommandLine inside the test
// process and compare the returned action, exit code, output and folder, while the last one starts
// a real copy of the client and reads its streams. Qt Test runs a slot once per row that its _data
// partner adds, and the metatype declaration lets Action be a column of such a table. The slots
// share one temporary folder, so a check on its contents compares with a listing taken just
// before. Working directory, environment and program folder belong to the whole process, so slots
// that change them set them back for those that follow.
Q_DECLARE_METATYPE(core::CommandLine::Action)

namespace {

struct Run {
    // Stays -1 when the client did not start or did not finish, which can't be mistaken for the 0
    // and 2 that the rows expect.
    int code = -1;
    QString out;
    QString err;
};

// Runs the built client from a copy in its own folder, with no display at all.
Run runClient(const QString& folder, const QStringList& arguments) {
    // The changed environment goes to the child alone; the test's own variables stay as they are.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, because an inherited value such as "offscreen" would let a
    // graphical start succeed without a display and hide the very failure this looks for.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    // A file the client created through a relative path would land in this folder, where the
    // caller's listing finds it.
    process.setWorkingDirectory(folder);
    process.start(folder + u'/' + core::executableName(QStringLiteral("pelmclient")), arguments);
    Run run;
    // False after 30 seconds and also when the program could not be started. Either way the caller
    // gets the default Run, and its comparison of the exit code fails.
    if (!process.waitForFinished(30000))
        return run;
    // A console program's lines end in CR LF on Windows.
    const auto text = [](const QByteArray& bytes) {
        return QString::fromLocal8Bit(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    run.code = process.exitCode();
    run.out = text(process.readAllStandardOutput());
    run.err = text(process.readAllStandardError());
    return run;
}

// The per-user data folder as the system names it: XDG_DATA_HOME, which the tests set, or
// on Windows the user's local application data (the tests cannot move it).
QString perUserDataFolder(const QTemporaryDir& dir) {
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    // The variable holds backslashes, while Qt paths use forward slashes; without the conversion
    // the comparison with result.folder would fail.
    return QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
#else
    // Must stay the same place as the "<dir>/data" of userFolder_data and the XDG_DATA_HOME that
    // installedCopy sets.
    return dir.filePath(QStringLiteral("data"));
#endif
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void folderBecomesAbsolute();
    void unreadableFolder();
    void userFolder_data();
    void userFolder();
    void installedCopy_data();
    void installedCopy();
    void privateFolder();
    void settingsFileFollowsFolder();
    void clientAnswersWithoutDisplay_data();
    void clientAnswersWithoutDisplay();

private:
    // One folder for the whole run, removed with the test object. Entries made by one slot are
    // still there for the next, so a new slot needs names of its own.
    QTemporaryDir m_dir; // holds "existing" and a plain file "file.txt"
};

// Each row gives the arguments with the program name first, as in argv, then the expected result.
// outputPart is searched for within the output, so a row needs to name only the telling words.
void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outputPart");

    // The rows need a real folder and a real file on disk, made before parse() takes its listing.
    // "missing" is only a path and must never be created here.
    QDir(m_dir.path()).mkpath(QStringLiteral("existing"));
    QFile file(m_dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString existing = m_dir.filePath(QStringLiteral("existing"));
    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    const QString plain = m_dir.filePath(QStringLiteral("file.txt"));

    QTest::newRow("no option runs") << QStringList{"pelmclient"} << Action::Run << 0 << "";
    // Even the program name is absent, so the parser may not count on a first element.
    QTest::newRow("no arguments at all") << QStringList{} << Action::Run << 0 << "";
    QTest::newRow("--help") << QStringList{"pelmclient", "--help"} << Action::Help << 0
                            << "Usage: pelmclient [options]";
    QTest::newRow("-h lists --folder")
        << QStringList{"/usr/bin/pelmclient", "-h"} << Action::Help << 0 << "--folder <DIR>";
    QTest::newRow("--help says where an installed copy works")
        << QStringList{"pelmclient", "--help"} << Action::Help << 0 << "for an installed copy";
    QTest::newRow("--help hides toolkit options")
        << QStringList{"pelmclient", "--help"} << Action::Help << 0 << "--user-folder";
    QTest::newRow("--version") << QStringList{"pelmclient", "--version"} << Action::Version << 0
                               << "pelmclient 0.4.05\n";
    // The name printed is the last part of the path the program was started by: "/opt/x/myclient"
    // gives "myclient".
    QTest::newRow("version under another name")
        << QStringList{"/opt/x/myclient", "-v"} << Action::Version << 0 << "myclient 0.4.05\n";
#ifdef Q_OS_WIN
    // The suffix is dropped whatever its case: "pelmclient.EXE" prints as "pelmclient".
    QTest::newRow("version of a program with its suffix")
        << QStringList{"C:\\Programs\\PELM\\pelmclient.EXE", "--version"} << Action::Version << 0
        << "pelmclient 0.4.05\n";
#endif
    // Help wins over errors: "--bogus" alone ends in Error with code 2 further down, but with
    // "--help" beside it the answer is Help with code 0.
    QTest::newRow("help next to a mistake")
        << QStringList{"pelmclient", "--bogus", "--help"} << Action::Help << 0 << "Usage:";
    QTest::newRow("help with a missing folder")
        << QStringList{"pelmclient", "--folder", missing, "--help"} << Action::Help << 0
        << "Usage:";
    // Covers three shapes of option: value as a separate argument, value after "=", and no value.
    // In the first, "offscreen" must be taken as the value of -platform, or it would be refused as
    // a stray argument like "message.txt" below.
    QTest::newRow("toolkit options pass")
        << QStringList{"pelmclient", "-platform", "offscreen", "-style=fusion", "-reverse"}
        << Action::Run << 0 << "";
    QTest::newRow("unknown option")
        << QStringList{"pelmclient", "--bogus"} << Action::Error << 2 << "Unknown option 'bogus'.";
    QTest::newRow("stray argument") << QStringList{"pelmclient", "message.txt"} << Action::Error
                                    << 2 << "unexpected argument 'message.txt'";
    QTest::newRow("--folder without value")
        << QStringList{"pelmclient", "--folder"} << Action::Error << 2 << "Missing value";
    // Here a value is present but empty, which has its own message, unlike the row above where the
    // value is absent altogether.
    QTest::newRow("--folder empty")
        << QStringList{"pelmclient", "--folder="} << Action::Error << 2 << "needs a folder";
    // The message shows the path in the platform's own notation, so the expected text is converted
    // the same way.
    QTest::newRow("missing folder")
        << QStringList{"pelmclient", "--folder", missing} << Action::Error << 2
        << QStringLiteral("the program folder \"%1\" does not exist.")
               .arg(QDir::toNativeSeparators(missing));
    QTest::newRow("a file, not a folder") << QStringList{"pelmclient", "--folder=" + plain}
                                          << Action::Error << 2 << "file.txt\" is not a folder.";
    // The folder itself is usable, as the next row shows; it is the pair of options that gets
    // refused.
    QTest::newRow("two folders") << QStringList{"pelmclient", "--folder", existing, "--user-folder"}
                                 << Action::Error << 2 << "one program folder only";
    QTest::newRow("existing folder")
        << QStringList{"pelmclient", "--folder", existing} << Action::Run << 0 << "";
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(int, exitCode);
    QFETCH(QString, outputPart);
    // Taken before the call so that whatever earlier slots left behind is on both sides of the
    // final comparison.
    const QStringList before =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const CommandLine result = core::parseCommandLine(arguments);
    QCOMPARE(result.action, action);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.output.contains(outputPart), qPrintable(result.output));
    // Holds for each Help row: toolkit options are accepted by the parser but stay out of the help
    // text.
    if (action == Action::Help)
        QVERIFY2(!result.output.contains(QLatin1String("platform")), "toolkit options shown");
    if (action == Action::Error)
        QVERIFY(result.output.endsWith(u'\n'));
    // Parsing creates nothing, whatever it is given.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// With the temporary folder as working directory, "./remailer/sub/..//" must come out as
// "<temporary folder>/remailer": the leading "./" and the trailing slashes go, and "sub/.."
// cancels out.
void TestCommandLine::folderBecomesAbsolute() {
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // "sub" has to exist too, since the system resolves "sub/.." by going through it.
    QDir().mkpath(QStringLiteral("remailer/sub"));
    const CommandLine result =
        core::parseCommandLine({QStringLiteral("pelmclient"), QStringLiteral("--folder"),
                                QStringLiteral("./remailer/sub/..//")});
    // Put back before the comparisons, because a failing QCOMPARE leaves the slot at once and
    // later slots would run in the wrong directory.
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(result.action, Action::Run);
    QCOMPARE(result.folder, QDir(m_dir.path()).absoluteFilePath(QStringLiteral("remailer")));
    // A folder named with --folder must already exist, so the caller is never asked to create it.
    QVERIFY(!result.createFolder);
}

void TestCommandLine::unreadableFolder() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no permission bits that make a folder unreadable");
#else
    // Permission bits don't hold back user id 0, so the parser would find the folder readable and
    // the expected error would not come.
    if (::geteuid() == 0)
        QSKIP("the administrator reads every folder");
#endif
    const QString locked = m_dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    // With only the write bit left, the folder still exists and is a folder, so the parser gets
    // past those two checks and reaches the one for reading.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const CommandLine result =
        core::parseCommandLine({QStringLiteral("pelmclient"), QStringLiteral("--folder"), locked});
    // Full rights return before any check can end the slot, so that the folder can be listed and
    // removed at the end.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(result.action, Action::Error);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.output.contains(QLatin1String("cannot be read")), qPrintable(result.output));
}

void TestCommandLine::userFolder_data() {
    // Environment values: a null string leaves the variable unset; "<dir>" stands for a
    // temporary folder. folder: the program folder chosen, empty when refused.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("folder");
    // Null, not merely empty: userFolder() tells the two apart with isNull(), so this one removes
    // the variable while an empty text sets it to nothing.
    const QString unset;
#ifdef Q_OS_WIN
    // Windows keeps it in the user's profile whatever HOME and XDG_DATA_HOME say.
    QTest::newRow("local application data")
        << "<dir>/home"
        << "<dir>/data" << perUserDataFolder(m_dir) + QStringLiteral("/pelmclient");
    // The remaining rows depend on HOME and XDG_DATA_HOME, which do not decide the folder on
    // Windows.
    return;
#endif
    QTest::newRow("home folder") << "<dir>/home" << unset << "<dir>/home/.local/share/pelmclient";
    QTest::newRow("XDG_DATA_HOME") << "<dir>/home"
                                   << "<dir>/data"
                                   << "<dir>/data/pelmclient";
    QTest::newRow("no HOME: refused") << unset << unset << "";
    QTest::newRow("empty HOME: refused") << "" << unset << "";
    // A relative XDG_DATA_HOME doesn't count, and without HOME there is nothing to fall back on,
    // so the result is a refusal and not a folder under the working directory.
    QTest::newRow("no HOME, relative XDG_DATA_HOME: refused") << unset << "data"
                                                              << "";
    QTest::newRow("no HOME but XDG_DATA_HOME") << unset << "<dir>/data"
                                               << "<dir>/data/pelmclient";
}

// Sets both variables for the row, parses twice, restores them, and only then compares, so a
// failing row can't leave its environment to the next one.
void TestCommandLine::userFolder() {
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, folder);
    const auto fill = [this](QString text) {
        return text.replace(QStringLiteral("<dir>"), m_dir.path());
    };
    // qgetenv gives a null array for an unset variable, which lets the restoring step below unset
    // it again instead of leaving it empty.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const auto set = [](const char* name, const QString& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("HOME", fill(home));
    set("XDG_DATA_HOME", fill(dataHome));
    const CommandLine result =
        core::parseCommandLine({QStringLiteral("pelmclient"), QStringLiteral("--user-folder")});
    // Parsed under the same environment because the help text names the per-user folder; it must
    // show the folder that --user-folder would choose.
    const CommandLine help =
        core::parseCommandLine({QStringLiteral("pelmclient"), QStringLiteral("--help")});
    set("HOME", savedHome.isNull() ? QString() : QString::fromLocal8Bit(savedHome));
    set("XDG_DATA_HOME", savedData.isNull() ? QString() : QString::fromLocal8Bit(savedData));

    if (folder.isEmpty()) {
        QCOMPARE(result.action, Action::Error);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.output,
                 QStringLiteral("pelmclient: there is no per-user data folder (is HOME set?).\n"));
        // With no per-user folder to name, help must not print a path built from a missing home,
        // such as a bare "/.local/share".
        QVERIFY2(!help.output.contains(QLatin1String("/.local/share")), qPrintable(help.output));
        return;
    }
    QCOMPARE(result.action, Action::Run);
    QCOMPARE(result.folder, fill(folder));
    QVERIFY(result.createFolder);
    // The Windows row names a folder in the real profile, which may well exist already, so only
    // paths inside the temporary folder are checked.
    if (folder.startsWith(u"<dir>"))
        QVERIFY(!QFile::exists(fill(folder))); // created at start only
    QVERIFY2(help.output.contains(QDir::toNativeSeparators(fill(folder))), qPrintable(help.output));
}

void TestCommandLine::installedCopy_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>(
        "folder"); // absolute, or relative to the temporary folder; "" for none
    QTest::addColumn<bool>("create");
    const QString perUser = perUserDataFolder(m_dir) + QStringLiteral("/pelmclient");
    // With no option given, the installed flag alone decides: true selects the per-user folder and
    // asks for its creation, false leaves the folder empty, as in the last row.
    QTest::newRow("installed: the user folder") << QStringList{} << true << perUser << true;
    QTest::newRow("installed, --folder wins")
        << QStringList{"--folder", "existing"} << true << "existing" << false;
    QTest::newRow("installed, --user-folder")
        << QStringList{"--user-folder"} << true << perUser << true;
    QTest::newRow("build tree: the executable's folder") << QStringList{} << false << "" << false;
}

void TestCommandLine::installedCopy() {
    QFETCH(QStringList, options);
    QFETCH(bool, installed);
    QFETCH(QString, folder);
    QFETCH(bool, create);
    // parse_data makes this folder as well; making it again lets this slot run by itself, and
    // mkpath accepts a folder that exists.
    QDir(m_dir.path()).mkpath(QStringLiteral("existing"));
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Leads the per-user folder into the temporary one, where perUserDataFolder() expects it,
    // except on Windows.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString current = QDir::currentPath();
    // The row with "--folder existing" gives a relative path, which is looked up from the working
    // directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const CommandLine result =
        core::parseCommandLine(QStringList{QStringLiteral("pelmclient")} << options, installed);
    QVERIFY(QDir::setCurrent(current));
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(result.action, Action::Run);
    // QDir::filePath returns an absolute path unchanged, so the per-user folder passes through as
    // it is while "existing" gets the temporary folder in front.
    QCOMPARE(result.folder, folder.isEmpty() ? QString() : QDir(m_dir.path()).filePath(folder));
    QCOMPARE(result.createFolder, create);
}

// The parents "home" and "share" don't exist either, so createPrivateFolder has to make the whole
// chain. Qt reports the current user's rights (0x0700) next to the owner's, so both mode
// comparisons mask them out and look at owner, group and others.
void TestCommandLine::privateFolder() {
    const QString fresh = m_dir.filePath(QStringLiteral("home/share/pelmclient"));
    QVERIFY(core::createPrivateFolder(fresh));
    QVERIFY(QFileInfo(fresh).isDir());
#ifndef Q_OS_WIN
    // Windows has no mode bits: a folder in the user's profile is private by its access list.
    QCOMPARE(QFileInfo(fresh).permissions() & ~QFileDevice::Permissions(0x0700),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A folder the user made keeps its mode.
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    // Rights for others are what a private folder would lack, so if createPrivateFolder tightened
    // an existing folder, the comparison below would show it.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(shared, open));
    QVERIFY(core::createPrivateFolder(shared));
    QCOMPARE(QFileInfo(shared).permissions() & ~QFileDevice::Permissions(0x0700), open);
#endif
    // Under a file, nothing can be made.
    QFile file(m_dir.filePath(QStringLiteral("plain")));
    // Opening for writing creates the file, which then stands where a parent folder would be
    // needed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(!core::createPrivateFolder(file.fileName() + QStringLiteral("/sub")));
}

void TestCommandLine::settingsFileFollowsFolder() {
    const QString executable = QCoreApplication::applicationDirPath();
    // Must run while no program folder is set: the path then falls back to the executable's own
    // folder. The file name comes from this test program, here "tst_commandline".
    QCOMPARE(core::settingsFilePath(), executable + QStringLiteral("/tst_commandline.ini"));
    core::setProgramFolder(m_dir.path());
    QCOMPARE(core::settingsFilePath(), m_dir.path() + QStringLiteral("/tst_commandline.ini"));
    QCOMPARE(core::systemPath(QStringLiteral("Relays.txt")),
             m_dir.path() + QStringLiteral("/System/Relays.txt"));
    // The program folder is shared by the whole process; an empty one brings back the executable's
    // folder for the slots that follow.
    core::setProgramFolder(QString());
}

void TestCommandLine::clientAnswersWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "pelmclient 0.4.05\n"
                             << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--folder <DIR>"
                          << "";
    // The message quotes the folder as it was typed, not the absolute path it would resolve to.
    QTest::newRow("missing folder")
        << QStringList{"--folder", "nowhere"} << 2 << ""
        << "pelmclient: the program folder \"nowhere\" does not exist.\n";
    QTest::newRow("unknown option") << QStringList{"--send-now"} << 2 << ""
                                    << "Try 'pelmclient --help' for more.";
}

// Checks the streams separately: answers belong on standard output and errors on standard error.
// Hidden entries are part of the final listing, so a dot file left by the client would fail the
// test too.
void TestCommandLine::clientAnswersWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // New for each row, so the closing listing can demand exactly one entry, the copied client.
    QTemporaryDir folder;
    const QString name = core::executableName(QStringLiteral("pelmclient"));
    const QString client = folder.filePath(name);
    // PELM_CLIENT must be defined by the build as a string literal with the path of the built
    // client. Running a copy keeps the build folder's other files out of the listing.
    QVERIFY(QFile::copy(QStringLiteral(PELM_CLIENT), client));
    QFile::setPermissions(client, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const Run run = runClient(folder.path(), arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // contains() accepts any text when nothing is expected, so a stream that should stay silent
    // needs this exact comparison.
    if (out.isEmpty())
        QCOMPARE(run.out, QString());
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    // No file was touched: the folder holds the program alone.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{name});
}

// Creates a QCoreApplication only, which is enough for QProcess and applicationDirPath() and lets
// the test itself run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
