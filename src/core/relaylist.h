#pragma once

#include <QStringList>

namespace core {

// The index of the first line of a relay list that the next start refuses, or -1 when
// every line passes. A line that is empty after trimming is blank and always passes; every
// other line needs a ":" and a port (the text after the first ":") that is a whole number.
qsizetype firstMisconfiguredRelayLine(const QStringList& lines);

} // namespace core
