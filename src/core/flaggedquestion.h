#pragma once

#include <QString>
#include <QStringList>

// The question asked before a message holding flagged entries goes out: which entries,
// where they stand, and the first one to show the user.
namespace core {

struct FlaggedPlaces {
    QStringList entries; // each matched entry once, in entry order
    bool inHeaders = false;
    bool inBody = false;
    qsizetype firstStart = -1; // the first occurrence of any of them in the text
    qsizetype firstLength = 0;
};

// Where the matched entries (as matchingFlaggedEntries found them) occur in the text: in
// its header block (the lines before the first one that is empty after trimming) or in its
// body. Letter case as the scan ignores it (ASCII letters only).
FlaggedPlaces flaggedPlaces(const QString& text, const QStringList& matches);

// "[Alice, Bob] in body! Send message?" ("in headers", "in headers and body").
QString flaggedWordsQuestion(const FlaggedPlaces& places);

} // namespace core
