/*
 * Finds the Subject line of a message's header block and, when it needs it, turns its value into
 * base64 encoded words. outgoingSubject makes the decision and encodedSubjectLines does the
 * splitting, with bytesFor setting how much each word may hold. The input lines are not changed;
 * the caller gets an index and the replacement lines.
 */
#include "core/subjectencoding.h"

#include "core/textlines.h"

namespace core {

namespace {

constexpr qsizetype kWordLimit = 75;
constexpr qsizetype kLineLimit = 76;
constexpr QLatin1String kPrefix("=?UTF-8?B?");
constexpr QLatin1String kSuffix("?=");

// The most UTF-8 bytes whose base64 fits in a word of at most room characters.
qsizetype bytesFor(qsizetype room) {
    // Base64 writes 3 bytes as 4 characters, and the division drops an incomplete group: a room of
    // 67 gives (67 - 12) / 4 * 3 = 39 bytes, a room of 75 gives 45.
    return (room - kPrefix.size() - kSuffix.size()) / 4 * 3;
}

QString word(const QByteArray& bytes) {
    return kPrefix + QString::fromLatin1(bytes.toBase64()) + kSuffix;
}

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

bool isEmpty(QStringView line) {
    const TrimmedBounds b = trimmedBounds(line);
    return b.begin == b.end;
}

bool startsWithName(QStringView line, QStringView name) {
    return line.size() >= name.size() && sameIgnoringAsciiCase(line.left(name.size()), name);
}

} // namespace

QStringList encodedSubjectLines(QStringView value) {
    const TrimmedBounds bounds = trimmedBounds(value);
    value = value.mid(bounds.begin, bounds.end - bounds.begin);
    const QLatin1String name("Subject: ");
    QStringList lines;
    QByteArray pending;
    // The first line also carries the 9 characters of "Subject: ", leaving 76 - 9 = 67 for its
    // word.
    qsizetype room = bytesFor(qMin(kWordLimit, kLineLimit - name.size()));
    auto flush = [&] {
        lines.append((lines.isEmpty() ? QString(name) : QStringLiteral(" ")) + word(pending));
        pending.clear();
        // Later lines start with a single blank, so their words may use the full 75.
        room = bytesFor(qMin(kWordLimit, kLineLimit - 1));
    };
    for (qsizetype i = 0; i < value.size();) {
        // One character: a surrogate pair stays whole.
        const qsizetype n = value.at(i).isHighSurrogate() && i + 1 < value.size() &&
                                    value.at(i + 1).isLowSurrogate()
                                ? 2
                                : 1;
        const QByteArray bytes = value.mid(i, n).toUtf8();
        // Checked before the character is added, so its bytes go whole into the next word.
        if (!pending.isEmpty() && pending.size() + bytes.size() > room)
            flush();
        pending += bytes;
        i += n;
    }
    // An empty value still yields one line, with an empty encoded word.
    if (!pending.isEmpty() || lines.isEmpty())
        flush();
    return lines;
}

SubjectEncoding outgoingSubject(const std::vector<QStringView>& lines) {
    SubjectEncoding result;
    qsizetype subject = -1;
    bool utf8 = false;
    for (std::size_t k = 0; k < lines.size() && !isEmpty(lines[k]); ++k) {
        const QStringView line = lines[k];
        if (subject < 0 && startsWithName(line, u"subject:"))
            subject = qsizetype(k);
        if (startsWithName(line, u"content-type:")) {
            // Blanks, tabs and quotes are removed so that charset="UTF-8" and charset = utf-8 both
            // match.
            QString compact = lowerAscii(line.toString());
            compact.remove(u' ').remove(u'"').remove(u'\t');
            utf8 = utf8 || compact.contains(QLatin1String("charset=utf-8"));
        }
    }
    // Decided after the loop because Content-Type may stand below Subject.
    if (subject < 0 || !utf8)
        return result;
    const QStringView value = lines[std::size_t(subject)].mid(8); // after "Subject:"
    if (isAscii(value))
        return result;
    result.index = subject;
    result.lines = encodedSubjectLines(value);
    return result;
}

} // namespace core
