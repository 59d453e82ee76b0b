#pragma once

#include <QString>
#include <QStringList>

// Header templates: the rules of the group file and of the first empty header line.
namespace core {

// File names in the "System" folder.
inline constexpr char16_t kMailTemplateFile[] = u"MailHeaders.txt";
inline constexpr char16_t kNewsTemplateFile[] = u"NewsHeaders.txt";
inline constexpr char16_t kGroupTemplateFile[] = u"GroupHeaders.txt";

// The items of the group list: every line that contains "[" anywhere, in file order and
// unaltered (comment lines included).
QStringList headerGroupNames(const QStringList& groupFileLines);

// Index of the first line of the named group's body, or -1 when no group has that name.
// Comment lines (first character "#") are skipped; any other line is the group's name
// line when its trimmed text equals the trimmed name, letter case as written; the first
// such line wins.
qsizetype groupBodyStart(const QStringList& groupFileLines, const QString& name);

// The body from bodyStart on: the lines up to, not including, the first line that trims
// to nothing or to exactly "[", or to the end of the file. Lines are kept unaltered.
QStringList groupBody(const QStringList& groupFileLines, qsizetype bodyStart);

// Index of the first line that is exactly "From: ", "To: ", "Chain: ", "Newsgroups: " or
// "Subject: " (the name, a colon and one space, nothing else); -1 when there is none.
qsizetype firstEmptyHeaderLine(const QStringList& lines);

} // namespace core
