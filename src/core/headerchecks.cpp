#include "core/headerchecks.h"

#include "core/invisiblecharacters.h"
#include "core/textlines.h"

namespace core {

QString missingHeadersFailure(const QString& text) {
    if (!text.contains(u"To:") || !text.contains(u"Chain:") || !text.contains(u"Subject:"))
        return QString::fromUtf16(kMissingHeaders);
    return QString();
}

namespace {

QStringView trimmedView(QStringView line) {
    const TrimmedBounds b = trimmedBounds(line);
    return line.mid(b.begin, b.end - b.begin);
}

// The line without blanks and invisible characters at either end: a value made only of
// those is empty.
QStringView trimmedOfInvisibles(QStringView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end) {
        qsizetype units = 1;
        const char32_t c = codePointAt(line, begin, units);
        if (c > 32 && !isInvisibleCharacter(c))
            break;
        begin += units;
    }
    while (end > begin) {
        qsizetype units = 1;
        qsizetype at = end - 1;
        if (at > begin && line[at].isLowSurrogate() && line[at - 1].isHighSurrogate())
            --at;
        const char32_t c = codePointAt(line, at, units);
        if (c > 32 && !isInvisibleCharacter(c))
            break;
        end = at;
    }
    return line.mid(begin, end - begin);
}

} // namespace

QString invisibleHeaderFailure(const std::vector<QStringView>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (trimmedView(line).isEmpty())
            break;
        qsizetype start = 0;
        while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
            ++start;
        const qsizetype colon = line.indexOf(u':', start);
        qsizetype units = 1;
        const char32_t first = codePointAt(line, start, units);
        if (isInvisibleCharacter(first)) {
            const QStringView rest =
                colon >= 0 ? line.mid(start, colon + 1 - start) : line.mid(start);
            return QStringLiteral("C*Line %1 starts with an invisible character (%2) before "
                                  "\"%3\".  Remove it and send again.")
                .arg(i + 1)
                .arg(codeName(first), visibleText(rest));
        }
        if (colon < 0)
            continue;
        for (qsizetype at = start; at < colon; at += units) {
            const char32_t c = codePointAt(line, at, units);
            if (isInvisibleCharacter(c))
                return QStringLiteral("C*Line %1 holds an invisible character (%2) in the header "
                                      "name \"%3\".  Remove it and send again.")
                    .arg(i + 1)
                    .arg(codeName(c), visibleText(line.mid(start, colon + 1 - start)));
        }
    }
    return QString();
}

qsizetype emptyHeaderLine(const std::vector<QStringView>& lines) {
    // Every line of the message is looked at. Printable ASCII is never trimmed, so a line that
    // begins with one other than the headers' first letters, or ends with one other than ':',
    // cannot be such a header: nearly every body line is passed over at a glance.
    auto printable = [](char16_t c) { return c > 32 && c < 127; };
    auto cannotBeEmptyHeader = [&](QStringView line) {
        if (line.isEmpty())
            return true;
        const char16_t first = line.front().unicode();
        const char16_t last = line.back().unicode();
        return (printable(first) && first != u'T' && first != u'C' && first != u'N' &&
                first != u'S') ||
               (printable(last) && last != u':');
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (cannotBeEmptyHeader(lines[i]))
            continue;
        // A value of only invisible characters is as empty as none.
        const QStringView t = trimmedOfInvisibles(lines[i]);
        if (t == u"To:" || t == u"Chain:" || t == u"Newsgroups:" || t == u"Subject:")
            return qsizetype(i);
    }
    return -1;
}

QString emptyHeaderFailure(const std::vector<QStringView>& lines) {
    const qsizetype line = emptyHeaderLine(lines);
    if (line < 0)
        return QString();
    const QStringView t = trimmedOfInvisibles(lines[std::size_t(line)]);
    if (t == u"To:")
        return QStringLiteral("C*'To: ' parameter invalid!  Fix and resend.");
    if (t == u"Chain:")
        return QStringLiteral("C*'Chain: ' invalid!  Fix and resend.");
    if (t == u"Newsgroups:")
        return QStringLiteral("C*'Newsgroups: ' invalid!  Fix and resend.");
    return QStringLiteral("C*'Subject: ' invalid!  Fix and resend.");
}

qsizetype headerChainLine(const std::vector<QStringView>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only a line that is itself the header counts: "From: Supply Chain: Dept" is not.
        const QStringView t = trimmedView(lines[i]);
        if (t.isEmpty())
            break;
        const QStringView head = lines[i].mid(trimmedBounds(lines[i]).begin, 6);
        if (lowerAscii(head.toString()) == u"chain:")
            return qsizetype(i);
    }
    return -1;
}

} // namespace core
