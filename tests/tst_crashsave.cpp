// Kills a process in the middle of each kind of save the client does, many times at random
// moments: the file must be the old version or the new one, the archive its complete entries,
// and no temporary file may be left behind.
#include "core/archive.h"
#include "core/configfile.h"
#include "core/textfile.h"
#include "fakes/savecases.h"
#include "settings/inifile.h"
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
        IniFile ini = IniFile::fromBytes(savecases::bigSettings());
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
        const QStringList left =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
    }
    if (kind == u"archive")
        qInfo("%d of %d kills cut an append short", cutAppends, kKills);
}

QTEST_GUILESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
