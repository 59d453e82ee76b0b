#include "core/quoting.h"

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

} // namespace core
