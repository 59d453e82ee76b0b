/*
 * Quotes text by splitting it into lines, prefixing each one and joining them with line feeds.
 */
#include "core/quoting.h"

#include "core/textlines.h"

namespace core {

QString quoteLine(const QString& line) {
    if (line.isEmpty() || line.startsWith(u'>'))
        return u'>' + line;
    return QStringLiteral("> ") + line;
}

QStringList quoteLines(const QStringList& lines) {
    QStringList quoted;
    quoted.reserve(lines.size());
    for (const QString& line : lines)
        quoted.append(quoteLine(line));
    return quoted;
}

QString quoteText(const QString& text) {
    QString quoted = quoteLines(splitLines(text)).join(u'\n');
    // The join leaves no break after the last line, so "a\r\n" needs this to become "> a\n".
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        quoted += u'\n';
    return quoted;
}

} // namespace core
