/*
 * Lists a folder's entries as paths and deletes the files in it that match a mask, both one level
 * deep through QDir.
 */
#include "core/poolfolders.h"

#include <QDir>
#include <QFile>

namespace core {

QStringList listFolder(const QString& folder) {
    QStringList lines;
    const QDir dir(folder);
    if (!dir.exists())
        return lines;
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        lines.append(folder + u'/' + name);
    return lines;
}

QString deleteFolderFiles(const QString& folder, const QString& mask, const QString& action) {
    if (folder.isEmpty() || mask.isEmpty() || action.isEmpty())
        return QStringLiteral("Invalid parameter!");
    // The comparison is case-sensitive, so "del" is an unknown action too: it deletes nothing and
    // returns the same empty text as a finished delete.
    if (action != u"Del")
        return QString();
    // "*.*" matches names without a dot too, as on the system the mask comes from.
    const QString filter = mask == u"*.*" ? QStringLiteral("*") : mask;
    const QDir dir(folder);
    // QDir::Dirs is left out, so sub-folders never reach the loop.
    const QStringList names =
        dir.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        QFile::remove(folder + u'/' + name);
    return QString();
}

} // namespace core
