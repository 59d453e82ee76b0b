#include "core/configfile.h"

#include "core/textfile.h"
#include "core/textlines.h"

namespace core {

namespace {

const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// The file's byte-order mark is no part of its first line.
QByteArrayView withoutByteOrderMark(const QByteArray& file) {
    const QByteArrayView bytes(file);
    return bytes.startsWith(byteOrderMark) ? bytes.sliced(byteOrderMark.size()) : bytes;
}

} // namespace

bool isKeyLine(QByteArrayView line, const QString& key) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return false;
    const QByteArrayView name = trimmedBytes(line.first(equals));
    const QByteArray wanted = key.toUtf8();
    // Only a name of the key's length can match: most lines end here.
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (lowerAsciiByte(name[i]) != lowerAsciiByte(wanted[i]))
            return false;
    }
    return true;
}

QByteArray withConfigLines(const QByteArray& file, const QList<ConfigLine>& lines) {
    const QByteArrayView bytes = withoutByteOrderMark(file);
    QList<ByteLine> raw = byteLines(bytes);
    // The replacement lines live here while raw points at them.
    QList<QByteArray> replacements;
    replacements.reserve(lines.size());
    // Every key line of the key: a second block further down must not contradict the first.
    for (const ConfigLine& entry : lines) {
        const QByteArray* replacement = nullptr;
        for (ByteLine& line : raw) {
            if (!isKeyLine(line.text, entry.key))
                continue;
            if (!replacement) {
                replacements.append(trimmed(entry.line).toUtf8());
                replacement = &replacements.constLast();
            }
            line.text = *replacement;
        }
    }
    QByteArray result;
    result.reserve(file.size() + 64);
    result.append(file.constData(), file.size() - bytes.size()); // the byte-order mark, if any
    for (const ByteLine& line : std::as_const(raw)) {
        result.append(line.text);
        result.append(line.end);
    }
    return result;
}

void setConfigLines(const QString& path, const QList<ConfigLine>& lines) {
    writeWholeFile(path, withConfigLines(readWholeFile(path), lines));
}

std::optional<QString> configValue(const QByteArray& file, const QString& key) {
    for (const ByteLine& line : byteLines(withoutByteOrderMark(file))) {
        if (isKeyLine(line.text, key)) {
            const QByteArrayView value = line.text.sliced(line.text.indexOf('=') + 1);
            return decodeUtf8(trimmedBytes(value));
        }
    }
    return std::nullopt;
}

QStringList configValues(const QByteArray& file, const QString& key) {
    QStringList values;
    for (const ByteLine& line : byteLines(withoutByteOrderMark(file))) {
        if (isKeyLine(line.text, key))
            values.append(decodeUtf8(trimmedBytes(line.text.sliced(line.text.indexOf('=') + 1))));
    }
    return values;
}

} // namespace core
