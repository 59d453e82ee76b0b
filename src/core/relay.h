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

// Which texts name a relay.
enum class RelayGrammar {
    // The remailer's relay lines: the first ":" splits, and the port is at most 100
    // characters after it.
    Remailer,
    // The tunnel's target: blanks around the whole text are dropped, and a host in brackets
    // (an IPv6 address) keeps its colons; the port is all the rest.
    Tunnel,
};

// Splits a relay text, each half trimmed. A text without ":" (after the brackets for the
// tunnel) has an empty host; its port is then the first 100 characters, trimmed, for the
// remailer, and the whole text for the tunnel.
RelayAddress splitRelay(const QString& text, RelayGrammar grammar = RelayGrammar::Remailer);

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
