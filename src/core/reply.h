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

// Header names: a line "holds" a name when the name occurs anywhere in it, case-sensitive.
const QStringList& replyHeaderNames();
const QStringList& articleHeaderNames();

// The reply headers (in the reverse of their order in the article, each with its
// continuation lines after it), the unquoted body, and the values of the article's own
// Message-ID, From and Date headers (trimmed, continuation lines joined with a blank; empty
// when the article has none).
struct ArticleParts {
    QStringList replyHeaders;
    QStringList body;
    QString messageId;
    QString from;
    QString date;
};

// Splits the copied article. The header block begins at the first line that is not empty
// after trimming, and only when that line holds an article header name; otherwise the
// whole text is the body. The block ends at the first line that is empty after trimming,
// and the body is everything after it; when no such line follows, the block ends at the
// first line that neither holds an article header name nor continues a header (begins
// with a blank), and the body is that line and everything after it. Reply headers come
// from the block only, so a header-looking line in the body can neither re-route the reply
// nor make text vanish. The article's Message-ID header (either spelling) is never
// carried: a reply reusing it would be refused as a duplicate. Its value is appended after
// one blank to the article's References header, or becomes "References: <id>" in its place
// when the article has none.
ArticleParts splitArticle(const QList<CopiedLine>& lines);

// The attribution line put above the quoted body.
enum class Attribution {
    None,
    InArticle, // "In article <id>, <From> wrote:"
    OnDate,    // "On <Date>, <From> wrote:"
};

// The attribution line for the article; empty when it needs a header the article lacks.
QString attributionLine(const ArticleParts& parts, Attribution attribution);

// The template without its subject and newsgroups lines (any line containing "Subject: "
// or "Newsgroups: ") and without lines that are empty after trimming.
QStringList cleanedTemplate(const QStringList& templateLines);

// The whole run over text: the new lines of the message area for the template lines in it,
// the copied text and the lines of the conversion file, with the attribution line (if any)
// between the empty line and the quoted body.
QStringList replyLines(const QStringList& templateLines, const QString& clipboardText,
                       const QStringList& conversionFileLines,
                       Attribution attribution = Attribution::None);

} // namespace core
