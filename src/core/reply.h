#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Re-formatting an article copied from a news reader or mail client into a reply under the
// template in the message area.
namespace core {

inline constexpr char16_t kConversionFile[] = u"ClipboardConversion.txt";
inline constexpr char16_t kDeleteKeyword[] = u"DELETESTRING";
inline constexpr char16_t kReplyNeedsTemplate[] =
    u"C*You must select 'News', 'Mail', or header from group box first.";

// One line of the conversion file: the search half before the first ";" and the
// replacement half after it, cut to 255 characters. Neither half is trimmed.
struct ConversionPair {
    QString search;
    QString replacement;
    bool deletes = false; // the replacement half is exactly "DELETESTRING"
    bool operator==(const ConversionPair&) const = default;
};

// The pairs of the conversion file, in file order: every line that is not empty after
// trimming and does not begin with "#". A line without ";" has an empty search half.
QList<ConversionPair> conversionPairs(const QStringList& fileLines);

// A line of the copied article. continuation: it began with a blank or a tab as copied, so
// inside the header block it continues the header above it (a folded header).
struct CopiedLine {
    QString text;
    bool continuation = false;
};
QList<CopiedLine> copiedLines(const QString& clipboardText);

// Applies the pairs in order. Each pair first trims every line; then a line that contains
// the search half (letter case as written) is deleted ("DELETESTRING") or has every
// occurrence of the search half replaced, in any letter case. No pairs: nothing changes.
void applyConversionPairs(QList<CopiedLine>& lines, const QList<ConversionPair>& pairs);

// Header names, each ending with a colon and one space. A line is the header of a name when
// it begins with the name (ASCII letter case ignored, the colon followed by a blank or the
// end of the line); a name further on in a line never makes it a header.
const QStringList& replyHeaderNames();
const QStringList& articleHeaderNames();

// The article split into its header block and its body, with the values a reply needs
// (trimmed, continuation lines joined with a blank; empty when the article has none).
struct ArticleParts {
    QList<QStringList> headers; // each header with its continuation lines, article order
    QStringList body;           // unquoted, from the empty line after the headers on
    QString subject;
    QString messageId;
    QString from;
    QString date;
    QString replyTo;
    QString followupTo;
    bool hasNewsgroups = false;
};

// Splits the copied article. The header block begins at the first line that is not empty
// after trimming, and only when that line is an article header; otherwise the whole text
// is the body. The block ends at the first line that is empty after trimming, and the body
// is that empty line and everything after it; when no such line follows, the block ends at
// the first line that is neither an article header nor continues one (begins with a blank),
// and the body is that line and everything after it. The article's signature (its last
// line that is exactly "-- " or "--", and everything below) is left out of the body, with
// the empty lines above it.
ArticleParts splitArticle(const QList<CopiedLine>& lines);

// Whether the reply goes to newsgroups or by mail, decided by the template and the article.
enum class ReplyKind {
    News, // the template has a "Newsgroups:" line and the article does not ask for mail
    Mail,
};

// The reply headers taken from the article, in the reverse of their order there, each
// with its continuation lines after it. Only headers of the block are taken, so a line of
// the body can neither re-route the reply nor make text vanish. Subject gets "Re: " in
// front unless it already begins with "Re:" (any letter case). The article's Message-ID
// is never carried: a reply reusing it would be refused as a duplicate; its value is
// appended after one blank to the article's References header, or becomes
// "References: <id>" in its place when the article has none. A news reply gets the
// article's Followup-To groups as its Newsgroups (else the article's Newsgroups); a mail
// reply gets neither. A header any line of which holds "Chain:", or is continued by a line
// that looks like a header of its own, is left out: copied text never routes a reply.
struct CarriedHeaders {
    QStringList lines;
    QStringList leftOut; // names of the headers left out for holding routing text
};
CarriedHeaders carriedHeaders(const ArticleParts& parts, ReplyKind kind);

// The address a mail reply goes to: the article's Reply-To, else its From; empty when it
// has neither (or only ones holding routing text).
QString replyAddress(const ArticleParts& parts);

// The attribution line put above the quoted body.
enum class Attribution {
    None,
    InArticle, // "In article <id>, <From> wrote:"
    OnDate,    // "On <Date>, <From> wrote:"
};

// The attribution line for the article; empty when it needs a header the article lacks.
QString attributionLine(const ArticleParts& parts, Attribution attribution);

// The template in the message area: its header lines (from the first line that is not
// empty after trimming, header lines and the lines that continue them) and the rest (a
// signature or text typed earlier), without the empty lines around it.
struct TemplateParts {
    QStringList headers;
    QStringList rest;
};
TemplateParts splitTemplate(const QStringList& templateLines);

// True when the template's header lines hold a "Newsgroups:" header.
bool isNewsTemplate(const TemplateParts& parts);

inline constexpr char16_t kReplyByMailNote[] =
    u"C*The article asks for replies by mail (Followup-To: poster): this reply is a mail.";
inline constexpr char16_t kLeftOutNote[] =
    u"C*Left out of the reply: the article's %1, which holds routing text.";

// A whole run over text.
struct Reply {
    QStringList lines;
    qsizetype caretLine = -1;   // the line to put the caret at the start of; -1: the end
    bool byMailAsAsked = false; // a news template, but the article asks for mail
    QStringList leftOut;        // as CarriedHeaders::leftOut
};

// The new lines of the message area for the template lines in it, the copied text and the
// lines of the conversion file: the template's header lines (subject and newsgroups lines
// replaced by the article's; a mail reply's empty "To:" filled with the article's
// address), the carried headers, one empty line, the attribution line (if any), the quoted
// body, then, after an empty line to type in, the rest of the template.
Reply formatReply(const QStringList& templateLines, const QString& clipboardText,
                  const QStringList& conversionFileLines,
                  Attribution attribution = Attribution::None);

// formatReply's lines alone.
QStringList replyLines(const QStringList& templateLines, const QString& clipboardText,
                       const QStringList& conversionFileLines,
                       Attribution attribution = Attribution::None);

} // namespace core
