#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Wrapping the outgoing copy of a message at a margin of character columns, with the result
// a word-wrapping text area of that many columns gives.
namespace core {

constexpr int kMinimumMargin = 40;
constexpr int kMaximumMargin = 132;

// The margin typed into the margin box: a whole number (core::toWholeNumber) from
// kMinimumMargin to kMaximumMargin. Throws core::Failure otherwise; a half-typed "4" must
// stop a send rather than wrap it at four columns.
int marginFromText(const QString& text);

// Columns a single code point takes: 0 for combining marks and format characters, 2 for
// East Asian wide and fullwidth characters, 1 otherwise. Tabs are handled by the wrap.
int codePointColumns(char32_t codePoint);

// True when a word (a run of characters without blanks) holds a link, which the wrap never
// cuts: a token in angle brackets ("<" and a later ">"), or a word that begins, after any
// opening brackets or quotes, with a scheme and "://" ("https://", "ftp://", ...), "www.",
// "mailto:" or "news:" (ASCII letters in any case).
bool holdsLink(QStringView word);

// The quote prefix of a line: its leading run of ">" and blanks (space, tab) when that run
// holds a ">"; empty otherwise.
QStringView quotePrefix(QStringView line);

// What the wrap carries onto every further line of a line: its quote prefix, when that takes
// at most half the margin (a deeper quote wraps as unquoted text does); empty otherwise.
QStringView carriedPrefix(QStringView line, int margin);

// Wraps one line into lines of at most margin columns (margin >= 1), as offsets: fills breaks
// with the offset at which each further line begins (empty when the line stays whole); each
// further line is written after carriedPrefix(line, margin). Reuses the vector's storage.
// A line breaks after the last run of blanks (space, tab) that lets it fit; that run stays at
// the end of the upper line and does not count against the margin. A tab advances to the
// next multiple of 8. A word wider than the margin is cut after margin columns, unless it
// holds a link: that word goes whole onto a line of its own, past the margin. An empty line
// stays one empty line. A quoted line stays quoted: the carried prefix counts in the margin
// and is never broken off. Joining the pieces, without the carried prefixes, gives the line
// back unchanged.
void wrapBreaks(QStringView line, int margin, std::vector<qsizetype>& breaks);

// Where lines of text go one at a time, each as the pieces that make it up.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void append(QStringView piece) = 0; // more of the current line
    virtual void endLine() = 0;
};

// The sink that keeps the lines in a list.
class LineListSink : public LineSink {
public:
    void append(QStringView piece) override { m_line += piece; }
    void endLine() override {
        lines.append(m_line);
        m_line.clear();
    }
    QStringList lines;

private:
    QString m_line;
};

// Joins an angle-bracket token that the wrap split, as the lines come: repeatedly, the first
// line whose trimmed text begins with "<" and does not end with ">", followed by a line whose
// trimmed text ends with ">", gets that trimmed text appended and the following line is
// removed; the result is that of rescanning from the first line after every join, computed
// in linear time. A line goes on to the sink as soon as no later line can change it. Joins only
// merge a line that opens a token with the lines right after it, so only an unbroken run of such
// lines waits, as views: the lines given must stay valid until finish().
class StreamingJoin {
public:
    explicit StreamingJoin(LineSink& sink) : m_sink(sink) {}
    void add(QStringView line);
    // A further line of a wrapped quoted line: the carried prefix, then its piece. It begins
    // with ">", so it never opens a token; and it follows a piece of its own line, which
    // opens none either, so that nothing waits for it to close one.
    void add(QStringView prefix, QStringView piece);
    void finish();

private:
    void passWaiting();

    LineSink& m_sink;
    std::vector<QStringView> m_waiting; // lines that open a token, in order
};

} // namespace core
