/*
 * Finds the first relay line without a usable port, turning the Failure thrown by a number
 * conversion into a plain yes or no.
 */
#include "core/relaylist.h"

#include "core/errors.h"
#include "core/relay.h"
#include "core/textlines.h"

namespace core {

namespace {

bool isWholeNumber(const QString& text) {
    try {
        toWholeNumber(text);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

} // namespace

qsizetype firstMisconfiguredRelayLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (trimmed(line).isEmpty())
            continue;
        // The index counts blank lines too: a bad line after one blank line gives 1.
        if (!line.contains(u':') || !isWholeNumber(splitRelay(line).port))
            return i;
    }
    return -1;
}

} // namespace core
