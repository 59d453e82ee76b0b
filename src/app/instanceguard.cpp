#include "app/instanceguard.h"
#include "core/commandline.h"
#include "core/instancelock.h"
#include "core/textlines.h"
#include "dialogs/errorreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

// One copy of the program at a time: a lock file named after the executable's own name in
// the runtime folder, and one in the program folder. The first names no program folder, so
// two copies of one executable with different --folder arguments refuse each other, as two
// starts of the same program should; the second keeps copies with other runtime folders or
// other names off a folder already in use.

QString applicationTitle() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    return executable.completeBaseName();
#else
    return executable.fileName(); // no extension to drop: a dot belongs to the name
#endif
}

QString instanceRefusalText(const QString& title) {
    return QStringLiteral("You can only have one instance of [") + core::upperAscii(title) +
           QStringLiteral("] running at one time.");
}

QString instanceLockPath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + title + QStringLiteral(".lock");
}

namespace {

InstanceLockState keepLock(const QString& path, QString* problem) {
    // Held for the life of the process.
    static std::vector<core::InstanceLock> held;
    core::InstanceLock lock = core::takeInstanceLock(path);
    switch (lock.state) {
    case core::InstanceLock::State::Taken:
        held.push_back(std::move(lock));
        return InstanceLockState::Taken;
    case core::InstanceLock::State::HeldByAnother:
        return InstanceLockState::HeldByAnother;
    case core::InstanceLock::State::Failed:
        break;
    }
    if (problem)
        *problem = lock.problem;
    return InstanceLockState::Failed;
}

} // namespace

InstanceLockState lockSingleInstance(const QString& title, QString* problem) {
    return keepLock(instanceLockPath(title), problem);
}

QString folderLockPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("pelmclient.lock"));
}

InstanceLockState lockProgramFolder(const QString& folder, QString* problem) {
    return keepLock(folderLockPath(folder), problem);
}

bool guardSingleInstance(int* exitCode, const QString& folder) {
    const QString title = applicationTitle();
    QString problem;
    InstanceLockState state = lockSingleInstance(title, &problem);
    if (state == InstanceLockState::Taken && !folder.isEmpty() &&
        lockProgramFolder(folder) == InstanceLockState::HeldByAnother)
        state = InstanceLockState::HeldByAnother;
    if (state == InstanceLockState::Taken)
        return true;
    const bool refused = state == InstanceLockState::HeldByAnother;
    const QString text =
        refused ? instanceRefusalText(title)
                : problem + QStringLiteral("\n\nThe program keeps this file while it runs, so "
                                           "that only one copy runs at a time; it cannot start "
                                           "without it.");
    // Also on the error output, for a start from a terminal.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (refused)
        QMessageBox::information(nullptr, core::programDisplayName(), text, QMessageBox::Ok);
    else
        reportFailure(nullptr, text);
    *exitCode = refused ? 0 : 1;
    return false;
}
