#include "core/programfolder.h"

#include <QCoreApplication>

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

void setProgramFolder(const QString& folder) { folderOverride() = folder; }

QString programPath(const QString& relative) { return programFolder() + u'/' + relative; }

QString systemPath(const QString& name) { return programPath(QStringLiteral("System/") + name); }

QString executableName(const QString& bareName) {
#ifdef Q_OS_WIN
    return bareName + QStringLiteral(".exe");
#else
    return bareName;
#endif
}

} // namespace core
