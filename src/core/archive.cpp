#include "core/archive.h"

#include "core/errors.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "core/textlines.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace core {

QString archivePath() {
    return systemPath(QStringLiteral("SentMessages.txt"));
}

QString readArchive() {
    return readTextFile(archivePath());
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

QByteArray archiveEntry(const QString& message, const QDateTime& when,
                        const DateTimeSeparators& separators) {
    const QDate d = when.date();
    const QTime t = when.time();
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString entry = QLatin1Char('[') + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) +
                    separators.date + two(d.month()) + separators.date + two(d.day()) +
                    QLatin1Char(' ') + two(t.hour()) + separators.time + two(t.minute()) +
                    separators.time + two(t.second()) + QLatin1String("]\r\n");
    // The message area hands its text over with LF; the archive keeps CR LF lines, with a
    // line end after the last line only when the text has one.
    entry += splitLines(message).join(QLatin1String("\r\n"));
    if (message.endsWith(u'\n') || message.endsWith(u'\r'))
        entry += QLatin1String("\r\n");
    entry += QLatin1Char('\r') + QString(73, u'^') + QLatin1String("\r\n");
    return entry.toUtf8();
}

void appendArchiveEntry(const QString& path, const QString& message, const QDateTime& when,
                        const DateTimeSeparators& separators) {
    const QByteArray bytes = archiveEntry(message, when, separators);
    // Appended in place on purpose: the archive is never rewritten by a send.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throwFileError(QStringLiteral("open"), path, file.errorString());
    const qint64 oldSize = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.resize(oldSize);
        throwFileError(QStringLiteral("write"), path, reason);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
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

    const qint64 passBytes = 3 * size;
    // A chunk small enough to stay in the processor's cache while the kernel copies it.
    constexpr qint64 kChunkTriples = 1 << 16;
    QByteArray chunk = QByteArray("\xFF\r\n").repeated(qMin(size, kChunkTriples));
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
