#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace core {

// The lock file that keeps a second copy of the program from running. It names the process
// that holds it (the toolkit's lock file format) and lives as long as that process.
struct InstanceLock {
    enum class State {
        Taken,         // this process holds the lock (in file)
        HeldByAnother, // a running process holds it
        Failed,        // the lock file cannot be made or a stale one cannot be removed
    };
    State state = State::Failed;
    std::unique_ptr<QLockFile> file; // Taken: released when this is destroyed
    std::shared_ptr<void> mutex;     // Taken, on Windows: the named mutex, closed with this
    QString problem;                 // Failed: what failed, the path and the system's reason

    InstanceLock();
    InstanceLock(InstanceLock&&) noexcept;
    InstanceLock& operator=(InstanceLock&&) noexcept;
    ~InstanceLock();
};

// On Windows the lock is the named mutex the system keeps for its holder (named after path),
// never stale: it goes when its process ends, however it ends.
// Elsewhere: takes the lock file at path. Waits up to 100 ms for a copy that is starting at the
// same moment. A lock file that names no running process (a process that has ended, or an empty or
// unreadable file) is stale and taken over.
InstanceLock takeInstanceLock(const QString& path);

} // namespace core
