// The remailer and everything it starts end with the run: a Stop, or the run's end when the
// client closes, leaves no process of the group behind, even one that ignores TERM.
#include "core/processgroup.h"
#include "core/programrunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Running, and not a zombie waiting for its parent to collect it.
bool runs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

qint64 waitForPid(const QString& file) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 pid = f.readAll().trimmed().toLongLong(&ok);
            if (ok)
                return pid;
        }
        QTest::qWait(20);
    }
    return 0;
}

} // namespace

class TestProgramRunner : public QObject {
    Q_OBJECT

private slots:
    void nothingOutlivesTheRun_data();
    void nothingOutlivesTheRun();
};

void TestProgramRunner::nothingOutlivesTheRun_data() {
    QTest::addColumn<QString>("remailer"); // shell text of the stand-in remailer
    QTest::addColumn<QString>("end"); // "stop": Stop or a close; "client gone": its pipe closed
    // The child writes its pid and ignores TERM; the remailer waits for it.
    const QString child = QStringLiteral("sh -c 'trap \"\" TERM; echo $$ > child.pid; "
                                         "while :; do sleep 1; done' & ");
    const QString remailerIgnoring =
        QStringLiteral("trap '' TERM; ") + child + QStringLiteral("while :; do sleep 1; done");
    const QString remailerEnding = child + QStringLiteral("wait");
    for (const char* end : {"stop", "client gone"}) {
        QTest::addRow("remailer and its child ignore TERM, %s", end)
            << remailerIgnoring << QString::fromLatin1(end);
        QTest::addRow("the remailer ends, its child ignores TERM, %s", end)
            << remailerEnding << QString::fromLatin1(end);
    }
}

void TestProgramRunner::nothingOutlivesTheRun() {
    QFETCH(QString, remailer);
    QFETCH(QString, end);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("child.pid"));
    qint64 childPid = 0;
    if (end == u"stop") {
        core::ProgramRun run(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), remailer},
                             folder.path(), QStringLiteral("pelm -send"));
        QTimer::singleShot(0, [&] {
            childPid = waitForPid(pidFile);
            run.stop();
        });
        QCOMPARE(run.exec().kind, core::ProgramEnd::Stopped);
    } else {
        // The client dies (kill -9 included): nothing but the closing of its pipe is left to
        // end the group.
        QProcess process;
        process.setWorkingDirectory(folder.path());
        core::runUnderWatchdog(process, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), remailer});
        process.start();
        QVERIFY(process.waitForStarted());
        childPid = waitForPid(pidFile);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
    }
    QVERIFY(childPid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!runs(childPid), 10000);
}

QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_programrunner.moc"
