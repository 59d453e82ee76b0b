#pragma once

#include <QString>
#include <QStringList>

// The flagged words of the warnings file and where a message holds them.
namespace core {

// Flagged entries of the warnings file: every line except blank ones and comments
// (trimmed text starting with "#"), kept exactly as stored, blanks included.
QStringList flaggedEntries(const QStringList& warningLines);

// The entries whose lower-cased form occurs in the lower-cased text, in entry order
// (an entry listed twice is reported twice). Only ASCII letters ignore case.
// One pass over the text, whatever the number of entries.
QStringList matchingFlaggedEntries(const QString& text, const QStringList& entries);

} // namespace core
