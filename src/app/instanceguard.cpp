#include "app/startup.h"

#include "core/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

// One copy of the program at a time: a lock file named after the executable's own name.
// Copies under other names do not see each other. The lock names no program folder, so
// two copies of one executable with different --folder arguments refuse each other too,
// as two starts of the same program should.

QString applicationTitle() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    return executable.completeBaseName();
#else
    return executable.fileName(); // no extension to drop: a dot belongs to the name
#endif
}

QString instanceRefusalText(const QString& title) {
    QString upper = title;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return QStringLiteral("You can only have one instance of [") + upper +
           QStringLiteral("] running at one time.");
}

QString instanceLockPath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + title + QStringLiteral(".lock");
}

bool lockSingleInstance(const QString& title) {
    // Held for the life of the process; a crashed holder's lock is taken over at once,
    // since its process no longer runs.
    static std::unique_ptr<QLockFile> held;
    auto lock = std::make_unique<QLockFile>(instanceLockPath(title));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(100))
        return false;
    held = std::move(lock);
    return true;
}

bool guardSingleInstance() {
    const QString title = applicationTitle();
    if (lockSingleInstance(title))
        return true;
    const QString text = instanceRefusalText(title);
    // Also on the error output, for a start from a terminal.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::information(nullptr, core::programDisplayName(), text, QMessageBox::Ok);
    return false;
}
