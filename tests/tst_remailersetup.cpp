// What a new user is told when the program folder lacks the remailer: which of "pelm" and
// "pelm.cfg" is missing (a remailer on PATH counts), the folder, the next step and, for an
// install, the example configuration, all within what the message box shows.

#include "core/programfolder.h"
#include "core/remailersetup.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks what a first start without the remailer reports: which files are missing, where an
// install keeps its example configuration, and how the advice text is put together within a length
// limit. Methods ending in _data fill tables, and Qt Test runs the slot of the same name once per
// row, while exampleOfAnInstall stands alone and builds its own folders. File lookups work on
// temporary folders and a replaced PATH, so a remailer installed on the machine does not change
// the result. The advice rows pass folder names as plain text, so those folders need not exist.
class TestRemailerSetup : public QObject {
    Q_OBJECT
private slots:
    void missingFiles_data();
    void missingFiles();
    void exampleOfAnInstall();
    void advice_data();
    void advice();
};

void TestRemailerSetup::missingFiles_data() {
    // The entries are keywords for the test's setup, not just file names: "cfg folder" creates a
    // directory called pelm.cfg, and "pelm on PATH" puts the program outside the program folder.
    QTest::addColumn<QStringList>("present"); // "pelm", "pelm.cfg", "cfg folder", "pelm on PATH"
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("nothing") << QStringList{} << QStringList{"pelm", "pelm.cfg"};
    QTest::newRow("remailer only") << QStringList{"pelm"} << QStringList{"pelm.cfg"};
    QTest::newRow("configuration only") << QStringList{"pelm.cfg"} << QStringList{"pelm"};
    QTest::newRow("both") << QStringList{"pelm", "pelm.cfg"} << QStringList{};
    QTest::newRow("remailer on PATH") << QStringList{"pelm on PATH", "pelm.cfg"} << QStringList{};
    // Something called pelm.cfg exists here, yet it is a directory, so the name being taken is not
    // enough to count as present.
    QTest::newRow("configuration a folder")
        << QStringList{"pelm", "cfg folder"} << QStringList{"pelm.cfg"};
}

void TestRemailerSetup::missingFiles() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, missing);
    ProgramFolder folder;
    QTemporaryDir path;
    if (present.contains(QStringLiteral("pelm")))
        folder.installFakeRemailer();
    if (present.contains(QStringLiteral("pelm on PATH"))) {
        const QString onPath = path.filePath(core::executableName(QStringLiteral("pelm")));
        QVERIFY(QFile::copy(QStringLiteral(PELM_FAKE_REMAILER), onPath));
        // A program found through PATH has to be executable on Unix, so the copy gets that right
        // explicitly instead of relying on the source file's mode.
        QVERIFY(QFile::setPermissions(onPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    if (present.contains(QStringLiteral("pelm.cfg")))
        folder.write("pelm.cfg", "Outfile=false\r\n");
    if (present.contains(QStringLiteral("cfg folder")))
        folder.makeFolder(QStringLiteral("pelm.cfg"));
    // Set in every row, after the optional copy: the folder is empty unless the row asked for
    // "pelm on PATH". The named object keeps the override in force until the function returns.
    const PathOverride onlyThere(path.path());
    // Taken by reference because the fetched list itself is adapted; the rows can then use one
    // spelling on all platforms.
    for (QString& name : missing) {
        if (name == QLatin1String("pelm"))
            name = core::executableName(name); // "pelm.exe" on Windows
    }
    // Comparing whole lists also fixes the order, with the program before its configuration.
    QCOMPARE(core::missingRemailerFiles(), missing);
}

void TestRemailerSetup::exampleOfAnInstall() {
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QCOMPARE(core::exampleConfigBeside(bin), QString()); // a build tree has none
#ifdef Q_OS_WIN
    // The zip keeps it in Examples beside the program, apart from the remailer's own.
    const QString examples = bin + QStringLiteral("/Examples");
#else
    // The examples lie beside bin, not below it, so the lookup has to climb one level from the
    // folder it is given.
    const QString examples = prefix.filePath(QStringLiteral("share/doc/pelmclient/examples"));
#endif
    QVERIFY(QDir().mkpath(examples));
    QFile example(examples + QStringLiteral("/pelm.cfg"));
    QVERIFY(example.open(QIODevice::WriteOnly));
    QCOMPARE(core::exampleConfigBeside(bin), example.fileName());
    // With no folder named before it, the step says "in the program folder"; the full advice below
    // says "there" instead.
    QCOMPARE(core::remailerNextStep(example.fileName()),
             QStringLiteral("Put the remailer's %1, %2 and pelm.cfg in the program folder, or "
                            "start the client with --folder <remailer's folder>.\nExample: %3")
                 .arg(core::executableName(QStringLiteral("pelm")),
                      core::executableName(QStringLiteral("pelmtor")),
                      QDir::toNativeSeparators(example.fileName())));
}

void TestRemailerSetup::advice_data() {
    // Folders are shown as the system writes them, the remailer's programs by their names there.
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    const QString home = QDir::homePath();
    const QString example = QStringLiteral("/usr/share/doc/pelmclient/examples/pelm.cfg");
    const QString step = QStringLiteral("Put the remailer's %1, %2 and pelm.cfg there, or "
                                        "start the client with --folder <remailer's folder>.")
                             .arg(core::executableName(QStringLiteral("pelm")),
                                  core::executableName(QStringLiteral("pelmtor")));
    const QString exampleLine = "\nExample: " + native(example);
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("expected"); // "" where only the limits are checked
    // The home part is shortened to "~": with a home of /home/u the text shows
    // ~/.local/share/pelmclient.
    QTest::newRow("user folder of an install, both missing")
        << home + "/.local/share/pelmclient" << QStringList{"pelm", "pelm.cfg"} << example
        << "The program folder ~" + native("/.local/share/pelmclient") +
               " lacks \"pelm\" and \"pelm.cfg\".\n" + step + exampleLine;
    QTest::newRow("configuration missing, build tree")
        << QStringLiteral("/opt/remailer") << QStringList{"pelm.cfg"} << QString()
        << "The program folder " + native("/opt/remailer") + " lacks \"pelm.cfg\".\n" + step;
    // With a home of /home/u this is /home/ux/remailer. A bare prefix comparison would turn it
    // into "~x/remailer", so the match has to end at a path separator.
    QTest::newRow("a folder merely starting like the home folder")
        << home + "x/remailer" << QStringList{"pelm"} << QString()
        << "The program folder " + native(home + "x/remailer") + " lacks \"pelm\".\n" + step;
    // Off Windows the full text would take 274 characters, and 221 once the example line of 53 is
    // dropped, which fits the limit of 255.
    QTest::newRow("long folder: the example goes")
        << "/srv/" + QString(60, u'r') << QStringList{"pelm", "pelm.cfg"} << example << "";
    // The folder alone has 409 characters, so dropping the example cannot be enough.
    QTest::newRow("very long folder: shortened in the middle")
        << "/srv/" + QString(400, u'r') + "/end" << QStringList{"pelm", "pelm.cfg"} << example
        << "";
}

void TestRemailerSetup::advice() {
    QFETCH(QString, folder);
    QFETCH(QStringList, missing);
    QFETCH(QString, example);
    QFETCH(QString, expected);
    constexpr qsizetype limit = 255;
    const QString text = core::firstStartAdvice(folder, missing, example, limit);
    if (!expected.isEmpty())
        QCOMPARE(text, expected);
    QVERIFY2(text.size() <= limit, qPrintable(text));
    // The next step is never what the limit cuts.
    QVERIFY2(text.contains(QLatin1String("start the client with --folder")), qPrintable(text));
    // Matches just the 409-character row: both ends of the path must survive, as they tell the
    // user which folder is meant.
    if (folder.size() > 200)
        QVERIFY(text.contains(QDir::toNativeSeparators(QStringLiteral("/srv/rr"))) &&
                text.contains(QDir::toNativeSeparators(QStringLiteral("r/end"))));
}

QTEST_MAIN(TestRemailerSetup)
#include "tst_remailersetup.moc"
