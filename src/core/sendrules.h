#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The rules the Send button applies to the composed message before anything is written.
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

// The remailer options derived from a "Chain:" line: "Chain: *,*,*;copies=1;" gives
// "--chain=*,*,* --copies=1 " (used as it is, blanks included).
QString chainArguments(const QString& chainLine);

// The message box text when the chain line yields anything but the remailer's "--chain="
// with a list of remailer names (each a name, "*" or the remailer's short forms: no blank,
// no control or invisible character, none beginning with "-") and "--copies=" with a whole
// number; empty when every word of chainArguments(chainLine) is one of those. Anything else
// would reach the remailer as an option of its own ("--outfile=...").
QString chainArgumentsFailure(const QString& chainLine);

// True for a character that shows nothing where it stands: the format characters (zero-width
// ones, direction marks, the byte-order mark), every space but the plain one, line and
// paragraph separators, and control characters other than the tab.
bool isInvisibleCharacter(char32_t c);

// The message box text for the first line of the header block (the lines above the first
// blank one) that starts with an invisible character, after any plain blanks, or holds one in
// its header name (the text before its first ":"); empty when there is none. Pasted from a
// web page, such a character hides a header from the client while the remailer may still
// read it, or forges one.
QString invisibleHeaderFailure(const std::vector<QStringView>& lines);

// Parameter text handed to the remailer: " -mail -send [-nodummy ]<chain> sendmessage.txt".
QString remailerParameters(bool sendDummies, const QString& chainArgs);

// The blank-separated words of a command line, as the program receives them.
QStringList commandWords(const QString& commandLine);

// Flagged entries of the warnings file: every line except blank ones and comments
// (trimmed text starting with "#"), kept exactly as stored, blanks included.
QStringList flaggedEntries(const QStringList& warningLines);

// The entries whose lower-cased form occurs in the lower-cased text, in entry order
// (an entry listed twice is reported twice). Only ASCII letters ignore case.
// One pass over the text, whatever the number of entries.
QStringList matchingFlaggedEntries(const QString& text, const QStringList& entries);

// True when the remailer's output, raw bytes (UTF-8), reports a failure ("error" or
// "failed", any ASCII letter case).
bool remailerOutputFailed(QByteArrayView output);

} // namespace core
