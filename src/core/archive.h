#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// The archive of sent messages, "System/SentMessages.txt", and the scrub that overwrites a
// file in place before leaving it empty.
namespace core {

// The archive's path in the program folder.
QString archivePath();

// The most of the archive the viewer shows. The viewer is only a look at the archive (its
// edits are never written back), and a text area takes about a third of a second and
// 30 MB for each MB.
constexpr qint64 kArchiveViewLimit = 2 * 1024 * 1024;

// The archive's text for the viewer: all of it up to the limit; beyond it, the newest entries
// that fit, after a first line that says how much older text is not shown. Throws
// core::Failure when the archive cannot be read (a missing archive included).
QString readArchiveForViewer(qint64 limit = kArchiveViewLimit);

// The date and time separators of a locale's short formats ("/" and ":" where the locale
// writes no numeric date, as the C locale does).
struct DateTimeSeparators {
    QString date = QStringLiteral("/");
    QString time = QStringLiteral(":");
};
DateTimeSeparators separatorsOf(const QLocale& locale);
DateTimeSeparators systemSeparators();

// One archive entry, byte for byte: "[yyyy/mm/dd hh:nn:ss]" with the given separators,
// CR LF, the message with every line end made CR LF, a single CR, 73 "^", CR LF; UTF-8.
QByteArray archiveEntry(const QString& message, const QDateTime& when,
                        const DateTimeSeparators& separators);

// Appends one entry to the file in place, creating it when missing, without holding the
// message a second time. A failed write is cut back to the old size, so that no half entry
// stays; and an archive that does not end with a complete entry (a process killed during an
// earlier append) is first cut back to its last complete entry. Returns where the new entry
// starts. Throws core::Failure.
qint64 appendArchiveEntry(const QString& path, const QString& message, const QDateTime& when,
                          const DateTimeSeparators& separators);

// The same with the message's lines as lineViews(message) gives them, for a caller that has
// split the text already.
qint64 appendArchiveEntry(const QString& path, QStringView message,
                          const std::vector<QStringView>& lines, const QDateTime& when,
                          const DateTimeSeparators& separators);

// Cuts the archive back to where an entry started: the entry of a message that never reached
// the remailer. Throws core::Failure.
void takeBackArchiveEntry(const QString& path, qint64 entryStart);

// Called after each pass of the scrub with its number (1 to 7) and the bytes it wrote.
using ScrubPassObserver = std::function<void(int pass, qint64 bytesWritten)>;

constexpr int kScrubPasses = 7;

// Overwrites the file's bytes in place, seven times, with the pattern 0xFF CR LF (cut at the
// file's size: a pass never grows the file), flushing each pass to the disk, then leaves it
// empty. The file is neither deleted nor
// renamed; a missing file ends as an empty one. A relative name is taken in the program
// folder. Throws core::Failure.
void scrubFile(const QString& fileName, const ScrubPassObserver& afterPass = {});

} // namespace core
