#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The checks of the header block that the Send button makes before anything is written.
namespace core {

// Message box texts of the header checks (layout code "C*" included).
inline constexpr char16_t kMissingHeaders[] =
    u"C*A 'To:', 'Chain:', and 'Subject:', header must be present!  Fix and resend.";
inline constexpr char16_t kOnionNeedsTor[] = u"C*'Use TOR' must be checked with onion relay!";

// kMissingHeaders unless "To:", "Chain:" and "Subject:" all occur somewhere in the text
// (letter case as written); empty when they do.
QString missingHeadersFailure(const QString& text);

// The message box text for the first line, from the top, that is only "To:", "Chain:",
// "Newsgroups:" or "Subject:" once trimmed; empty when there is none.
QString emptyHeaderFailure(const std::vector<QStringView>& lines);

// Index of the line that emptyHeaderFailure names; -1 when there is none.
qsizetype emptyHeaderLine(const std::vector<QStringView>& lines);

// Index of the "Chain:" line of the header block: the first line that begins with "chain:"
// (letter case ignored, after leading blanks), looked for only up to the first line whose
// trimmed text is empty. A header that merely contains "chain:" is not it.
// -1 when the header block holds none. A "Chain:" line in the body never counts: a quoted
// article must not be able to re-route the message.
qsizetype headerChainLine(const std::vector<QStringView>& lines);

// The message box text for the first line of the header block (the lines above the first
// blank one) that starts with an invisible character, after any plain blanks, or holds one in
// its header name (the text before its first ":"); empty when there is none. Pasted from a
// web page, such a character hides a header from the client while the remailer may still
// read it, or forges one.
QString invisibleHeaderFailure(const std::vector<QStringView>& lines);

} // namespace core
