#include "core/textfile.h"

#include "core/errors.h"
#include "core/textlines.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace core {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(QStringLiteral("open"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(QStringLiteral("read"), path, file.errorString());
    return bytes;
}

QString readTextFile(const QString& path) {
    const QByteArray bytes = readWholeFile(path);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList readTextLines(const QString& path) {
    return splitLines(readTextFile(path));
}

void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwFileError(QStringLiteral("write"), path, file.errorString());
    if (!write(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throwFileError(QStringLiteral("write"), path, reason);
    }
    if (!file.commit())
        throwFileError(QStringLiteral("write"), path, file.errorString());
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    writeFileAtomically(path,
                        [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

void writeTextLines(const QString& path, const QStringList& lines) {
    // Streamed a line at a time: a large message is never held a second time as a whole.
    writeFileAtomically(path, [&lines](QIODevice& file) {
        QByteArray bytes;
        for (const QString& line : lines) {
            bytes.clear(); // keeps its capacity for the next line
            bytes += line.toUtf8();
            bytes += "\r\n";
            if (file.write(bytes) != bytes.size())
                return false;
        }
        return true;
    });
}

} // namespace core
