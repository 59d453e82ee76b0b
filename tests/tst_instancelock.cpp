// The single-instance lock tells the truth: a lock file that names no running process is
// taken over; a running copy's lock refuses; a lock that cannot be made, in a folder that is
// read-only, full or missing, is reported with the file's path and the system's reason.

#include "core/instancelock.h"

#include "support/clientprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using core::InstanceLock;
using State = core::InstanceLock::State;

Q_DECLARE_METATYPE(core::InstanceLock::State)

namespace {

// A folder for lock files that can be made read-only or full as a real one is: a small tmpfs
// where this process may mount one (the administrator); otherwise a folder without write
// permission (a user) and a file-size limit of 0 while the lock is taken (the system then
// refuses every write of a file as a full disk does, with its own reason).
class LockFolder {
public:
    enum class Kind { Writable, ReadOnly, Full, Missing };

    explicit LockFolder(Kind kind) : m_kind(kind) {
        m_mounted = run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                         QStringLiteral("-o"), QStringLiteral("size=64k,mode=0700"),
                         QStringLiteral("tmpfs"), m_dir.path()});
    }
    ~LockFolder() {
        if (m_mounted)
            run({QStringLiteral("umount"), QStringLiteral("-l"), m_dir.path()});
        else
            QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    }

    QString path() const {
        return m_kind == Kind::Missing ? m_dir.filePath(QStringLiteral("gone")) : m_dir.path();
    }
    QString lockPath() const { return path() + QStringLiteral("/pelmclient.lock"); }
    bool mounted() const { return m_mounted; }

    // Brings the folder into its kind (after the test has put its files in); false with a
    // reason to skip when this process cannot.
    bool prepare(QString* skip) {
        switch (m_kind) {
        case Kind::Writable:
        case Kind::Missing:
            return true;
        case Kind::ReadOnly:
            if (m_mounted)
                return run({QStringLiteral("mount"), QStringLiteral("-o"),
                            QStringLiteral("remount,ro"), m_dir.path()});
#ifdef Q_OS_UNIX
            if (::geteuid() != 0)
                return QFile::setPermissions(m_dir.path(),
                                             QFileDevice::ReadOwner | QFileDevice::ExeOwner);
#endif
            *skip = QStringLiteral("the administrator writes every folder, and mount is refused");
            return false;
        case Kind::Full:
            if (m_mounted)
                fill();
            return true;
        }
        return false;
    }

    // What the system says when a file cannot be made here.
    QString reason() const {
        switch (m_kind) {
        case Kind::ReadOnly:
            return m_mounted ? QStringLiteral("Read-only file system")
                             : QStringLiteral("Permission denied");
        case Kind::Full:
            return m_mounted ? QStringLiteral("No space left on device")
                             : QStringLiteral("File too large");
        case Kind::Missing:
            return QStringLiteral("No such file or directory");
        case Kind::Writable:
            break;
        }
        return QString();
    }

    InstanceLock take() const {
#ifdef Q_OS_UNIX
        if (m_kind == Kind::Full && !m_mounted) {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit none = saved;
            none.rlim_cur = 0;
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &none);
            InstanceLock lock = core::takeInstanceLock(lockPath());
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            return lock;
        }
#endif
        return core::takeInstanceLock(lockPath());
    }

private:
    static bool run(const QStringList& command) {
        QProcess process;
        process.start(command.first(), command.mid(1));
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    void fill() const {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A lock file in the toolkit's format: process id, program name, host name.
QByteArray lockNaming(qint64 pid, const QString& program) {
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// The id of a process that has ended.
qint64 endedProcess() {
    QProcess process;
    process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.kill();
    process.waitForFinished();
    return pid;
}

QByteArray existingLock(const QString& which) {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (which == QLatin1String("empty"))
        return QByteArray("");
    if (which == QLatin1String("garbage"))
        return QByteArray("\xff\xfe not a lock file\r\n\0\0", 22);
    if (which == QLatin1String("ended"))
        return lockNaming(endedProcess(), QStringLiteral("pelmclient"));
    if (which == QLatin1String("reused")) // this process runs, but is another program
        return lockNaming(QCoreApplication::applicationPid(), QStringLiteral("pelmclient"));
    if (which == QLatin1String("running"))
        return lockNaming(QCoreApplication::applicationPid(), self);
    return QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(LockFolder::Kind)

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void take_data();
    void take();
    void secondTakingRefused();
    void clientStartsOverAStaleLock();
    void clientReportsALockItCannotMake();
};

void TestInstanceLock::take_data() {
    QTest::addColumn<LockFolder::Kind>("kind");
    QTest::addColumn<QString>("existing"); // the lock file found there, "none" for none
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("action"); // with Failed: what could not be done to the file

    using Kind = LockFolder::Kind;
    QTest::newRow("no lock file") << Kind::Writable << "none" << State::Taken << "";
    QTest::newRow("empty lock file: taken over") << Kind::Writable << "empty" << State::Taken << "";
    QTest::newRow("garbage lock file: taken over")
        << Kind::Writable << "garbage" << State::Taken << "";
    QTest::newRow("lock of an ended process: taken over")
        << Kind::Writable << "ended" << State::Taken << "";
    QTest::newRow("process id used by another program: taken over")
        << Kind::Writable << "reused" << State::Taken << "";
    QTest::newRow("lock of a running copy")
        << Kind::Writable << "running" << State::HeldByAnother << "";
    QTest::newRow("read-only folder") << Kind::ReadOnly << "none" << State::Failed << "create";
    QTest::newRow("read-only folder, lock of an ended process")
        << Kind::ReadOnly << "ended" << State::Failed << "remove";
    QTest::newRow("read-only folder, garbage lock file")
        << Kind::ReadOnly << "garbage" << State::Failed << "remove";
    QTest::newRow("read-only folder, lock of a running copy")
        << Kind::ReadOnly << "running" << State::HeldByAnother << "";
    QTest::newRow("full folder") << Kind::Full << "none" << State::Failed << "create";
    // Empty: a file with bytes would free room when it goes, and the lock would fit.
    QTest::newRow("full folder, empty lock file")
        << Kind::Full << "empty" << State::Failed << "create";
    QTest::newRow("missing folder") << Kind::Missing << "none" << State::Failed << "create";
}

void TestInstanceLock::take() {
#ifdef Q_OS_WIN
    QSKIP("on Windows the lock is the system's named mutex: there is no lock file");
#endif
    QFETCH(LockFolder::Kind, kind);
    QFETCH(QString, existing);
    QFETCH(State, state);
    QFETCH(QString, action);

    LockFolder folder(kind);
    if (existing != QLatin1String("none")) {
        QFile file(folder.lockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existingLock(existing));
    }
    QString skip;
    if (!folder.prepare(&skip))
        QSKIP(qPrintable(skip));

    const InstanceLock lock = folder.take();
    QCOMPARE(lock.state, state);
    if (state == State::Taken) {
        // The file now names this process.
        QVERIFY(lock.file);
        qint64 pid = 0;
        QVERIFY(QLockFile(folder.lockPath()).getLockInfo(&pid, nullptr, nullptr));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
    if (state == State::Failed) {
        QCOMPARE(lock.problem, QStringLiteral("Cannot %1 file \"%2\": %3")
                                   .arg(action, folder.lockPath(), folder.reason()));
    } else {
        QCOMPARE(lock.problem, QString());
    }
}

void TestInstanceLock::secondTakingRefused() {
    LockFolder folder(LockFolder::Kind::Writable);
    InstanceLock first = core::takeInstanceLock(folder.lockPath());
    QCOMPARE(first.state, State::Taken);
    QCOMPARE(core::takeInstanceLock(folder.lockPath()).state, State::HeldByAnother);
    // Another lock's name does not interfere.
    QCOMPARE(core::takeInstanceLock(folder.lockPath() + QStringLiteral("-other")).state,
             State::Taken);
    // Released at the end of its holder: free again, and no guard file is left behind.
    first = InstanceLock();
    QVERIFY(!QFileInfo::exists(folder.lockPath()));
    QCOMPARE(core::takeInstanceLock(folder.lockPath()).state, State::Taken);
    QVERIFY(!QFileInfo::exists(folder.lockPath() + QStringLiteral(".rmlock")));
}

void TestInstanceLock::clientStartsOverAStaleLock() {
#ifdef Q_OS_WIN
    QSKIP("on Windows the lock is the system's named mutex: there is no lock file");
#endif
    QTemporaryDir bin;
    QTemporaryDir runtime;
    QTemporaryDir program;
    QFile garbage(runtime.filePath(QStringLiteral("pelmclient.lock")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.close(); // empty, as a start that failed halfway leaves it
    Client client(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    client.start(program.path());
    // The main window opens (the data files it lacks are reported, as at any start).
    QVERIFY2(client.waitFor(QStringLiteral("alive")), qPrintable(client.output()));
    QVERIFY(!client.said(QStringLiteral("refused")));
    qint64 pid = 0;
    QVERIFY(QLockFile(runtime.filePath(QStringLiteral("pelmclient.lock")))
                .getLockInfo(&pid, nullptr, nullptr));
    QCOMPARE(pid, client.process.processId());
}

void TestInstanceLock::clientReportsALockItCannotMake() {
#ifdef Q_OS_WIN
    QSKIP("on Windows the lock is the system's named mutex: there is no lock file");
#endif
    QTemporaryDir bin;
    // The toolkit makes a runtime folder of the user's writable again: it must be mounted
    // read-only.
    LockFolder runtime(LockFolder::Kind::ReadOnly);
    QString skip;
    if (!runtime.mounted())
        QSKIP("mount is refused");
    QVERIFY(runtime.prepare(&skip));
    QTemporaryDir program;
    Client client(bin.path(), QStringLiteral("pelmclient"), runtime.path());
    client.start(program.path());
    QVERIFY(client.process.waitForFinished(30000));
    QCOMPARE(client.process.exitCode(), 1);
    const QString problem =
        QStringLiteral("Cannot create file \"%1\": %2")
            .arg(runtime.path() + QStringLiteral("/pelmclient.lock"), runtime.reason());
    QVERIFY2(client.output().startsWith(QStringLiteral("error:") + problem),
             qPrintable(client.output()));
    QVERIFY(!client.said(QStringLiteral("refused")));
    QVERIFY(QString::fromLocal8Bit(client.process.readAllStandardError()).contains(problem));
    // Nothing was read or written: the program folder is as it was.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
