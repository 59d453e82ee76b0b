#include "core/archive.h"

#include "core/errors.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(QStringLiteral("open"), path, file.errorString());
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
// time as a whole: the message is taken a slice of whole lines at a time.
bool writeEntry(const QString& message, const QDateTime& when, const DateTimeSeparators& separators,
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
    constexpr qsizetype kSlice = 64 * 1024;
    for (qsizetype from = 0; from < message.size();) {
        // A slice ends just after an LF, so that a CR LF pair is never cut in two.
        qsizetype to = message.indexOf(u'\n', qMin(from + kSlice, message.size() - 1));
        to = to < 0 ? message.size() : to + 1;
        const QStringList lines = splitLines(message.sliced(from, to - from));
        const bool last = to == message.size();
        QByteArray bytes;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            bytes += lines[i].toUtf8();
            if (!last || i + 1 < lines.size() || endsWithBreak)
                bytes += "\r\n";
        }
        if (!sink(bytes))
            return false;
        from = to;
    }
    return sink("\r" + kSeparatorLine + "\r\n");
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Where the last complete entry ends: just past the last line of 73 "^" and its line end
// (CR LF, CR or LF, so that an archive whose line ends an editor changed still counts);
// 0 when there is none. Reads backwards a block at a time.
qint64 endOfLastEntry(QFile& file, qint64 size) {
    constexpr qint64 kBlock = 1024 * 1024;
    const qint64 overlap = kSeparatorLine.size() + 3;
    for (qint64 blockEnd = size; blockEnd > 0;) {
        const qint64 blockStart = qMax<qint64>(0, blockEnd - kBlock);
        const qint64 readEnd = qMin(size, blockEnd + overlap);
        if (!file.seek(blockStart))
            return 0;
        const QByteArray block = file.read(readEnd - blockStart);
        for (qsizetype at = block.lastIndexOf(kSeparatorLine, blockEnd - blockStart - 1); at >= 0;
             at = at > 0 ? block.lastIndexOf(kSeparatorLine, at - 1) : -1) {
            const qsizetype after = at + kSeparatorLine.size();
            const bool startsLine = at > 0 && isLineEnd(block[at - 1]);
            const bool endsLine = after < block.size() && isLineEnd(block[after]);
            const bool endsFile = blockStart + after == size;
            if (!startsLine || !(endsLine || endsFile))
                continue;
            qint64 end = blockStart + after;
            if (endsLine)
                end +=
                    (block[after] == '\r' && after + 1 < block.size() && block[after + 1] == '\n')
                        ? 2
                        : 1;
            return end;
        }
        blockEnd = blockStart;
    }
    return 0;
}

// A process killed while appending leaves the beginning of an entry after the last complete
// one. Only that is cut off: a tail that does not begin like an entry's time stamp ("[" and a
// digit) was not written by an append and stays.
void cutDamagedTail(QFile& file, const QString& path) {
    const qint64 size = file.size();
    if (size == 0)
        return;
    const qint64 keep = endOfLastEntry(file, size);
    if (keep >= size || !file.seek(keep))
        return;
    const QByteArray head = file.read(2);
    if (head.isEmpty() || head[0] != '[' || (head.size() > 1 && !std::isdigit(uchar(head[1]))))
        return;
    if (!file.resize(keep))
        throwFileError(QStringLiteral("repair"), path, file.errorString());
}

} // namespace

QByteArray archiveEntry(const QString& message, const QDateTime& when,
                        const DateTimeSeparators& separators) {
    QByteArray entry;
    writeEntry(message, when, separators, [&entry](QByteArrayView piece) {
        entry.append(piece);
        return true;
    });
    return entry;
}

qint64 appendArchiveEntry(const QString& path, const QString& message, const QDateTime& when,
                          const DateTimeSeparators& separators) {
    // Appended in place on purpose: the archive is never rewritten by a send.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        throwFileError(QStringLiteral("open"), path, file.errorString());
    cutDamagedTail(file, path);
    const qint64 oldSize = file.size();
    // Reading the tail moved the position, and Append is not O_APPEND everywhere (Windows
    // seeks to the end once, at open): the entry goes at the end, not over the tail.
    if (!file.seek(oldSize))
        throwFileError(QStringLiteral("write"), path, file.errorString());
    // The system's reason, taken where the write failed: the file device may only know
    // "Unknown error".
    int failure = 0;
    const bool written = writeEntry(message, when, separators, [&](QByteArrayView piece) {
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
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(entryStart))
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
    qint64 size = 0;
    {
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            size = probe.size();
    }
    // Read-write keeps the file's blocks: the passes overwrite them instead of truncating
    // first and writing fresh ones elsewhere.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throwFileError(QStringLiteral("open"), path, file.errorString());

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

void scrubArchive() {
    scrubFile(archivePath());
}

} // namespace core
