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

} // namespace core
