// Every file the client writes: created private whatever the umask, modes kept, never written
// or scrubbed through a link where it holds a message or the route, and nothing that is not a
// regular file is opened or waited on.
#include "core/archive.h"
#include "core/configfile.h"
#include "core/editorfiles.h"
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/inifile.h"
#include "core/instancelock.h"
#include "core/outgoingcopy.h"
#include "core/textfile.h"

#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray kOld = "SMTPPort=26\r\n";

// One way the client writes a file, by the name of the file it writes.
struct Writer {
    QString file;    // in the program folder
    bool keepsLinks; // a link at the name is followed (true) or refused
    bool narrows;    // an existing file others can read is made 0600
};

const QList<Writer> kWriters = {
    {QStringLiteral("sendmessage.txt"), false, true},
    {QStringLiteral("System/SentMessages.txt"), false, true},
    {QStringLiteral("socat.txt"), false, false},
    {QStringLiteral("pelmclient.ini"), true, false},
    {QStringLiteral("System/Relays.txt"), true, false},
    {QStringLiteral("pelm.cfg"), true, false},
    {QStringLiteral("scrub"), false, false},
};

Writer writerFor(const QString& name) {
    for (const Writer& writer : kWriters)
        if (writer.file == name)
            return writer;
    return {};
}

QString pathOf(const ProgramFolder& folder, const Writer& writer) {
    // The scrub is tried on the outgoing copy, as after a send.
    return folder.file(writer.file == u"scrub" ? QStringLiteral("sendmessage.txt") : writer.file);
}

void runWriter(const Writer& writer, const QString& path) {
    const QString& f = writer.file;
    if (f == u"sendmessage.txt")
        core::OutgoingCopy(QStringLiteral("To: a@example.com\nSubject: s\n\nbody")).write(path);
    else if (f == u"System/SentMessages.txt")
        core::appendArchiveEntry(path, QStringLiteral("body"), QDateTime::currentDateTime(), {});
    else if (f == u"socat.txt")
        core::writeTextLines(path, {QStringLiteral("socat a b")}, core::FileKind::Route);
    else if (f == u"pelmclient.ini") {
        core::IniFile ini = core::IniFile::load(path);
        ini.setValue(QStringLiteral("Main"), QStringLiteral("Top"), QStringLiteral("7"));
        ini.save(path);
    } else if (f == u"System/Relays.txt")
        core::writeTextLines(path, {QStringLiteral("relay.example.org")});
    else if (f == u"pelm.cfg")
        core::setConfigLines(path, {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=25")}});
    else if (f == u"scrub")
        core::scrubFile(path);
}

mode_t modeOf(const QString& path) {
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

QStringList entriesOf(const QString& folder) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System);
    entries.sort();
    return entries;
}

class UmaskSet {
public:
    explicit UmaskSet(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskSet() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

class TestFileAccess : public QObject {
    Q_OBJECT

private slots:
    void createdPrivate_data();
    void createdPrivate();
    void lockCreatedPrivate();
    void existingModeKept_data();
    void existingModeKept();
    void ownerAndGroupKept();
    void obstacles_data();
    void obstacles();
    void readsNeverWait_data();
    void readsNeverWait();
};

void TestFileAccess::createdPrivate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("mask");
    for (const Writer& writer : kWriters) {
        if (writer.file == u"pelm.cfg")
            continue; // never made by the client
        for (const int mask : {022, 077, 0})
            QTest::addRow("%s, umask %03o", qPrintable(writer.file), mask) << writer.file << mask;
    }
}

void TestFileAccess::createdPrivate() {
    QFETCH(QString, file);
    QFETCH(int, mask);
    const UmaskSet umask(mode_t(mask & 0777));
    ProgramFolder folder;
    const Writer writer = writerFor(file);
    const QString path = pathOf(folder, writer);
    runWriter(writer, path);
    QCOMPARE(modeOf(path), mode_t(0600));
    // Nothing but the file itself is left beside it.
    QCOMPARE(entriesOf(QFileInfo(path).absolutePath()).count(QFileInfo(path).fileName()), 1);
    QCOMPARE(entriesOf(QFileInfo(path).absolutePath()).size(),
             QFileInfo(path).absolutePath() == folder.path() ? 2 : 1); // "System" beside it
}

void TestFileAccess::lockCreatedPrivate() {
    const UmaskSet umask(022);
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("pelmclient.lock"));
    const core::InstanceLock lock = core::takeInstanceLock(path);
    QCOMPARE(lock.state, core::InstanceLock::State::Taken);
    QCOMPARE(modeOf(path), mode_t(0600));
}

void TestFileAccess::existingModeKept_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("before");
    for (const Writer& writer : kWriters) {
        if (writer.file == u"scrub")
            continue;
        for (const int before : {0644, 0640, 0600, 0660})
            QTest::addRow("%s, %03o", qPrintable(writer.file), before) << writer.file << before;
    }
}

// A file that exists keeps its mode; one that holds messages is narrowed when others could
// read it, and the user hears of it once.
void TestFileAccess::existingModeKept() {
    QFETCH(QString, file);
    QFETCH(int, before);
    ProgramFolder folder;
    const Writer writer = writerFor(file);
    const QString path = pathOf(folder, writer);
    folder.write(writer.file, kOld);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
    QStringList told;
    core::setPrivacyNotice([&told](const QString& p) { told.append(p); });
    runWriter(writer, path);
    runWriter(writer, path);
    core::setPrivacyNotice({});
    const bool othersCould = (before & 077) != 0;
    if (writer.narrows) {
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(told, othersCould ? QStringList{path} : QStringList());
    } else {
        QCOMPARE(modeOf(path), mode_t(before));
        QVERIFY(told.isEmpty());
    }
}

// A rewrite by the administrator leaves the file to its owner.
void TestFileAccess::ownerAndGroupKept() {
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs the administrator");
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("pelm.cfg"));
    folder.write(QStringLiteral("pelm.cfg"), "SMTPPort=26\r\n");
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    core::setConfigLines(path, {{QStringLiteral("SMTPPort"), QStringLiteral("SMTPPort=25")}});
    struct stat status = {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, gid_t(65534));
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(folder.read(QStringLiteral("pelm.cfg")), QByteArray("SMTPPort=25\r\n"));
}

void TestFileAccess::obstacles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("obstacle");
    for (const Writer& writer : kWriters)
        for (const char* obstacle : {"symlink", "hard link", "FIFO", "folder", "device"})
            QTest::addRow("%s, %s", qPrintable(writer.file), obstacle)
                << writer.file << QString::fromLatin1(obstacle);
}

// What lies at the file's name instead of a file of its own: refused with a message naming
// the file and what it is, and left exactly as it was; a link at a data file is followed.
void TestFileAccess::obstacles() {
    QFETCH(QString, file);
    QFETCH(QString, obstacle);
    ProgramFolder folder;
    const Writer writer = writerFor(file);
    const QString path = pathOf(folder, writer);
    const QString other = folder.file(QStringLiteral("other.log"));
    const QByteArray name = QFile::encodeName(path);
    folder.write(QStringLiteral("other.log"), kOld);
    QString what;
    bool allowed = false;
    if (obstacle == u"symlink") {
        QVERIFY(::symlink(QFile::encodeName(other).constData(), name.constData()) == 0);
        what = QStringLiteral("symbolic link");
        allowed = writer.keepsLinks;
    } else if (obstacle == u"hard link") {
        QVERIFY(::link(QFile::encodeName(other).constData(), name.constData()) == 0);
        what = QStringLiteral("hard links");
        allowed = writer.keepsLinks;
    } else if (obstacle == u"FIFO") {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        what = QStringLiteral("a named pipe (FIFO), which is not a regular file");
    } else if (obstacle == u"folder") {
        QVERIFY(QDir().mkpath(path));
        what = QStringLiteral("a folder, which is not a regular file");
    } else {
        // The null device's numbers, under a name of the test's own.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node is not allowed here");
        what = QStringLiteral("a device, which is not a regular file");
    }
    const QStringList before = entriesOf(QFileInfo(path).absolutePath());
    struct stat statusBefore = {};
    QVERIFY(::lstat(name.constData(), &statusBefore) == 0);
    try {
        runWriter(writer, path);
        QVERIFY2(allowed, "an obstacle was written through");
    } catch (const core::Failure& failure) {
        QVERIFY2(!allowed, qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)),
                 qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(what), qPrintable(failure.message()));
    }
    QCOMPARE(entriesOf(QFileInfo(path).absolutePath()), before);
    struct stat statusAfter = {};
    QVERIFY(::lstat(name.constData(), &statusAfter) == 0);
    QCOMPARE(statusAfter.st_mode & S_IFMT, statusBefore.st_mode & S_IFMT);
    if (!allowed) {
        QCOMPARE(folder.read(QStringLiteral("other.log")), kOld);
    } else if (obstacle == u"symlink") {
        // Written where the link leads; the link stays.
        QVERIFY(folder.read(QStringLiteral("other.log")) != kOld);
    }
}

void TestFileAccess::readsNeverWait_data() {
    QTest::addColumn<QString>("reader");
    for (const char* reader :
         {"data file", "data text", "whole file", "settings", "archive viewer", "fingerprint"})
        QTest::newRow(reader) << QString::fromLatin1(reader);
}

// A FIFO in a data file's place: every read refuses it at once instead of waiting for a writer.
void TestFileAccess::readsNeverWait() {
    QFETCH(QString, reader);
    ProgramFolder folder;
    const QString path = reader == u"archive viewer" ? core::archivePath()
                                                     : folder.file(QStringLiteral("Warnings.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // A hang is the fault: the alarm ends the test program instead.
    ::alarm(20);
    try {
        if (reader == u"data file")
            core::readDataFileLines(path);
        else if (reader == u"data text")
            core::readDataFileText(path);
        else if (reader == u"whole file")
            core::readWholeFile(path);
        else if (reader == u"settings")
            core::IniFile::load(path);
        else if (reader == u"archive viewer")
            core::readArchiveForViewer();
        else // a file that cannot be read has no fingerprint
            QVERIFY(core::fileFingerprint(path).isEmpty());
        if (reader != u"fingerprint")
            QFAIL("a FIFO was read");
    } catch (const core::Failure& failure) {
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)) &&
                     failure.message().contains(QStringLiteral("FIFO")),
                 qPrintable(failure.message()));
    }
    ::alarm(0);
}

QTEST_GUILESS_MAIN(TestFileAccess)
#include "tst_fileaccess.moc"
