// Kills a process in the middle of each kind of save the client does, many times at random
// moments: the file must be the old version or the new one, the archive its complete entries,
// and a temporary file that a kill left behind is gone after the next start.
#include "core/archive.h"
#include "core/configfile.h"
#include "core/inifile.h"
#include "core/textfile.h"
#include "core/writerleftovers.h"
#include "fakes/savecases.h"
#include "support/clientprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kKills = 12;

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The two states the file alternates between; the first is written before the writer runs.
QList<QByteArray> versions(const QString& kind, const QString& path) {
    if (kind.startsWith(u"cfg-")) {
        const QByteArray v0 =
            core::withConfigLines(savecases::bigConfig(), savecases::configLines(kind, 0));
        const QByteArray v1 = core::withConfigLines(v0, savecases::configLines(kind, 1));
        return {v0, v1};
    }
    if (kind == u"settings") {
        core::IniFile ini = core::IniFile::fromBytes(savecases::bigSettings());
        ini.setValue(u"Main"_qs, u"Value"_qs, savecases::settingsValue(0));
        const QByteArray v0 = ini.toBytes();
        ini.setValue(u"Main"_qs, u"Value"_qs, savecases::settingsValue(1));
        return {v0, ini.toBytes()};
    }
    if (kind == u"editor") {
        core::writeTextLines(path, savecases::editorLines(1));
        const QByteArray v1 = fileBytes(path);
        core::writeTextLines(path, savecases::editorLines(0));
        return {fileBytes(path), v1};
    }
    return {};
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT
private slots:
    void killDuringSave_data();
    void killDuringSave();
    void startRemovesOnlyWriterLeftovers();
};

void TestCrashSave::killDuringSave_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : savecases::kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestCrashSave::killDuringSave() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path =
        folder.filePath(kind == u"archive" ? u"SentMessages.txt"_qs : u"file.txt"_qs);
    const QList<QByteArray> states = versions(kind, path);
    if (!states.isEmpty()) {
        QVERIFY(states.at(0) != states.at(1));
        core::writeWholeFile(path, states.at(0));
    }
    const QByteArray entry =
        core::archiveEntry(savecases::archiveMessage(), savecases::archiveTime(), {});

    int cutAppends = 0;
    int leftovers = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess writer;
        writer.start(QStringLiteral(PELM_SAVE_WRITER), {kind, path});
        QVERIFY(writer.waitForStarted());
        QVERIFY2(writer.waitForReadyRead(30000), qPrintable(writer.readAllStandardError()));
        // The moment of the kill is the random part of the test: up to a few saves later.
        QThread::usleep(QRandomGenerator::global()->bounded(40000));
        writer.kill();
        QVERIFY(writer.waitForFinished());

        const QByteArray after = fileBytes(path);
        if (kind == u"archive") {
            if (after.size() % entry.size() != 0)
                ++cutAppends;
            // The next append repairs the tail: complete entries and nothing else remain.
            core::appendArchiveEntry(path, savecases::archiveMessage(), savecases::archiveTime(),
                                     {});
            const QByteArray repaired = fileBytes(path);
            QCOMPARE(repaired.size() % entry.size(), 0);
            QVERIFY(repaired == entry.repeated(repaired.size() / entry.size()));
        } else {
            QVERIFY2(
                after == states.at(0) || after == states.at(1),
                qPrintable(QStringLiteral("kill %1 left %2 bytes").arg(kill).arg(after.size())));
        }
        // A kill between the write and the rename leaves the writer's temporary file; the
        // next start removes it (the same step as the program's, for this file's name).
        const QDir dir(folder.path());
        const auto entries = [&dir] {
            return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        if (entries().size() > 1)
            ++leftovers;
        core::removeWriterLeftovers(folder.path(), {QFileInfo(path).fileName()});
        QCOMPARE(entries(), QStringList{QFileInfo(path).fileName()});
    }
    if (kind == u"archive")
        qInfo("%d of %d kills cut an append short", cutAppends, kKills);
    qInfo("%d of %d kills left a temporary file", leftovers, kKills);
}

// The real start scrubs the writer's leftovers of the files it writes whole, and nothing that
// only looks like one: another name, another suffix, a link, a second hard link, a folder.
void TestCrashSave::startRemovesOnlyWriterLeftovers() {
    ProgramFolder folder;
    QTemporaryDir bin;
    QTemporaryDir runtime;
    QTemporaryDir outside;
    folder.write(u"pelm.cfg"_qs, "Outfile=false\r\n");
    folder.write(u"System/Relays.txt"_qs, "mail.example.com:25\r\n");
    const QStringList ours = {u"pelm.cfg.Ab12Cd"_qs,          u"sendmessage.txt.x9Y8z7"_qs,
                              u"socat.txt.ZZZZZZ"_qs,         u"pelmclient.ini.000aaa"_qs,
                              u"System/Relays.txt.QwErTy"_qs, u"System/Warnings.txt.a1B2c3"_qs,
                              u"Doc/pelm.html.a1b2c3"_qs};
    for (const QString& name : ours)
        folder.write(name, "To: someone@example.org\r\n\r\na message in the clear\r\n");
    const QStringList others = {u"pelm.cfg.bak"_qs,
                                u"pelm.cfg.1234567"_qs,
                                u"notes.txt.backup"_qs,
                                u"System/Relays.txt.ab-def"_qs,
                                u"System/Other.txt.Ab12Cd"_qs,
                                u"pelm.cfg.Ab12Cd.old"_qs};
    for (const QString& name : others)
        folder.write(name, "kept");
    const QString target = outside.filePath(u"target"_qs);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not the client's");
    }
    folder.write(u"hardlinked"_qs, "shared blocks");
    const bool symbolicLink = makeSymbolicLink(target, folder.file(u"pelm.cfg.LnK123"_qs));
    if (!symbolicLink)
        qInfo("no symbolic link can be made here: that case is left out");
    QVERIFY(makeHardLink(folder.file(u"hardlinked"_qs), folder.file(u"socat.txt.HardLk"_qs)));
    folder.makeFolder(u"sendmessage.txt.Folder"_qs);

    Client client(bin.path(), u"pelmclient"_qs, runtime.path());
    client.setEnvironment(u"PELM_TEST_CLOSE"_qs, u"1"_qs);
    client.start(folder.path());
    QVERIFY2(client.process.waitForFinished(30000), qPrintable(client.output()));

    for (const QString& name : ours)
        QVERIFY2(!QFileInfo::exists(folder.file(name)), qPrintable(name));
    for (const QString& name : others)
        QCOMPARE(folder.read(name), QByteArray("kept"));
    if (symbolicLink)
        QVERIFY(QFileInfo(folder.file(u"pelm.cfg.LnK123"_qs)).isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("not the client's"));
    QCOMPARE(folder.read(u"socat.txt.HardLk"_qs), QByteArray("shared blocks"));
    QVERIFY(QFileInfo(folder.file(u"sendmessage.txt.Folder"_qs)).isDir());
}

QTEST_GUILESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
