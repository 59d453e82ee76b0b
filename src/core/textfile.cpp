#include "core/textfile.h"

#include "core/errors.h"
#include "core/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace core {

namespace {

constexpr qint64 kNoLimit = -1;

QByteArray readBytes(const QString& path, qint64 limit, FileKind kind = FileKind::Data) {
    QFile file;
    openFile(file, path, QIODevice::ReadOnly, kind);
    // Read one byte past the limit: the size a file reports can be wrong (a pipe, /proc).
    QByteArray bytes = limit == kNoLimit ? file.readAll() : file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("read"), path, file.errorString());
    if (limit != kNoLimit && bytes.size() > limit)
        throwFileError(
            QStringLiteral("open"), path,
            QStringLiteral("the file is too large (%1 MB; a data file holds at most "
                           "%2 MB)")
                .arg(QString::number(
                         double(qMax(file.size(), qint64(bytes.size()))) / (1024 * 1024), 'f', 1),
                     QString::number(limit / (1024 * 1024))));
    return bytes;
}

} // namespace

QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString decodeText(const QByteArray& bytes) {
    QString text = decodeUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray readWholeFile(const QString& path, FileKind kind) {
    return readBytes(path, kNoLimit, kind);
}

QString readTextFile(const QString& path, FileKind kind) {
    return decodeText(readWholeFile(path, kind));
}

QStringList readDataFileLines(const QString& path) {
    return splitLines(decodeText(readBytes(path, kDataFileLimit)));
}

QString readDataFileText(const QString& path) {
    const QString text = decodeText(readBytes(path, kDataFileLimit));
    QString lines = splitLines(text).join(u'\n');
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        lines += u'\n';
    return lines;
}

void writeWholeFile(const QString& path, const QByteArray& bytes, FileKind kind) {
    writeFileAtomically(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, kind);
}

void writeTextLines(const QString& path, const QStringList& lines, FileKind kind) {
    // Streamed a line at a time: a large message is never held a second time as a whole.
    writeFileAtomically(
        path,
        [&lines](QIODevice& file) {
            QByteArray bytes;
            for (const QString& line : lines) {
                bytes.clear(); // keeps its capacity for the next line
                bytes += line.toUtf8();
                bytes += "\r\n";
                if (file.write(bytes) != bytes.size())
                    return false;
            }
            return true;
        },
        kind);
}

} // namespace core
