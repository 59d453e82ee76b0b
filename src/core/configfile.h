#pragma once

#include <QString>
#include <QStringList>

// Single lines of the remailer's configuration file "pelm.cfg".
namespace core {

// Removes every run of spaces that directly touches an "=" (before or after it), in one
// pass. The same as replacing " =" and then "= " by "=" until none is left. Tabs stay.
QString removeSpacesAroundEquals(const QString& text);

// True when the line sets the key: its text before the first "=", trimmed, equals the key
// ignoring ASCII letter case. A line that only mentions the key (a comment, a longer key,
// a value) is not a key line.
bool isKeyLine(const QString& line, const QString& key);

// The lines with the spaces around every "=" removed and the first key line of the key
// replaced by newLine, trimmed. A key that no line sets is not added.
QStringList withConfigLine(const QStringList& lines, const QString& key, const QString& newLine);

// Reads the file, applies withConfigLine and writes it back whole (atomically), whether or
// not a line was replaced. Throws core::Failure when the file cannot be read or written;
// a failed read leaves everything as it was.
void setConfigLineInFile(const QString& path, const QString& key, const QString& newLine);

} // namespace core
