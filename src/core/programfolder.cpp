/*
 * Builds the client's paths from one base folder: an override held for the whole process when one
 * is set, otherwise the folder of the executable. Settings and System paths go through
 * programPath, which asks for the base on each call, so a new override affects only paths built
 * after it.
 */
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace core {

namespace {
// A static inside the function is built on first use, so it is ready whenever the first caller
// comes.
QString& folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

// An empty folder removes the override.
void setProgramFolder(const QString& folder) {
    folderOverride() = folder;
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    // What the toolkit itself reads once the application object exists.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
#endif
    return QString();
}

// The last isDir check accepts a folder that something else created between the first check and
// mkdir.
bool createPrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // Made with its mode at once, so that it is never open to others for a moment.
    return QDir().mkdir(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(folder).isDir();
}

QString programPath(const QString& relative) {
    return programFolder() + u'/' + relative;
}

QString systemPath(const QString& name) {
    return programPath(QStringLiteral("System/") + name);
}

QString settingsFilePath() {
    // Only the last suffix is dropped: "pelm.client.exe" gives "pelm.client.ini".
    return programPath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                       QStringLiteral(".ini"));
}

QString executableName(const QString& bareName) {
#ifdef Q_OS_WIN
    return bareName + QStringLiteral(".exe");
#else
    return bareName;
#endif
}

} // namespace core
