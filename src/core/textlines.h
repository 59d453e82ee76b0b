#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <QStringView>

#include <optional>
#include <vector>

// The one set of text rules every part of the client uses.
namespace core {

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line. A line break
// after the last line does not start another (empty) line; an empty text has no lines.
QStringList splitLines(const QString& text);

// The same lines as views into the text, which must outlive them: one small entry a line
// instead of a string each, for texts too large to hold twice.
std::vector<QStringView> lineViews(QStringView text);

// Removes every character of code 32 or less from both ends.
QString trimmed(const QString& text);

// Where trimmed() would cut: [begin, end) of the text that remains.
struct TrimmedBounds {
    qsizetype begin = 0;
    qsizetype end = 0;
};
TrimmedBounds trimmedBounds(QStringView text);

// Turns only the ASCII letters A to Z into a to z; everything else stays as it is.
QString lowerAscii(const QString& text);

// Turns only the ASCII letters a to z into A to Z; everything else stays as it is.
QString upperAscii(const QString& text);

// True when the texts are the same once both are lowered as lowerAscii does (without
// copying either).
bool sameIgnoringAsciiCase(QStringView a, QStringView b);

// How firstCharacters() counts.
enum class CharacterCount {
    // UTF-16 code units; the cut moves back one unit when the last unit kept would be the
    // high half of a surrogate (for a limit on the text's length).
    CodeUnits,
    // Characters: a surrogate pair counts as one and is never cut (for a limit the user
    // counts in characters).
    CodePoints,
};

// The first count characters of the text (all of it when it is no longer), counted as
// the mode says; neither mode ends between the halves of a surrogate pair.
QString firstCharacters(const QString& text, qsizetype count, CharacterCount mode);

// The byte forms of the same rules, for files handled as bytes (their bytes in any
// encoding come back as they were).

// trimmed() over bytes: removes every byte of code 32 or less from both ends.
QByteArrayView trimmedBytes(QByteArrayView text);

// lowerAscii() over bytes: only A to Z change.
char lowerAsciiByte(char c);
QByteArray lowerAsciiBytes(QByteArray bytes);

// One line of a file as it stands: its text and the line end after it (CR LF, CR, LF, or
// nothing after an unfinished last line). Views into the bytes, which must outlive them.
struct ByteLine {
    QByteArrayView text;
    QByteArrayView end;
};

// The line splitter over bytes, with the same line breaks as splitLines(), keeping each
// line's end so that the lines can be written back as they were.
QList<ByteLine> byteLines(QByteArrayView bytes);

// Converts text to a whole number (decimal digits with an optional sign, blanks around
// allowed); throws core::Failure naming the text when it is not one.
int toWholeNumber(const QString& text);

// The whole number a text holds, blanks around it allowed: decimal digits with an optional
// sign, in the 32-bit range. Nothing for any other text.
std::optional<int> parseWholeNumber(const QString& text);

} // namespace core
