/*
 * Fills a program folder with the default data files it lacks. The defaults folder is worked out
 * from the executable's folder and handed on as a path, and an empty path means there is nothing
 * to copy. No record of a copy is kept: what already exists in the target decides, so a run after
 * a failure skips the files that arrived.
 */
#include "core/defaultfiles.h"

#include "core/errors.h"
#include "core/programfolder.h"
#include "core/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace core {

QString defaultsFolderBeside(const QString& executableFolder) {
    if (executableFolder.isEmpty())
        return QString();
    // "/usr/bin" gives "/usr/share/pelmclient"; cleanPath resolves the ".." in the text alone.
    const QString folder =
        QDir::cleanPath(executableFolder + QStringLiteral("/../share/pelmclient"));
    return QFileInfo(folder + QStringLiteral("/System")).isDir() ? folder : QString();
}

QString installedDefaultsFolder() {
    return defaultsFolderBeside(executableFolder());
}

QStringList copyMissingDefaults(const QString& defaultsFolder, const QString& programFolder) {
    QStringList copied;
    if (defaultsFolder.isEmpty())
        return copied;
    const QDir defaults(defaultsFolder);
    for (const QString& sub : {QStringLiteral("System"), QStringLiteral("Doc")}) {
        QDirIterator files(defaultsFolder + u'/' + sub, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        // Relative to the defaults folder, so "System/Relays.txt" serves for both source and
        // target.
        QStringList relatives;
        while (files.hasNext())
            relatives.append(defaults.relativeFilePath(files.next()));
        relatives.sort(); // the same order on every file system
        for (const QString& relative : relatives) {
            const QString target = programFolder + u'/' + relative;
            // exists() follows links and is false for a dangling one; the second test leaves such
            // a link alone.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                continue;
            QFile source(defaults.filePath(relative));
            if (!source.open(QIODevice::ReadOnly))
                throwFileError(QStringLiteral("read"), source.fileName(), source.errorString());
            const QByteArray bytes = source.readAll();
            // A missing sub-folder shows up as the write's own failure below.
            QDir().mkpath(QFileInfo(target).absolutePath());
            writeWholeFile(target, bytes);
            copied.append(relative);
        }
    }
    return copied;
}

} // namespace core
