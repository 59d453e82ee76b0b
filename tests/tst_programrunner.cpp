// The remailer and everything it starts end with the run: a Stop, or the run's end when the
// client closes, leaves no process of the run behind, even one that ignores the stop (TERM;
// on Windows the console break event).
#include "core/processgroup.h"
#include "core/programrunner.h"
#include "support/processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The stand-in remailer's child, once both have started (fake-record/hang-pids.txt).
qint64 waitForChild(const QString& folder) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile f(folder + QStringLiteral("/fake-record/hang-pids.txt"));
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> ids = f.readAll().split('\n');
            bool ok = false;
            const qint64 pid = ids.value(1).trimmed().toLongLong(&ok);
            if (ok)
                return pid;
        }
        QTest::qWait(20);
    }
    return 0;
}

// Sets the stand-in's behaviour for the life of the object.
class FakeEnvironment {
public:
    explicit FakeEnvironment(const QByteArray& ignoring) {
        qputenv("PELM_FAKE_HANG", "1");
        qputenv("PELM_FAKE_IGNORE_STOP", ignoring);
    }
    ~FakeEnvironment() {
        qunsetenv("PELM_FAKE_HANG");
        qunsetenv("PELM_FAKE_IGNORE_STOP");
    }
};

} // namespace

class TestProgramRunner : public QObject {
    Q_OBJECT

private slots:
    void nothingOutlivesTheRun_data();
    void nothingOutlivesTheRun();
};

void TestProgramRunner::nothingOutlivesTheRun_data() {
    // Who ignores the stop: "1" the remailer and its child, "child" the child alone.
    QTest::addColumn<QByteArray>("ignoring");
    QTest::addColumn<QString>("end"); // "stop": Stop or a close; "client gone": it went away
    for (const char* end : {"stop", "client gone"}) {
        QTest::addRow("remailer and its child ignore the stop, %s", end)
            << QByteArray("1") << QString::fromLatin1(end);
        QTest::addRow("the remailer ends, its child ignores the stop, %s", end)
            << QByteArray("child") << QString::fromLatin1(end);
    }
}

void TestProgramRunner::nothingOutlivesTheRun() {
    QFETCH(QByteArray, ignoring);
    QFETCH(QString, end);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const FakeEnvironment environment(ignoring);
    const QString remailer = QStringLiteral(PELM_FAKE_REMAILER);
    qint64 childPid = 0;
    if (end == u"stop") {
        core::ProgramRun run(remailer, QStringList(), folder.path(), QStringLiteral("pelm -send"));
        QTimer::singleShot(0, [&] {
            childPid = waitForChild(folder.path());
            run.stop();
        });
        QCOMPARE(run.exec().kind, core::ProgramEnd::Stopped);
    } else {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(folder.path());
        core::runUnderWatchdog(*process, remailer, {});
        process->start();
        QVERIFY(process->waitForStarted());
        childPid = waitForChild(folder.path());
#ifdef Q_OS_WIN
        // The client dies (killed included): the system closes its handles, and the job's
        // last one ends what the job holds.
        process.reset();
#else
        // The client dies (kill -9 included): nothing but the closing of its pipe is left to
        // end the group.
        process->closeWriteChannel();
        QVERIFY(process->waitForFinished(10000));
#endif
    }
    QVERIFY(childPid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(childPid), 10000);
}

QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_programrunner.moc"
