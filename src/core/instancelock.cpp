#include "core/instancelock.h"

#include "core/errors.h"
#include "core/fileaccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#endif
#ifdef Q_OS_WIN
#include <QCryptographicHash>
#include <QDir>

#include <windows.h>
#endif

namespace core {

InstanceLock::InstanceLock() = default;
InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;
InstanceLock::~InstanceLock() = default;

namespace {

// Long enough for a copy that is starting to have written its lock file.
constexpr int kStartingCopyMs = 100;

InstanceLock outcome(InstanceLock::State state, const QString& problem = QString()) {
    InstanceLock lock;
    lock.state = state;
    lock.problem = problem;
    return lock;
}

// Whether the lock file names a process that runs. The toolkit takes over a lock of an
// ended process by itself; one it could not remove, and an empty or garbled file, come here.
// A process on another machine cannot be asked and counts as running.
bool namesRunningProcess(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    if (!lock.getLockInfo(&pid, &host, nullptr))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
#ifdef Q_OS_UNIX
    return !(::kill(pid_t(pid), 0) == -1 && errno == ESRCH);
#elif defined(Q_OS_WIN)
    // A process that cannot be opened for lack of rights still runs; one that is gone does
    // not, and neither does one whose handle is kept open by someone after it ended.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
#else
    return true;
#endif
}

// Why the lock file cannot be made, as the system says it: the toolkit does not tell.
// Empty when making and writing it works after all.
QString whyNotCreated(const QString& path) {
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fileErrorText(QStringLiteral("create"), path, probe.errorString());
    const bool written =
        probe.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n') > 0 &&
        probe.flush();
    const QString reason = probe.errorString();
    probe.close();
    probe.remove();
    return written ? QString() : fileErrorText(QStringLiteral("create"), path, reason);
}

InstanceLock taken(std::unique_ptr<QLockFile> lock) {
    InstanceLock result = outcome(InstanceLock::State::Taken);
    keepFilePrivate(lock->fileName()); // the toolkit makes it as the umask says
    result.file = std::move(lock);
    return result;
}

// After the toolkit could not make the lock file: says why, or takes the lock when the cause
// has passed meanwhile.
InstanceLock notCreated(std::unique_ptr<QLockFile> lock, const QString& path) {
    const QString problem = whyNotCreated(path);
    if (!problem.isEmpty())
        return outcome(InstanceLock::State::Failed, problem);
    if (lock->tryLock(0))
        return taken(std::move(lock));
    if (lock->error() == QLockFile::LockFailedError)
        return outcome(InstanceLock::State::HeldByAnother);
    return outcome(InstanceLock::State::Failed,
                   fileErrorText(QStringLiteral("create"), path, QStringLiteral("Unknown error")));
}

// Removes a stale lock file and takes the lock in its place.
InstanceLock takeOver(std::unique_ptr<QLockFile> lock, const QString& path) {
    // Two copies starting at once must not both remove it: the later one would remove the
    // lock the first has just made. The toolkit's own takeover uses the same guard file. Where
    // the guard cannot be made, no lock file can be made either, and the removal is harmless.
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(kStartingCopyMs) && guard.error() == QLockFile::LockFailedError)
        return outcome(InstanceLock::State::HeldByAnother); // another copy is taking it over
    if (namesRunningProcess(*lock))
        return outcome(InstanceLock::State::HeldByAnother);
    QFile stale(path);
    if (!stale.remove() && stale.exists())
        return outcome(InstanceLock::State::Failed,
                       fileErrorText(QStringLiteral("remove"), path, stale.errorString()));
    if (lock->tryLock(0))
        return taken(std::move(lock));
    if (lock->error() == QLockFile::LockFailedError)
        return outcome(InstanceLock::State::HeldByAnother);
    return notCreated(std::move(lock), path);
}

} // namespace

InstanceLock takeInstanceLock(const QString& path) {
#ifdef Q_OS_WIN
    // "Local\" keeps it to the user's session; a name holds no backslash after it. The
    // lock's own name comes first so that it can be recognised, then a digest of its path,
    // as the lock file's place is its identity elsewhere: the folder's lock is one per program
    // folder, and the one named after the program refuses a second start with any folder.
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toLower();
    const QByteArray digest =
        QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString name =
        QStringLiteral("Local\\") + QFileInfo(path).fileName() + u'-' + QString::fromLatin1(digest);
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(name.utf16()));
    const DWORD error = ::GetLastError();
    if (!mutex)
        return outcome(InstanceLock::State::Failed,
                       QStringLiteral("Cannot create the mutex \"%1\": %2")
                           .arg(name, qt_error_string(int(error))));
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return outcome(InstanceLock::State::HeldByAnother);
    }
    InstanceLock result = outcome(InstanceLock::State::Taken);
    result.mutex = std::shared_ptr<void>(mutex, [](void* handle) { ::CloseHandle(handle); });
    return result;
#else
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole life of the process: never stale by age, only when its process ended.
    lock->setStaleLockTime(0);
    if (lock->tryLock(kStartingCopyMs))
        return taken(std::move(lock));
    if (lock->error() != QLockFile::LockFailedError)
        return notCreated(std::move(lock), path);
    if (namesRunningProcess(*lock))
        return outcome(InstanceLock::State::HeldByAnother);
    return takeOver(std::move(lock), path);
#endif
}

} // namespace core
