/*
 * Picks group names and group bodies out of a list of lines, and finds the first header line that
 * has no value yet. groupBodyStart turns a name into the index that groupBody takes as its start,
 * so the two work as a pair.
 */
#include "core/templates.h"

#include "core/textlines.h"

namespace core {

QStringList headerGroupNames(const QStringList& groupFileLines) {
    QStringList names;
    for (const QString& line : groupFileLines) {
        if (line.contains(u'['))
            names.append(line);
    }
    return names;
}

qsizetype groupBodyStart(const QStringList& groupFileLines, const QString& name) {
    const QString wanted = trimmed(name);
    for (qsizetype i = 0; i < groupFileLines.size(); ++i) {
        const QString& line = groupFileLines.at(i);
        if (line.startsWith(u'#'))
            continue;
        // A name line at index 4 gives 5. When it is the last line, the result equals the list's
        // size and groupBody returns an empty list.
        if (trimmed(line) == wanted)
            return i + 1;
    }
    return -1;
}

QStringList groupBody(const QStringList& groupFileLines, qsizetype bodyStart) {
    QStringList body;
    // The i >= 0 test turns groupBodyStart's -1 into an empty body.
    for (qsizetype i = bodyStart; i >= 0 && i < groupFileLines.size(); ++i) {
        const QString& line = groupFileLines.at(i);
        const QString bare = trimmed(line);
        if (bare.isEmpty() || bare == u"[")
            break;
        body.append(line);
    }
    return body;
}

qsizetype firstEmptyHeaderLine(const QStringList& lines) {
    static const QString names[] = {QStringLiteral("From: "), QStringLiteral("To: "),
                                    QStringLiteral("Chain: "), QStringLiteral("Newsgroups: "),
                                    QStringLiteral("Subject: ")};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const QString& name : names) {
            if (lines.at(i) == name)
                return i;
        }
    }
    return -1;
}

} // namespace core
