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

// The specified rule for header lines that no empty line follows: reply headers from the
// whole text, bottom-up; the body below the last line holding an article header name.
ArticleParts splitWithoutHeaderEnd(const QList<CopiedLine>& lines) {
    ArticleParts parts;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (holdsAny(lines.at(i).text, replyHeaderNames()))
            parts.replyHeaders.append(lines.at(i).text);
    }
    qsizetype last = lines.size() - 1;
    while (last >= 0 && !holdsAny(lines.at(last).text, articleHeaderNames()))
        --last;
    for (qsizetype i = last + 1; i < lines.size(); ++i)
        parts.body.append(lines.at(i).text);
    return parts;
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
    qsizetype begin = 0;
    while (begin < lines.size() && !holdsAny(lines.at(begin).text, articleHeaderNames()))
        ++begin;
    if (begin == lines.size()) {
        ArticleParts whole;
        for (const CopiedLine& line : lines)
            whole.body.append(line.text);
        return whole;
    }
    qsizetype end = begin + 1;
    while (end < lines.size() && !trimmed(lines.at(end).text).isEmpty())
        ++end;
    if (end == lines.size())
        return splitWithoutHeaderEnd(lines);

    // Each header with its continuation lines; those holding a reply header name are carried.
    QList<QStringList> carried;
    bool carrying = false;
    for (qsizetype i = begin; i < end; ++i) {
        const CopiedLine& line = lines.at(i);
        const bool continues =
            i > begin && line.continuation && !holdsAny(line.text, articleHeaderNames());
        if (continues) {
            // A continuation must still look like one in the reply, even if a pair trimmed it.
            if (carrying)
                carried.last().append(beginsWithBlank(line.text) ? line.text : u' ' + line.text);
            continue;
        }
        carrying = holdsAny(line.text, replyHeaderNames());
        if (carrying)
            carried.append(QStringList{line.text});
    }
    ArticleParts parts;
    for (auto header = carried.crbegin(); header != carried.crend(); ++header)
        parts.replyHeaders += *header;
    for (qsizetype i = end + 1; i < lines.size(); ++i)
        parts.body.append(lines.at(i).text);
    return parts;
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
                       const QStringList& conversionFileLines) {
    QList<CopiedLine> copied = copiedLines(clipboardText);
    applyConversionPairs(copied, conversionPairs(conversionFileLines));
    const ArticleParts parts = splitArticle(copied);
    QStringList result = cleanedTemplate(templateLines);
    result += parts.replyHeaders;
    result.append(QString());
    result += quoteLines(parts.body);
    return result;
}

} // namespace core
