#pragma once

#include <QString>
#include <QStringList>

// The quote rule shared by the quote button and the reply re-formatting.
namespace core {

// An empty line or one that begins with ">" gets ">" in front (nested quotes stay
// compact: ">>"); any other line gets "> ".
QString quoteLine(const QString& line);

// quoteLine applied to every line.
QStringList quoteLines(const QStringList& lines);

// A text quoted line by line (lines as the one line splitter finds them), with "\n" between
// the quoted lines. A line break at the end stays and the empty place after it is not a
// line: nothing is put there.
QString quoteText(const QString& text);

} // namespace core
