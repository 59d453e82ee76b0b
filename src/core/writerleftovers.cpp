/*
 * Finds files named after a known file plus a dot and six ASCII letters or digits, then scrubs and
 * deletes them. The search only builds a list of paths; removal walks that list, and a last step
 * applies it to fixed names in three program folders.
 */
#include "core/writerleftovers.h"

#include "core/archive.h"
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

// The writer's random part: six ASCII letters or digits.
bool isWriterSuffix(QStringView rest) {
    if (rest.size() != 6)
        return false;
    for (const QChar c : rest) {
        // Spelled out because QChar's own letter test also accepts letters beyond ASCII.
        const char16_t u = c.unicode();
        const bool alnum =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!alnum)
            return false;
    }
    return true;
}

} // namespace

QStringList writerLeftovers(const QString& folder, const QStringList& names) {
    QStringList leftovers;
    const QDir dir(folder);
    // One listing for all the names, matched here: a name pattern per name lists the folder
    // again and matches every entry through a regular expression, a good part of the start.
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    // Paths come out in the order of names, then of entries; a name given twice lists its files
    // twice.
    for (const QString& name : names) {
        const QString prefix = name + u'.';
        for (const QString& entry : entries) {
            // The prefix test must come first, as sliced() needs an entry at least that long. For
            // "pelm.cfg", "pelm.cfg.a1B2c3" leaves "a1B2c3" and matches; "pelm.cfg.bak" leaves
            // three characters and is skipped.
            if (!entry.startsWith(prefix) ||
                !isWriterSuffix(QStringView(entry).sliced(prefix.size())))
                continue;
            const QString path = dir.filePath(entry);
            // QDir::System also lists sockets, pipes and broken links, so a matching name alone is
            // not enough.
            if (isLoneRegularFile(path))
                leftovers.append(path);
        }
    }
    return leftovers;
}

void removeWriterLeftovers(const QString& folder, const QStringList& names) {
    for (const QString& path : writerLeftovers(folder, names)) {
        // Must precede the removal, after which the path no longer leads to the contents.
        scrubFile(path);
        QFile file(path);
        if (!file.remove())
            throwFileError(QStringLiteral("remove"), path, file.errorString());
    }
}

void removeProgramWriterLeftovers() {
    removeWriterLeftovers(programFolder(),
                          {QStringLiteral("pelm.cfg"), QStringLiteral("sendmessage.txt"),
                           QStringLiteral("socat.txt"), QFileInfo(settingsFilePath()).fileName()});
    // A folder that does not exist lists no entries, so nothing happens for it.
    removeWriterLeftovers(programPath(QStringLiteral("System")),
                          {QStringLiteral("ClipboardConversion.txt"),
                           QStringLiteral("GroupHeaders.txt"), QStringLiteral("MailHeaders.txt"),
                           QStringLiteral("NewsHeaders.txt"), QStringLiteral("Relays.txt"),
                           QStringLiteral("Replacement.txt"), QStringLiteral("Warnings.txt")});
    removeWriterLeftovers(programPath(QStringLiteral("Doc")), {QStringLiteral("pelm.html")});
}

} // namespace core
