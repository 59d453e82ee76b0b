/*
 * Locates flagged entries in a message and words the question asked before sending it. The search
 * runs on a lower-cased copy, and its offsets are compared with the header boundary measured in
 * the original text. The resulting places then supply the question's list and location.
 */
#include "core/flaggedquestion.h"

#include "core/textlines.h"

namespace core {

namespace {

// Where the header block ends: the start of the first line that is empty after trimming
// (the text's end when there is none).
qsizetype headerBlockEnd(QStringView text) {
    const std::vector<QStringView> lines = lineViews(text);
    for (const QStringView line : lines) {
        const TrimmedBounds bounds = trimmedBounds(line);
        // The views point into text, so subtracting the data pointers gives an offset.
        if (bounds.begin == bounds.end)
            return line.data() - text.data();
    }
    return text.size();
}

} // namespace

FlaggedPlaces flaggedPlaces(const QString& text, const QStringList& matches) {
    FlaggedPlaces places;
    if (matches.isEmpty())
        return places;
    const QString lower = lowerAscii(text);
    const qsizetype headersEnd = headerBlockEnd(text);
    for (const QString& entry : matches) {
        // This comparison is case-sensitive: "Bob" and "bob" both stay listed.
        if (places.entries.contains(entry))
            continue;
        places.entries.append(entry);
        const QString wanted = lowerAscii(entry);
        const qsizetype first = lower.indexOf(wanted);
        if (first < 0)
            continue;
        // On a tie the earlier entry keeps its length.
        if (places.firstStart < 0 || first < places.firstStart) {
            places.firstStart = first;
            places.firstLength = entry.size();
        }
        // For "To: Bob\n\nHi Bob" and "bob", first is 4 and headersEnd 8; the search from 8 finds
        // 12, so both flags are set.
        if (first < headersEnd) {
            places.inHeaders = true;
            // Further on it may stand in the body too.
            if (lower.indexOf(wanted, std::max(headersEnd, first + 1)) >= 0)
                places.inBody = true;
        } else {
            places.inBody = true;
        }
    }
    return places;
}

QString flaggedWordsQuestion(const FlaggedPlaces& places) {
    // With neither flag set, the wording falls back to "body".
    const QString where = places.inHeaders && places.inBody ? QStringLiteral("headers and body")
                          : places.inHeaders                ? QStringLiteral("headers")
                                                            : QStringLiteral("body");
    return u'[' + places.entries.join(QStringLiteral(", ")) + QStringLiteral("] in ") + where +
           QStringLiteral("! Send message?");
}

} // namespace core
