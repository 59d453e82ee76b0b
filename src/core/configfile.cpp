#include "core/configfile.h"

#include "core/textfile.h"
#include "core/textlines.h"

namespace core {

QString removeSpacesAroundEquals(const QString& text) {
    // Most lines have nothing to remove: share them instead of copying.
    if (!text.contains(QLatin1String(" =")) && !text.contains(QLatin1String("= ")))
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype i = 0;
    while (i < n) {
        if (data[i] != u' ') {
            result += data[i++];
            continue;
        }
        // A run of spaces goes when an "=" sits directly before or after it.
        qsizetype end = i;
        while (end < n && data[end] == u' ')
            ++end;
        const bool afterEquals = i > 0 && data[i - 1] == u'=';
        const bool beforeEquals = end < n && data[end] == u'=';
        if (!afterEquals && !beforeEquals)
            result.append(data + i, end - i);
        i = end;
    }
    return result;
}

bool isKeyLine(const QString& line, const QString& key) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    const QString name = trimmed(line.left(equals));
    // Only a name of the key's length can match: most lines end here.
    return name.size() == key.size() && lowerAscii(name) == lowerAscii(key);
}

QStringList withConfigLine(const QStringList& lines, const QString& key, const QString& newLine) {
    QStringList result;
    result.reserve(lines.size());
    bool replaced = false;
    for (const QString& line : lines) {
        const QString spaced = removeSpacesAroundEquals(line);
        if (!replaced && isKeyLine(spaced, key)) {
            result.append(trimmed(newLine));
            replaced = true;
        } else {
            result.append(spaced);
        }
    }
    return result;
}

void setConfigLineInFile(const QString& path, const QString& key, const QString& newLine) {
    writeTextLines(path, withConfigLine(readTextLines(path), key, newLine));
}

} // namespace core
