#pragma once

#include "core/configfile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The two halves of a relay text such as "mail.example.org:25".
struct RelayAddress {
    QString host; // the text before the first ":", trimmed
    QString port; // at most 100 characters after the first ":", trimmed
};

// Splits a relay text at its first ":". A text without ":" has an empty host and its
// first 100 characters, trimmed, as its port.
RelayAddress splitRelay(const QString& text);

// A line of "System/Relays.txt" that stops the program at start: not blank, and without
// ":" or with a port that is not a whole number (decimal digits with an optional sign; no
// range is enforced). There is no comment syntax.
bool isMisconfiguredRelayLine(const QString& line);

// The index of the first misconfigured line, or -1 when every line is usable.
qsizetype firstMisconfiguredRelayLine(const QStringList& lines);

// What choosing the relay writes to "pelm.cfg", as (key, key line) pairs in the order
// written: "SMTPRelay=" + host and "SMTPPort=" + port, the halves trimmed.
QList<ConfigLine> relayKeyLines(const QString& relay);

} // namespace core
