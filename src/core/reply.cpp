#include "core/reply.h"

#include "core/quoting.h"
#include "core/textlines.h"

#include <algorithm>

namespace core {

namespace {

constexpr qsizetype kReplacementLimit = 255;

// The first count characters; a character outside the basic plane counts as one and is
// never cut in half.
QString firstCharacters(const QString& text, qsizetype count) {
    qsizetype units = 0;
    for (qsizetype characters = 0; units < text.size() && characters < count; ++characters) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

// trimmed() without a new string when there is nothing to cut (the usual case after the
// first pair).
void trimInPlace(QString& text) {
    const TrimmedBounds bounds = trimmedBounds(text);
    if (bounds.begin != 0 || bounds.end != text.size())
        text = text.mid(bounds.begin, bounds.end - bounds.begin);
}

// The set of ASCII characters in a text (others are not tracked).
struct AsciiSet {
    quint64 low = 0;  // codes 0 to 63
    quint64 high = 0; // codes 64 to 127

    static AsciiSet of(QStringView text) {
        AsciiSet set;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < 64)
                set.low |= quint64(1) << code;
            else if (code < 128)
                set.high |= quint64(1) << (code - 64);
        }
        return set;
    }
    bool holdsAll(const AsciiSet& other) const {
        return (other.low & ~low) == 0 && (other.high & ~high) == 0;
    }
};

bool holdsAny(const QString& text, const QStringList& names) {
    // Every name ends in ": ", so a line without it holds none of them.
    if (!text.contains(QLatin1String(": ")))
        return false;
    return std::any_of(names.begin(), names.end(),
                       [&text](const QString& name) { return text.contains(name); });
}

bool beginsWithBlank(const QString& text) {
    return text.startsWith(u' ') || text.startsWith(u'\t');
}

// Whether a line is the header of that name (given with its colon): the line begins with
// it after blanks, ASCII letter case ignored as header names are.
bool namesHeader(const QString& line, QLatin1String name) {
    return QStringView(line).mid(trimmedBounds(line).begin).startsWith(name, Qt::CaseInsensitive);
}

// The value of a header: after the colon of its first line, with its continuation lines,
// each trimmed and joined with one blank.
QString headerValue(const QStringList& header) {
    QStringList parts;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString& line = header.at(i);
        const QString part = trimmed(i == 0 ? line.mid(line.indexOf(u':') + 1) : line);
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// The line with a blank and the text appended, trailing blanks of the line dropped first.
QString appendedAfterBlank(const QString& line, const QString& text) {
    return line.left(trimmedBounds(line).end) + u' ' + text;
}

} // namespace

QList<ConversionPair> conversionPairs(const QStringList& fileLines) {
    QList<ConversionPair> pairs;
    for (const QString& line : fileLines) {
        if (trimmed(line).isEmpty() || line.startsWith(u'#'))
            continue;
        ConversionPair pair;
        const qsizetype split = line.indexOf(u';');
        if (split >= 0)
            pair.search = line.left(split);
        pair.replacement = firstCharacters(line.mid(split + 1), kReplacementLimit);
        pair.deletes = pair.replacement == QStringView(kDeleteKeyword);
        pairs.append(pair);
    }
    return pairs;
}

QList<CopiedLine> copiedLines(const QString& clipboardText) {
    QList<CopiedLine> lines;
    const QStringList split = splitLines(clipboardText);
    lines.reserve(split.size());
    for (const QString& text : split)
        lines.append({text, beginsWithBlank(text)});
    return lines;
}

void applyConversionPairs(QList<CopiedLine>& lines, const QList<ConversionPair>& pairs) {
    if (pairs.isEmpty())
        return;
    // The ASCII characters each search half needs: a line that lacks one of them cannot
    // contain it, which spares most searches.
    QList<AsciiSet> needs;
    needs.reserve(pairs.size());
    for (const ConversionPair& pair : pairs)
        needs.append(AsciiSet::of(pair.search));
    // Each line goes through all pairs in file order; lines do not affect each other, so
    // this gives the same result as applying one pair to all lines at a time, with the line
    // kept hot in the cache. Trimming is repeated for every pair, but a line only needs it
    // again after a replacement has changed it.
    QList<CopiedLine> kept;
    kept.reserve(lines.size());
    for (CopiedLine& line : lines) {
        bool deleted = false;
        bool changed = true;
        AsciiSet has;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (changed) {
                trimInPlace(line.text);
                has = AsciiSet::of(line.text);
                changed = false;
            }
            const ConversionPair& pair = pairs.at(i);
            if (pair.search.isEmpty() || !has.holdsAll(needs.at(i)) ||
                !line.text.contains(pair.search))
                continue;
            if (pair.deletes) {
                deleted = true;
                break;
            }
            line.text.replace(pair.search, pair.replacement, Qt::CaseInsensitive);
            changed = true;
        }
        if (!deleted)
            kept.append(std::move(line));
    }
    lines = std::move(kept);
}

const QStringList& replyHeaderNames() {
    static const QStringList names = {
        QStringLiteral("Subject: "), QStringLiteral("Newsgroups: "), QStringLiteral("References: "),
        QStringLiteral("Message-ID: "), QStringLiteral("Message-Id: ")};
    return names;
}

const QStringList& articleHeaderNames() {
    static const QStringList names = {
        QStringLiteral("Comments: "),
        QStringLiteral("Content-Language: "),
        QStringLiteral("Content-Transfer-Encoding: "),
        QStringLiteral("Content-Type: "),
        QStringLiteral("Date: "),
        QStringLiteral("From: "),
        QStringLiteral("Injection-Date: "),
        QStringLiteral("Injection-Info: "),
        QStringLiteral("In-Reply-To: "),
        QStringLiteral("Keywords: "),
        QStringLiteral("Lines: "),
        QStringLiteral("Message-Id: "),
        QStringLiteral("Message-ID: "),
        QStringLiteral("Mime-Version: "),
        QStringLiteral("Newsgroups: "),
        QStringLiteral("NNTP-Posting-Date: "),
        QStringLiteral("NNTP-Posting-Host: "),
        QStringLiteral("Organization: "),
        QStringLiteral("Path: "),
        QStringLiteral("Received: "),
        QStringLiteral("References: "),
        QStringLiteral("Reply-To: "),
        QStringLiteral("Resent-Bcc: "),
        QStringLiteral("Resent-Cc: "),
        QStringLiteral("Resent-Date: "),
        QStringLiteral("Resent-From: "),
        QStringLiteral("Resent-Message-ID: "),
        QStringLiteral("Resent-Sender: "),
        QStringLiteral("Resent-To: "),
        QStringLiteral("Return-Path: "),
        QStringLiteral("Subject: "),
        QStringLiteral("User-Agent: "),
        QStringLiteral("X-Abuse: "),
        QStringLiteral("X-Accept-Language: "),
        QStringLiteral("X-Admin: "),
        QStringLiteral("X-Comments: "),
        QStringLiteral("X-Complaints-To: "),
        QStringLiteral("X-Mailer: "),
        QStringLiteral("X-Mozilla-News-Host: "),
        QStringLiteral("X-Newsreader: "),
        QStringLiteral("X-noarchive: "),
        QStringLiteral("X-no-archive: "),
        QStringLiteral("X-Originating-Host: "),
        QStringLiteral("X-Priority: "),
        QStringLiteral("Xref: "),
        QStringLiteral("X-Trace: "),
    };
    return names;
}

ArticleParts splitArticle(const QList<CopiedLine>& lines) {
    ArticleParts parts;
    qsizetype begin = 0;
    while (begin < lines.size() && trimmed(lines.at(begin).text).isEmpty())
        ++begin;
    if (begin == lines.size() || !holdsAny(lines.at(begin).text, articleHeaderNames())) {
        for (const CopiedLine& line : lines)
            parts.body.append(line.text);
        return parts;
    }
    auto isHeader = [](const CopiedLine& line) {
        return holdsAny(line.text, articleHeaderNames());
    };
    qsizetype end = begin + 1;
    while (end < lines.size() && !trimmed(lines.at(end).text).isEmpty())
        ++end;
    qsizetype bodyStart = end + 1;
    if (end == lines.size()) {
        end = begin + 1;
        while (end < lines.size() && (isHeader(lines.at(end)) || lines.at(end).continuation))
            ++end;
        bodyStart = end;
    }

    // Each header with its continuation lines, in article order.
    QList<QStringList> headers;
    for (qsizetype i = begin; i < end; ++i) {
        const CopiedLine& line = lines.at(i);
        if (i > begin && line.continuation && !isHeader(line)) {
            // A continuation must still look like one in the reply, even if a pair trimmed it.
            headers.last().append(beginsWithBlank(line.text) ? line.text : u' ' + line.text);
            continue;
        }
        headers.append(QStringList{line.text});
    }

    QList<QStringList> carried;
    qsizetype idSlot = -1;     // where the Message-ID header stood among the carried ones
    qsizetype references = -1; // the carried References header
    for (const QStringList& header : headers) {
        const QString& first = header.first();
        if (namesHeader(first, QLatin1String("message-id:"))) {
            if (idSlot < 0) {
                parts.messageId = headerValue(header);
                idSlot = carried.size();
            }
            continue;
        }
        if (parts.from.isEmpty() && namesHeader(first, QLatin1String("from:")))
            parts.from = headerValue(header);
        if (parts.date.isEmpty() && namesHeader(first, QLatin1String("date:")))
            parts.date = headerValue(header);
        if (!holdsAny(first, replyHeaderNames()))
            continue;
        if (references < 0 && namesHeader(first, QLatin1String("references:")))
            references = carried.size();
        carried.append(header);
    }
    if (!parts.messageId.isEmpty()) {
        if (references >= 0) {
            QString& last = carried[references].last();
            last = appendedAfterBlank(last, parts.messageId);
        } else {
            carried.insert(idSlot, QStringList{QStringLiteral("References: ") + parts.messageId});
        }
    }
    for (auto header = carried.crbegin(); header != carried.crend(); ++header)
        parts.replyHeaders += *header;
    for (qsizetype i = bodyStart; i < lines.size(); ++i)
        parts.body.append(lines.at(i).text);
    return parts;
}

QString attributionLine(const ArticleParts& parts, Attribution attribution) {
    if (parts.from.isEmpty())
        return QString();
    switch (attribution) {
    case Attribution::InArticle:
        if (!parts.messageId.isEmpty())
            return QStringLiteral("In article %1, %2 wrote:").arg(parts.messageId, parts.from);
        break;
    case Attribution::OnDate:
        if (!parts.date.isEmpty())
            return QStringLiteral("On %1, %2 wrote:").arg(parts.date, parts.from);
        break;
    case Attribution::None:
        break;
    }
    return QString();
}

QStringList cleanedTemplate(const QStringList& templateLines) {
    QStringList kept;
    for (const QString& line : templateLines) {
        if (line.contains(QLatin1String("Subject: ")) ||
            line.contains(QLatin1String("Newsgroups: ")) || trimmed(line).isEmpty())
            continue;
        kept.append(line);
    }
    return kept;
}

QStringList replyLines(const QStringList& templateLines, const QString& clipboardText,
                       const QStringList& conversionFileLines, Attribution attribution) {
    QList<CopiedLine> copied = copiedLines(clipboardText);
    applyConversionPairs(copied, conversionPairs(conversionFileLines));
    const ArticleParts parts = splitArticle(copied);
    QStringList result = cleanedTemplate(templateLines);
    result += parts.replyHeaders;
    result.append(QString());
    if (const QString line = attributionLine(parts, attribution); !line.isEmpty())
        result.append(line);
    result += quoteLines(parts.body);
    return result;
}

} // namespace core
