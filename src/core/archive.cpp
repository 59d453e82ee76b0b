#include "core/archive.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace core {

namespace {

const QByteArray kSeparatorLine = QByteArray(73, '^');

} // namespace

QString archivePath() {
    return systemPath(QStringLiteral("SentMessages.txt"));
}

QString readArchiveForViewer(qint64 limit) {
    const QString path = archivePath();
    QFile file;
    openFile(file, path, QIODevice::ReadOnly, FileKind::Message);
    // A separator that ends just where the limit begins marks an entry that fits whole: read
    // the bytes of one separator more.
    const QByteArray separator = kSeparatorLine + "\r\n";
    const qint64 size = file.size();
    const qint64 from = qMax<qint64>(0, size - limit - separator.size());
    if (!file.seek(from))
        throwFileError(QStringLiteral("read"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("read"), path, file.errorString());
    if (size <= limit)
        return decodeText(bytes);

    // Begin with the first entry that lies whole in the part read, or else at a line.
    qsizetype start = bytes.indexOf(separator);
    if (start >= 0 && start + separator.size() < bytes.size()) {
        start += separator.size();
    } else {
        start = bytes.indexOf('\n', separator.size());
        start = start < 0 ? 0 : start + 1;
    }
    const qint64 leftOut = size - (bytes.size() - start);
    return QStringLiteral("[Older messages (%1) are not shown here; the archive keeps them.]\r\n")
               .arg(
                   QLocale::c().formattedDataSize(leftOut, 1, QLocale::DataSizeTraditionalFormat)) +
           decodeText(bytes.mid(start));
}

namespace {

// The literal text between the first two fields of a date or time format that are picked
// by isField; empty when there is none. Quoted literals lose their quotes.
QString separatorBetweenFields(const QString& format, bool (*isField)(QChar)) {
    QString literal;
    bool inQuote = false;
    bool seenField = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            if (inQuote && i + 1 < format.size() && format.at(i + 1) == u'\'') {
                literal += c;
                ++i;
            } else {
                inQuote = !inQuote;
            }
            continue;
        }
        if (!inQuote && isField(c)) {
            if (seenField && !literal.isEmpty())
                return literal;
            seenField = true;
            literal.clear();
            continue;
        }
        if (!inQuote && c.isLetter())
            literal.clear(); // another field (an AM/PM marker, a weekday) is no separator
        else if (seenField && c.category() != QChar::Other_Format) // direction marks
            literal += c;
    }
    return QString();
}

bool isDateField(QChar c) {
    return c == u'd' || c == u'M' || c == u'y';
}
bool isTimeField(QChar c) {
    return c == u'h' || c == u'H' || c == u'm' || c == u's';
}

} // namespace

DateTimeSeparators separatorsOf(const QLocale& locale) {
    DateTimeSeparators result;
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // A month written as a name ("MMM") means the locale has no numeric date form.
    if (!dateFormat.contains(QLatin1String("MMM"))) {
        const QString date = separatorBetweenFields(dateFormat, isDateField);
        if (!date.isEmpty())
            result.date = date;
    }
    const QString time =
        separatorBetweenFields(locale.timeFormat(QLocale::ShortFormat), isTimeField);
    if (!time.isEmpty())
        result.time = time;
    return result;
}

DateTimeSeparators systemSeparators() {
    return separatorsOf(QLocale::system());
}

namespace {

// Hands one entry to the sink piece by piece, so that a large message is never held a second
// time as a whole: its lines are encoded into a buffer of a few blocks at a time.
bool writeEntry(QStringView message, const std::vector<QStringView>& lines, const QDateTime& when,
                const DateTimeSeparators& separators,
                const std::function<bool(QByteArrayView)>& sink) {
    const QDate d = when.date();
    const QTime t = when.time();
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString stamp = QLatin1Char('[') +
                          QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) +
                          separators.date + two(d.month()) + separators.date + two(d.day()) +
                          QLatin1Char(' ') + two(t.hour()) + separators.time + two(t.minute()) +
                          separators.time + two(t.second()) + QLatin1String("]\r\n");
    if (!sink(stamp.toUtf8()))
        return false;
    // The message area hands its text over with LF; the archive keeps CR LF lines, with a
    // line end after the last line only when the text has one.
    const bool endsWithBreak = message.endsWith(u'\n') || message.endsWith(u'\r');
    constexpr qsizetype kBlock = 64 * 1024;
    Utf8Buffer bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A long line goes in slices, never cut between the halves of a surrogate pair.
        for (QStringView rest = lines[i]; !rest.isEmpty();) {
            qsizetype n = qMin(rest.size(), kBlock);
            if (n < rest.size() && rest.at(n - 1).isHighSurrogate())
                --n;
            bytes.append(rest.first(n));
            rest = rest.sliced(n);
            if (bytes.size() >= kBlock) {
                if (!sink(bytes.bytes()))
                    return false;
                bytes.clear();
            }
        }
        if (i + 1 < lines.size() || endsWithBreak)
            bytes.appendLineEnd();
    }
    if (!bytes.isEmpty() && !sink(bytes.bytes()))
        return false;
    return sink("\r" + kSeparatorLine + "\r\n");
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The time line an append begins with: "[", the date and time with the separators of some
// locale (any few bytes that are neither digits nor line ends), "]" and CR LF.
const QRegularExpression& timeLinePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\[\\d{4}[^\\d\\r\\n]{1,8}\\d{2}[^\\d\\r\\n]{1,8}\\d{2} "
                       "\\d{2}[^\\d\\r\\n]{1,8}\\d{2}[^\\d\\r\\n]{1,8}\\d{2}\\]\\r\\n"));
    return pattern;
}
constexpr qint64 kTimeLineMax = 64;

// How the bytes at a place in the archive begin.
enum class Begins { Entry, StampCutShort, OtherText };

Begins beginningAt(QFile& file, qint64 at, qint64 size) {
    if (!file.seek(at))
        return Begins::OtherText;
    const QByteArray bytes = file.read(kTimeLineMax);
    const QRegularExpressionMatch match = timeLinePattern().match(
        QString::fromLatin1(bytes), 0, QRegularExpression::PartialPreferCompleteMatch);
    if (match.hasMatch())
        return Begins::Entry;
    // Only the beginning of a time line, up to the end of the file: an append killed at once.
    if (match.hasPartialMatch() && at + bytes.size() == size)
        return Begins::StampCutShort;
    return Begins::OtherText;
}

// A line of exactly 73 "^" found in the archive.
struct SeparatorLine {
    qint64 end = 0;      // just past its line end (or the end of the file)
    bool client = false; // after a lone CR, as an append writes it; a message line of "^"
                         // follows a line end of its own (CR LF)
};

// Where the tail a killed append left begins, or -1 when there is nothing to cut. An entry is
// recognised only by its header: a separator line and the time line after it. The tail is cut
// only when it is provably the beginning of an entry of ours: a time line (or the beginning of
// one) after the last complete entry, with no separator of ours after it. A note at the top,
// text added after the last entry and a message line of 73 "^" are left as they are.
qint64 damagedTailStart(QFile& file, qint64 size) {
    constexpr qint64 kBlock = 1024 * 1024;
    const qint64 overlap = kSeparatorLine.size() + 3;
    for (qint64 blockEnd = size; blockEnd > 0;) {
        const qint64 blockStart = qMax<qint64>(0, blockEnd - kBlock);
        const qint64 readStart = qMax<qint64>(0, blockStart - 1); // the byte before a line
        const qint64 readEnd = qMin(size, blockEnd + overlap);
        if (!file.seek(readStart))
            return -1;
        const QByteArray block = file.read(readEnd - readStart);
        const qsizetype offset = blockStart - readStart;
        QList<SeparatorLine> found; // from the end backwards
        for (qsizetype at = block.lastIndexOf(kSeparatorLine, blockEnd - readStart - 1);
             at >= offset; at = at > 0 ? block.lastIndexOf(kSeparatorLine, at - 1) : -1) {
            const qsizetype after = at + kSeparatorLine.size();
            const bool startsLine = at == 0 ? readStart == 0 : isLineEnd(block[at - 1]);
            const bool endsFile = readStart + after == size;
            const bool endsLine = after < block.size() && isLineEnd(block[after]);
            if (!startsLine || !(endsLine || endsFile))
                continue;
            SeparatorLine line;
            line.end = readStart + after;
            if (endsLine)
                line.end +=
                    (block[after] == '\r' && after + 1 < block.size() && block[after + 1] == '\n')
                        ? 2
                        : 1;
            line.client = at > 0 && block[at - 1] == '\r';
            found.append(line);
        }
        for (const SeparatorLine& line : std::as_const(found)) {
            if (line.end >= size)
                return -1; // the archive ends with a complete entry
            const Begins next = beginningAt(file, line.end, size);
            if (next != Begins::OtherText)
                return line.end; // the header of the entry the append left unfinished
            if (line.client)
                return -1; // text after an entry of ours that no append wrote: left alone
            // Otherwise a line of the message itself: the entry's beginning lies further back.
        }
        blockEnd = blockStart;
    }
    // No complete entry: the whole file is one unfinished first entry, or not ours at all.
    return size > 0 && beginningAt(file, 0, size) != Begins::OtherText ? 0 : -1;
}

// A process killed while appending leaves the beginning of an entry after the last complete
// one. Only that is cut off.
void cutDamagedTail(QFile& file, const QString& path) {
    const qint64 size = file.size();
    if (size == 0)
        return;
    const qint64 keep = damagedTailStart(file, size);
    if (keep < 0 || keep >= size)
        return;
    if (!file.resize(keep))
        throwFileError(QStringLiteral("repair"), path, file.errorString());
}

} // namespace

QByteArray archiveEntry(const QString& message, const QDateTime& when,
                        const DateTimeSeparators& separators) {
    QByteArray entry;
    writeEntry(message, lineViews(message), when, separators, [&entry](QByteArrayView piece) {
        entry.append(piece);
        return true;
    });
    return entry;
}

qint64 appendArchiveEntry(const QString& path, const QString& message, const QDateTime& when,
                          const DateTimeSeparators& separators) {
    return appendArchiveEntry(path, message, lineViews(message), when, separators);
}

qint64 appendArchiveEntry(const QString& path, QStringView message,
                          const std::vector<QStringView>& lines, const QDateTime& when,
                          const DateTimeSeparators& separators) {
    // Appended in place on purpose: the archive is never rewritten by a send.
    QFile file;
    openFile(file, path, QIODevice::ReadWrite | QIODevice::Append, FileKind::Message);
    cutDamagedTail(file, path);
    const qint64 oldSize = file.size();
    // Reading the tail moved the position, and Append is not O_APPEND everywhere (Windows
    // seeks to the end once, at open): the entry goes at the end, not over the tail.
    if (!file.seek(oldSize))
        throwFileError(QStringLiteral("write"), path, file.errorString());
    // The system's reason, taken where the write failed: the file device may only know
    // "Unknown error".
    int failure = 0;
    const bool written = writeEntry(message, lines, when, separators, [&](QByteArrayView piece) {
        if (file.write(piece.data(), piece.size()) == piece.size())
            return true;
        failure = errno;
        return false;
    });
    if (written && !file.flush())
        failure = errno;
    if (!written || failure != 0) {
        const QString reason = failure != 0 ? qt_error_string(failure) : file.errorString();
        file.resize(oldSize);
        throwFileError(QStringLiteral("write"), path, reason);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("write"), path, file.errorString());
    return oldSize;
}

void takeBackArchiveEntry(const QString& path, qint64 entryStart) {
    QFile file;
    openFile(file, path, QIODevice::ReadWrite, FileKind::Message, QStringLiteral("write"));
    if (!file.resize(entryStart))
        throwFileError(QStringLiteral("write"), path, file.errorString());
}

namespace {

void syncToDisk(QFile& file, const QString& path) {
    if (!file.flush())
        throwFileError(QStringLiteral("write"), path, file.errorString());
#ifdef Q_OS_WIN
    const bool synced = ::_commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        throwFileError(QStringLiteral("write"), path, qt_error_string(errno));
}

} // namespace

void scrubFile(const QString& fileName, const ScrubPassObserver& afterPass) {
    // A bare name belongs to the program folder, never to the working directory.
    const QString path = QFileInfo(fileName).isRelative() ? programPath(fileName) : fileName;
    // Read-write keeps the file's blocks: the passes overwrite them instead of truncating
    // first and writing fresh ones elsewhere. Never through a link, and never a file another
    // name reaches: the scrub would empty someone else's file.
    QFile file;
    openFile(file, path, QIODevice::ReadWrite | QIODevice::Unbuffered, FileKind::Route);
    const qint64 size = file.size();

    // Exactly the file's own bytes, whatever its line ends and encoding: a pass that grew the
    // file could fill the disk and leave pattern bytes behind.
    const qint64 passBytes = size;
    // A chunk small enough to stay in the processor's cache while the kernel copies it; whole
    // patterns, so that the pattern runs on across chunks.
    constexpr qint64 kChunkTriples = 1 << 16;
    QByteArray chunk = QByteArray("\xFF\r\n").repeated(qMin((size + 2) / 3, kChunkTriples));
    for (int pass = 1; pass <= kScrubPasses; ++pass) {
        if (!file.seek(0))
            throwFileError(QStringLiteral("write"), path, file.errorString());
        for (qint64 remaining = passBytes; remaining > 0;) {
            const qint64 n = qMin<qint64>(remaining, chunk.size());
            if (file.write(chunk.constData(), n) != n)
                throwFileError(QStringLiteral("write"), path, file.errorString());
            remaining -= n;
        }
        syncToDisk(file, path);
        if (afterPass)
            afterPass(pass, passBytes);
    }
    if (!file.resize(0))
        throwFileError(QStringLiteral("write"), path, file.errorString());
    syncToDisk(file, path);
    file.close();
}

} // namespace core
