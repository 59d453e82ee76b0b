#include "core/reply.h"

#include "core/headerblock.h"
#include "core/quoting.h"
#include "core/textlines.h"

#include <QSet>

#include <algorithm>

namespace core {

namespace {

constexpr qsizetype kReplacementLimit = 255;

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

bool beginsWithBlank(const QString& text) {
    return text.startsWith(u' ') || text.startsWith(u'\t');
}

// The name of the header a line begins with, ASCII lower-cased ("subject"); empty when the
// line is no header line ("Name: value", the name at the very start).
QString headerNameOf(const QString& line) {
    if (!isHeaderLine(line))
        return QString();
    return lowerAscii(line.left(line.indexOf(u':')));
}

// The names of a list ("Subject: "), as headerNameOf gives them.
QSet<QString> bareNames(const QStringList& names) {
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(lowerAscii(name.left(name.indexOf(u':'))));
    return set;
}

bool isArticleHeader(const QString& line) {
    static const QSet<QString> names = bareNames(articleHeaderNames());
    if (!line.contains(u':'))
        return false;
    const QString name = headerNameOf(line);
    return !name.isEmpty() && names.contains(name);
}

// Characters nobody sees: blanks, spaces of every kind and format characters (zero-width
// marks, the byte-order mark).
bool isInvisible(QChar c) {
    if (c.unicode() <= 32)
        return true;
    switch (c.category()) {
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The line with every invisible character taken out, ASCII lower-cased: what a reader of
// headers might see in it.
QString visibleLower(const QString& line) {
    QString visible;
    visible.reserve(line.size());
    for (const QChar c : line) {
        if (!isInvisible(c))
            visible.append(c);
    }
    return lowerAscii(visible);
}

// The line from its first visible character on.
QString fromFirstVisible(const QString& line) {
    qsizetype k = 0;
    while (k < line.size() && isInvisible(line.at(k)))
        ++k;
    return line.mid(k);
}

// Headers that decide where a message goes.
bool isRoutingName(const QString& name) {
    static const QSet<QString> names = {
        u"chain"_qs,           u"to"_qs,       u"cc"_qs,        u"bcc"_qs,       u"newsgroups"_qs,
        u"followup-to"_qs,     u"reply-to"_qs, u"resent-to"_qs, u"resent-cc"_qs, u"resent-bcc"_qs,
        u"mail-followup-to"_qs};
    return names.contains(name);
}

// Whether copied text could route a reply: it holds "Chain:" anywhere, however hidden, or
// a line that continues it reads as a routing header of its own.
bool holdsRoutingText(const QStringList& header) {
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString& line = header.at(i);
        if (visibleLower(line).contains(QLatin1String("chain:")))
            return true;
        if (i > 0 && isRoutingName(headerNameOf(fromFirstVisible(line))))
            return true;
    }
    return false;
}

bool holdsRoutingText(const QString& value) {
    return holdsRoutingText(QStringList{value});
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
        pair.replacement =
            firstCharacters(line.mid(split + 1), kReplacementLimit, CharacterCount::CodePoints);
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

namespace {

bool isSignatureLine(const QString& line) {
    return line == QLatin1String("-- ") || line == QLatin1String("--");
}

// The body without the signature: from its last delimiter line on, with the empty lines
// above it (the first line, the one after the headers, stays).
void cutSignature(QStringList& body) {
    qsizetype delimiter = body.size();
    while (delimiter > 0 && !isSignatureLine(body.at(delimiter - 1)))
        --delimiter;
    if (delimiter == 0)
        return;
    body.resize(delimiter - 1);
    while (body.size() > 1 && trimmed(body.last()).isEmpty())
        body.removeLast();
}

// The header of that name among the article's headers; nullptr when it has none.
const QStringList* findHeader(const QList<QStringList>& headers, const QString& name) {
    for (const QStringList& header : headers) {
        if (headerNameOf(header.first()) == name)
            return &header;
    }
    return nullptr;
}

QString valueOf(const QList<QStringList>& headers, const QString& name) {
    const QStringList* header = findHeader(headers, name);
    return header ? headerValue(*header) : QString();
}

QString withRe(const QString& subject) {
    if (sameIgnoringAsciiCase(QStringView(subject).left(3), u"re:"))
        return subject;
    return QStringLiteral("Re: ") + subject;
}

bool asksForMail(const ArticleParts& parts) {
    return sameIgnoringAsciiCase(parts.followupTo, u"poster");
}

} // namespace

ArticleParts splitArticle(const QList<CopiedLine>& lines) {
    ArticleParts parts;
    qsizetype begin = 0;
    while (begin < lines.size() && trimmed(lines.at(begin).text).isEmpty())
        ++begin;
    if (begin == lines.size() || !isArticleHeader(lines.at(begin).text)) {
        for (const CopiedLine& line : lines)
            parts.body.append(line.text);
        cutSignature(parts.body);
        return parts;
    }
    // A line indented as copied continues the header above it, unless (trimmed by a pair)
    // it now begins with a header name.
    auto continues = [](const CopiedLine& line) {
        return line.continuation && !isArticleHeader(line.text);
    };
    qsizetype end = begin + 1;
    while (end < lines.size() && !trimmed(lines.at(end).text).isEmpty())
        ++end;
    if (end == lines.size()) {
        end = begin + 1;
        while (end < lines.size() &&
               (isArticleHeader(lines.at(end).text) || lines.at(end).continuation))
            ++end;
    }

    for (qsizetype i = begin; i < end; ++i) {
        const CopiedLine& line = lines.at(i);
        if (i > begin && continues(line)) {
            // A continuation must still look like one in the reply, even if a pair trimmed it.
            parts.headers.last().append(beginsWithBlank(line.text) ? line.text : u' ' + line.text);
            continue;
        }
        parts.headers.append(QStringList{line.text});
    }
    parts.subject = valueOf(parts.headers, u"subject"_qs);
    parts.messageId = valueOf(parts.headers, u"message-id"_qs);
    parts.from = valueOf(parts.headers, u"from"_qs);
    parts.date = valueOf(parts.headers, u"date"_qs);
    parts.replyTo = valueOf(parts.headers, u"reply-to"_qs);
    parts.followupTo = valueOf(parts.headers, u"followup-to"_qs);
    parts.hasNewsgroups = findHeader(parts.headers, u"newsgroups"_qs) != nullptr;

    for (qsizetype i = end; i < lines.size(); ++i)
        parts.body.append(lines.at(i).text);
    cutSignature(parts.body);
    return parts;
}

CarriedHeaders carriedHeaders(const ArticleParts& parts, ReplyKind kind) {
    static const QSet<QString> names = bareNames(replyHeaderNames());
    CarriedHeaders result;
    auto safe = [&result](const QStringList& header) {
        if (!holdsRoutingText(header))
            return true;
        result.leftOut.append(header.first().left(header.first().indexOf(u':')));
        return false;
    };
    const bool followup = kind == ReplyKind::News && !parts.followupTo.isEmpty();
    QList<QStringList> carried;
    qsizetype idSlot = -1;     // where the Message-ID header stood among the carried ones
    qsizetype references = -1; // the carried References header
    for (const QStringList& header : parts.headers) {
        const QString name = headerNameOf(header.first());
        if (name == u"message-id") {
            if (idSlot < 0)
                idSlot = carried.size();
            continue;
        }
        // The groups a follow-up is asked for stand where the article's own groups stood
        // (or its Followup-To, when it names none).
        if (name == u"newsgroups" || name == u"followup-to") {
            if (kind != ReplyKind::News || (name == u"followup-to" && !followup))
                continue;
            if (followup) {
                const bool slot = name == (parts.hasNewsgroups ? QStringView(u"newsgroups")
                                                               : QStringView(u"followup-to"));
                if (slot && safe(*findHeader(parts.headers, u"followup-to"_qs)))
                    carried.append({QStringLiteral("Newsgroups: ") + parts.followupTo});
                continue;
            }
        }
        if (!names.contains(name))
            continue;
        if (!safe(header))
            continue;
        if (name == u"subject") {
            carried.append({QStringLiteral("Subject: ") + withRe(headerValue(header))});
            continue;
        }
        if (references < 0 && name == u"references")
            references = carried.size();
        carried.append(header);
    }
    if (!parts.messageId.isEmpty() && !holdsRoutingText(parts.messageId)) {
        if (references >= 0) {
            QString& last = carried[references].last();
            last = appendedAfterBlank(last, parts.messageId);
        } else {
            carried.insert(idSlot, QStringList{QStringLiteral("References: ") + parts.messageId});
        }
    }
    for (auto header = carried.crbegin(); header != carried.crend(); ++header)
        result.lines += *header;
    return result;
}

QString replyAddress(const ArticleParts& parts) {
    for (const QString& address : {parts.replyTo, parts.from}) {
        if (!address.isEmpty() && !holdsRoutingText(address))
            return address;
    }
    return QString();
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

TemplateParts splitTemplate(const QStringList& templateLines) {
    TemplateParts parts;
    qsizetype k = 0;
    while (k < templateLines.size() && trimmed(templateLines.at(k)).isEmpty())
        ++k;
    while (k < templateLines.size()) {
        const QString& line = templateLines.at(k);
        const bool continues =
            !parts.headers.isEmpty() && beginsWithBlank(line) && !trimmed(line).isEmpty();
        if (!continues && !isHeaderLine(line))
            break;
        parts.headers.append(line);
        ++k;
    }
    qsizetype last = templateLines.size();
    while (last > k && trimmed(templateLines.at(last - 1)).isEmpty())
        --last;
    while (k < last && trimmed(templateLines.at(k)).isEmpty())
        ++k;
    parts.rest = templateLines.mid(k, last - k);
    return parts;
}

namespace {

// The template's header lines grouped as headers (each with its continuation lines).
QList<QStringList> templateHeaders(const QStringList& headerLines) {
    QList<QStringList> headers;
    for (const QString& line : headerLines) {
        if (!headers.isEmpty() && beginsWithBlank(line))
            headers.last().append(line);
        else
            headers.append(QStringList{line});
    }
    return headers;
}

} // namespace

bool isNewsTemplate(const TemplateParts& parts) {
    return findHeader(templateHeaders(parts.headers), u"newsgroups"_qs) != nullptr;
}

Reply formatReply(const QStringList& templateLines, const QString& clipboardText,
                  const QStringList& conversionFileLines, Attribution attribution) {
    QList<CopiedLine> copied = copiedLines(clipboardText);
    applyConversionPairs(copied, conversionPairs(conversionFileLines));
    const ArticleParts parts = splitArticle(copied);
    const TemplateParts templ = splitTemplate(templateLines);

    Reply reply;
    const bool news = isNewsTemplate(templ);
    reply.byMailAsAsked = news && asksForMail(parts);
    const ReplyKind kind = news && !reply.byMailAsAsked ? ReplyKind::News : ReplyKind::Mail;
    const CarriedHeaders carried = carriedHeaders(parts, kind);
    reply.leftOut = carried.leftOut;
    auto carries = [&carried](QLatin1String name) {
        return std::any_of(carried.lines.begin(), carried.lines.end(),
                           [name](const QString& line) { return headerNameOf(line) == name; });
    };

    // The template's own lines stay unless the article gives the reply its own; a mail
    // reply never keeps newsgroups, and goes to the article's address when the template
    // names none (or, when the article asks for mail, names the news gateway).
    const QString address = kind == ReplyKind::Mail ? replyAddress(parts) : QString();
    bool addressed = false;
    for (const QStringList& header : templateHeaders(templ.headers)) {
        const QString name = headerNameOf(header.first());
        if (name == u"subject" && carries(QLatin1String("subject")))
            continue;
        if (name == u"newsgroups" &&
            (kind == ReplyKind::Mail || carries(QLatin1String("newsgroups"))))
            continue;
        if (name == u"to" && kind == ReplyKind::Mail && !addressed) {
            addressed = true;
            if (reply.byMailAsAsked || headerValue(header).isEmpty()) {
                reply.lines.append(address.isEmpty() ? QStringLiteral("To: ")
                                                     : QStringLiteral("To: ") + address);
                continue;
            }
        }
        reply.lines += header;
    }
    if (kind == ReplyKind::Mail && !addressed && !address.isEmpty())
        reply.lines.append(QStringLiteral("To: ") + address);

    reply.lines += carried.lines;
    reply.lines.append(QString());
    if (const QString line = attributionLine(parts, attribution); !line.isEmpty())
        reply.lines.append(line);
    reply.lines += quoteLines(parts.body);
    if (!templ.rest.isEmpty()) {
        reply.caretLine = reply.lines.size();
        reply.lines.append(QString());
        reply.lines += templ.rest;
    }
    return reply;
}

QStringList replyLines(const QStringList& templateLines, const QString& clipboardText,
                       const QStringList& conversionFileLines, Attribution attribution) {
    return formatReply(templateLines, clipboardText, conversionFileLines, attribution).lines;
}

} // namespace core
