#include "core/droppedfile.h"

#include "core/textlines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace core {

namespace {

DroppedText refused(const QString& name, const QString& why) {
    return {QString(), QStringLiteral("C*\"%1\" was not inserted: %2.").arg(name, why)};
}

} // namespace

DroppedText droppedText(const QUrl& url) {
    if (!url.isLocalFile())
        return {QString(), QStringLiteral("C*Only text files of this computer can be dropped "
                                          "here: the link was not inserted.")};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A folder, a device or a pipe is no text to insert, and reading a pipe would never end.
    if (!info.isFile())
        return refused(name, info.isDir() ? QStringLiteral("it is a folder")
                                          : QStringLiteral("it is not a file"));
    if (info.size() > kDroppedFileLimit)
        return refused(name, QStringLiteral("it is larger than 1 MB"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(name, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    // One byte more than allowed tells a file that grew since its size was asked.
    const QByteArray bytes = file.read(kDroppedFileLimit + 1);
    if (bytes.size() > kDroppedFileLimit)
        return refused(name, QStringLiteral("it is larger than 1 MB"));
    if (file.error() != QFileDevice::NoError)
        return refused(name, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || bytes.contains('\0'))
        return refused(name, QStringLiteral("it is not text in UTF-8"));
    QString joined = splitLines(text).join(u'\n');
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        joined += u'\n';
    return {joined, QString()};
}

} // namespace core
