// Default data files of an install: found in share/pelmclient beside the bin folder, copied
// into the program folder when it lacks them, byte for byte, never over a file that exists.

#include "core/defaultfiles.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a file and makes the folders above it. A failed QVERIFY leaves just this helper, not the
// test that called it.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives "<missing>" rather than nothing, so that a test can tell an
// absent file from an empty one.
QByteArray get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDefaultFiles : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so every test starts from fresh defaults and an empty program folder.
    void init();
    void foundBesideBinFolder();
    void copiesWhatIsMissing();
    void neverOverwrites();
    void nothingWithoutDefaults();
    void unwritableFolderReported();

private:
    // Replacing the pointer in init() deletes the folder of the test before, with all that it
    // copied.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_defaults;
    QString m_program;
};

void TestDefaultFiles::init() {
    m_root = std::make_unique<QTemporaryDir>();
    m_defaults = m_root->filePath(QStringLiteral("prefix/share/pelmclient"));
    m_program = m_root->filePath(QStringLiteral("remailer"));
    put(m_defaults + QStringLiteral("/System/Relays.txt"), "relay.example:25\r\n");
    // 0xFF never occurs in UTF-8, so this file survives only a copy made as bytes.
    put(m_defaults + QStringLiteral("/System/Warnings.txt"), QByteArray("caf\xC3\xA9\r\n\xFF\r\n"));
    put(m_defaults + QStringLiteral("/Doc/pelm.html"), "<html></html>\n");
    // Lies among the defaults but is none of the files to copy; copiesWhatIsMissing() checks that
    // it stays behind.
    put(m_defaults + QStringLiteral("/Other/notes.txt"), "not a default of the program folder");
    QVERIFY(QDir().mkpath(m_program));
}

void TestDefaultFiles::foundBesideBinFolder() {
    const QString bin = m_root->filePath(QStringLiteral("prefix/bin"));
    QVERIFY(QDir().mkpath(bin));
    // From prefix/bin the search goes to its sibling prefix/share/pelmclient. Nothing of the kind
    // stands beside "remailer", so that folder gives an empty string.
    QCOMPARE(core::defaultsFolderBeside(bin), QDir::cleanPath(m_defaults));
    // A build tree or a remailer's folder has none.
    QCOMPARE(core::defaultsFolderBeside(m_program), QString());
}

void TestDefaultFiles::copiesWhatIsMissing() {
    const QStringList copied = core::copyMissingDefaults(m_defaults, m_program);
    // The returned names are relative to the program folder and come in a fixed order, which the
    // comparison relies on.
    QCOMPARE(copied,
             QStringList({QStringLiteral("System/Relays.txt"),
                          QStringLiteral("System/Warnings.txt"), QStringLiteral("Doc/pelm.html")}));
    QCOMPARE(get(m_program + QStringLiteral("/System/Warnings.txt")),
             QByteArray("caf\xC3\xA9\r\n\xFF\r\n"));
    QCOMPARE(get(m_program + QStringLiteral("/Doc/pelm.html")), QByteArray("<html></html>\n"));
    QVERIFY(!QFile::exists(m_program + QStringLiteral("/Other")));
    // A second start copies nothing more.
    QCOMPARE(core::copyMissingDefaults(m_defaults, m_program), QStringList());
}

void TestDefaultFiles::neverOverwrites() {
    put(m_program + QStringLiteral("/System/Relays.txt"), "my own relay:25\r\n");
    // An empty file counts as present: a user may have emptied the list on purpose, and it must
    // not fill up again.
    put(m_program + QStringLiteral("/System/Warnings.txt"), "");
    const QStringList copied = core::copyMissingDefaults(m_defaults, m_program);
    QCOMPARE(copied, QStringList({QStringLiteral("Doc/pelm.html")}));
    QCOMPARE(get(m_program + QStringLiteral("/System/Relays.txt")),
             QByteArray("my own relay:25\r\n"));
    QCOMPARE(get(m_program + QStringLiteral("/System/Warnings.txt")), QByteArray());
}

// An empty defaults path, which is what defaultsFolderBeside() gives when it finds none, is
// accepted and creates nothing, not even the System folder.
void TestDefaultFiles::nothingWithoutDefaults() {
    QCOMPARE(core::copyMissingDefaults(QString(), m_program), QStringList());
    QCOMPARE(QDir(m_program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDefaultFiles::unwritableFolderReported() {
    // "System" is a file here, so no data file can be written below it.
    put(m_program + QStringLiteral("/System"), "in the way");
    try {
        core::copyMissingDefaults(m_defaults, m_program);
        QFAIL("no failure reported");
    } catch (const core::Failure& failure) {
        // Relays.txt is the first file that would go below "System", so it is the one the message
        // has to name.
        QVERIFY2(failure.message().contains(
                     QDir::toNativeSeparators(QStringLiteral("System/Relays.txt"))),
                 qPrintable(failure.message()));
    }
    // The file that blocks the way is the user's and is still whole after the failure.
    QCOMPARE(get(m_program + QStringLiteral("/System")), QByteArray("in the way"));
}

QTEST_GUILESS_MAIN(TestDefaultFiles)
#include "tst_defaultfiles.moc"
