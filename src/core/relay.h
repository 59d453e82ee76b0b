#pragma once

#include <QString>

namespace core {

// The two halves of a relay text such as "mail.example.org:25".
struct RelayAddress {
    QString host; // the text before the first ":", trimmed
    QString port; // at most 100 characters after the first ":", trimmed
};

// Splits a relay text at its first ":". A text without ":" has an empty host and its
// first 100 characters, trimmed, as its port.
RelayAddress splitRelay(const QString& text);

} // namespace core
