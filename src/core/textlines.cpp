/*
 * Splits, trims, shortens and compares text and reads whole numbers from it, with byte versions of
 * the splitting, trimming and lowering. The string functions build on ones that copy nothing:
 * splitLines copies out what lineViews finds, and trimmed cuts where trimmedBounds says. Blanks
 * are all codes up to 32 and case covers ASCII letters alone, so neither depends on the locale.
 */
#include "core/textlines.h"

#include "core/errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

std::vector<QStringView> lineViews(QStringView text) {
    std::vector<QStringView> lines;
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    // A line end at i: CR LF counts as one, and its LF is passed over where it is found.
    auto lineEndAt = [&](qsizetype i) {
        // In "a\r\nb" the CR at 1 moves start to 3, so the LF at 2 lies below start and adds no
        // empty line. This also holds when the two fall into different blocks of eight.
        if (i < start)
            return; // the LF of a CR LF
        lines.emplace_back(data + start, i - start);
        start = data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? i + 2 : i + 1;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight code units at a time: the text of a long message is split here at every send,
    // and its lines are short, so a search started again at each line costs more than this.
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Two mask bits a code unit.
        unsigned ends = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr))));
        while (ends) {
            // A match at unit 3 sets mask bits 6 and 7; the lowest, 6, halves to 3, and the two
            // clears below drop that pair. Going from the lowest bit up keeps the line ends in
            // text order, which start relies on.
            lineEndAt(i + (__builtin_ctz(ends) >> 1));
            ends &= ends - 1;
            ends &= ends - 1;
        }
    }
#endif
    for (; i < n; ++i)
        if (data[i] == u'\n' || data[i] == u'\r')
            lineEndAt(i);
    if (start < n)
        lines.emplace_back(data + start, n - start);
    return lines;
}

QStringList splitLines(const QString& text) {
    const std::vector<QStringView> views = lineViews(text);
    QStringList lines;
    lines.reserve(qsizetype(views.size()));
    for (const QStringView line : views)
        lines.append(line.toString());
    return lines;
}

TrimmedBounds trimmedBounds(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // For a text of blanks alone begin has already reached end, so this loop does not run and the
    // range is empty.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return {begin, end};
}

QString trimmed(const QString& text) {
    const TrimmedBounds b = trimmedBounds(text);
    return text.mid(b.begin, b.end - b.begin);
}

QString lowerAscii(const QString& text) {
    QString result = text;
    // The non-const data() detaches result from the buffer it shares with text, so the caller's
    // string stays unchanged.
    QChar* data = result.data();
    for (qsizetype i = 0, n = result.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= u'A' && c <= u'Z')
            data[i] = QChar(char16_t(c + 32));
    }
    return result;
}

QString upperAscii(const QString& text) {
    QString result = text;
    QChar* data = result.data();
    for (qsizetype i = 0, n = result.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= u'a' && c <= u'z')
            data[i] = QChar(char16_t(c - 32));
    }
    return result;
}

bool sameIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    const auto lowered = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0, n = a.size(); i < n; ++i) {
        if (lowered(a[i].unicode()) != lowered(b[i].unicode()))
            return false;
    }
    return true;
}

QString firstCharacters(const QString& text, qsizetype count, CharacterCount mode) {
    if (mode == CharacterCount::CodeUnits) {
        if (text.size() <= count)
            return text;
        qsizetype cut = count;
        // With count 1 and a pair at the start, cut drops to 0 and the result is empty: the limit
        // wins over keeping the character.
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        return text.left(cut);
    }
    qsizetype units = 0;
    for (qsizetype characters = 0; units < text.size() && characters < count; ++characters) {
        // A surrogate half without its partner counts as one character of one unit.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

QByteArrayView trimmedBytes(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Without the cast, bytes from 128 up are negative where char is signed, and UTF-8 letters at
    // the ends would go as blanks.
    while (begin < end && uchar(text[begin]) <= 32)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

char lowerAsciiByte(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

QByteArray lowerAsciiBytes(QByteArray bytes) {
    for (char& c : bytes)
        c = lowerAsciiByte(c);
    return bytes;
}

QList<ByteLine> byteLines(QByteArrayView bytes) {
    QList<ByteLine> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype stop = start;
        while (stop < n && bytes[stop] != '\r' && bytes[stop] != '\n')
            ++stop;
        qsizetype next = stop;
        // CR is tested before LF, so CR LF is one line end while LF CR makes two.
        if (next < n && bytes[next] == '\r')
            ++next;
        if (next < n && bytes[next] == '\n')
            ++next;
        lines.append({bytes.sliced(start, stop - start), bytes.sliced(stop, next - stop)});
        start = next;
    }
    return lines;
}

int toWholeNumber(const QString& text) {
    bool ok = false;
    const int value = trimmed(text).toInt(&ok, 10);
    if (!ok)
        throw Failure(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

std::optional<int> parseWholeNumber(const QString& text) {
    const QString digits = trimmed(text);
    qsizetype i = (digits.startsWith(u'-') || digits.startsWith(u'+')) ? 1 : 0;
    if (i >= digits.size())
        return std::nullopt;
    // Once only ASCII digits follow the sign, toInt below can fail on range alone: 2147483647 is a
    // value, 2147483648 gives nothing.
    for (; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace core
