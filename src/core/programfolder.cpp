#include "core/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace core {

namespace {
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

void setProgramFolder(const QString& folder) {
    folderOverride() = folder;
}

QString programPath(const QString& relative) {
    return programFolder() + u'/' + relative;
}

QString systemPath(const QString& name) {
    return programPath(QStringLiteral("System/") + name);
}

QString settingsFilePath() {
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
