#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The header lines at the top of a composed message, for the Send button's two questions:
// text typed right under the headers, and the headers that label UTF-8 text.
namespace core {

inline constexpr char16_t kTextUnderHeadersQuestion[] =
    u"C>The text starts right under the headers, without an empty line.  Send anyway?";
inline constexpr char16_t kUtf8HeadersQuestion[] =
    u"C>The message has characters outside ASCII but no Content-Type header.  Add the UTF-8 "
    u"headers?";

// "Name: value": a name of printable ASCII characters (no blanks, no colon), a colon, then
// a blank or the end of the line.
bool isHeaderLine(QStringView line);

// Index of the first line after the header lines at the top: header lines, and the lines
// beginning with a blank that continue them. 0 when the first line is no header line.
qsizetype headerLinesEnd(const std::vector<QStringView>& lines);

// True when a line that is neither empty after trimming, nor a header line, nor a
// continuation follows the header lines with no empty line between.
bool textStartsUnderHeaders(const std::vector<QStringView>& lines);

// True when the text holds a character outside ASCII and no line of its header block (the
// lines before the first one that is empty after trimming) begins with "Content-Type:",
// ASCII letter case ignored.
bool needsUtf8Headers(QStringView text, const std::vector<QStringView>& lines);

// Text to insert at a position of the message text.
struct TextInsertion {
    qsizetype position = 0;
    QString text;
};

// "Mime-Version: 1.0", "Content-Type: text/plain; charset=utf-8" and
// "Content-Transfer-Encoding: 8bit" as lines of their own after the header lines at the top
// (headerLinesEnd) of the text whose lines are given (views into it, as lineViews gives).
TextInsertion utf8HeadersInsertion(QStringView text, const std::vector<QStringView>& lines);

} // namespace core
