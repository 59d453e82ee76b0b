#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The Subject header of an outgoing message with UTF-8 text: mail and news readers read
// characters outside ASCII in a header only as encoded words ("=?UTF-8?B?...?=").
namespace core {

// The value as encoded words, each at most 75 characters, the header line ("Subject: "
// and the first word) and each continuation line (a blank and the next word) at most 76;
// a character's bytes never straddle two words. The value is trimmed first.
QStringList encodedSubjectLines(QStringView value);

// The Subject line of the header block (the lines before the first one empty after
// trimming) to replace in the outgoing copy, and its encoded lines; index -1 when there is
// nothing to encode: the subject is ASCII, or no Content-Type header declares
// charset=utf-8 (the UTF-8 headers were not added).
struct SubjectEncoding {
    qsizetype index = -1;
    QStringList lines;
};
SubjectEncoding outgoingSubject(const std::vector<QStringView>& lines);

} // namespace core
