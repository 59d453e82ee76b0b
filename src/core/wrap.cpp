#include "core/wrap.h"

#include "core/errors.h"
#include "core/textlines.h"

#include <QTextBoundaryFinder>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace core {

int marginFromText(const QString& text) {
    const int margin = toWholeNumber(text);
    if (margin < kMinimumMargin || margin > kMaximumMargin)
        throw Failure(QStringLiteral("'%1' is not a valid margin: use a whole number from %2 "
                                     "to %3")
                          .arg(text)
                          .arg(kMinimumMargin)
                          .arg(kMaximumMargin));
    return margin;
}

int codePointColumns(char32_t c) {
    if (c < 0x300)
        return c == 0xAD ? 0 : 1; // the soft hyphen shows nothing inside a line
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    if (c >= 0x1160 && c <= 0x11FF)
        return 0; // Hangul vowels and finals join the syllable before them
    // East Asian Wide and Fullwidth ranges, emoji included.
    static constexpr struct {
        char32_t first, last;
    } wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
        {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
        {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
        {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
        {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
        {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
        {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
        {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
        {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F202}, {0x1F210, 0x1F23B},
        {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
        {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
        {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
        {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
        {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
        {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
        {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
        {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
        {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    std::size_t lo = 0;
    std::size_t hi = std::size(wide);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (c < wide[mid].first)
            hi = mid;
        else if (c > wide[mid].last)
            lo = mid + 1;
        else
            return 2;
    }
    return 1;
}

namespace {

constexpr int kTabWidth = 8;

// One character as the user sees it: a grapheme cluster of the line.
struct Cluster {
    qsizetype begin;
    int columns;
    char16_t blank; // u' ', u'\t' or 0
};

struct ClusterUnits {
    const std::vector<Cluster>* clusters;
    QStringView text;
    qsizetype size() const { return qsizetype(clusters->size()); }
    qsizetype begin(qsizetype i) const { return (*clusters)[std::size_t(i)].begin; }
    int columns(qsizetype i) const { return (*clusters)[std::size_t(i)].columns; }
    char16_t blank(qsizetype i) const { return (*clusters)[std::size_t(i)].blank; }
    // The text of units [i, j).
    QStringView word(qsizetype i, qsizetype j) const {
        return text.mid(begin(i), (j < size() ? begin(j) : text.size()) - begin(i));
    }
};

void segment(QStringView line, std::vector<Cluster>& clusters) {
    clusters.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype begin = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end <= begin)
            continue;
        // Qt's grapheme rules for Thai, Indic, Myanmar, Khmer and Tibetan text also put
        // boundaries inside surrogate pairs; a character is never cut in half.
        if (end < line.size() && line.at(end - 1).isHighSurrogate() &&
            line.at(end).isLowSurrogate())
            continue;
        // A blank followed by marks is a blank and then the marks, as a text area lays it out:
        // the line may break after the blank, so a link never runs on across it.
        if (end - begin > 1 && (line.at(begin) == u' ' || line.at(begin) == u'\t')) {
            clusters.push_back({begin, 1, line.at(begin).unicode()});
            ++begin;
        }
        const QChar first = line.at(begin);
        char32_t codePoint = first.unicode();
        if (first.isHighSurrogate() && begin + 1 < end && line.at(begin + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(first, line.at(begin + 1));
        int columns = codePointColumns(codePoint);
        char16_t blank = 0;
        if (end - begin == 1 && (codePoint == u' ' || codePoint == u'\t')) {
            blank = char16_t(codePoint);
        } else {
            // An emoji presentation selector makes the cluster a wide emoji.
            for (qsizetype k = begin + 1; k < end; ++k)
                if (line.at(k).unicode() == 0xFE0F)
                    columns = 2;
        }
        clusters.push_back({begin, columns, blank});
        begin = end;
    }
}

bool isAsciiLetter(char16_t c) {
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

// Only ASCII letters match in either case (Unicode folding would let "ſ" stand for "s").
bool startsWithAsciiNoCase(QStringView text, QLatin1String lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (qsizetype k = 0; k < lowerPrefix.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        const char16_t lower = isAsciiLetter(c) ? char16_t(c | 0x20) : c;
        if (lower != char16_t(lowerPrefix.at(k).unicode()))
            return false;
    }
    return true;
}

// A scheme followed by "://": a letter, then letters, digits, "+", "-" or ".".
bool startsWithSchemeAndSlashes(QStringView text) {
    if (text.isEmpty() || !isAsciiLetter(text.front().unicode()))
        return false;
    qsizetype k = 1;
    while (k < text.size()) {
        const char16_t c = text.at(k).unicode();
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            break;
        ++k;
    }
    return text.mid(k).startsWith(QLatin1String("://"));
}

} // namespace

bool holdsLink(QStringView word) {
    const qsizetype open = word.indexOf(u'<');
    if (open >= 0 && word.indexOf(u'>', open + 1) > open)
        return true;
    // A link in brackets or quotes is still a link.
    qsizetype k = 0;
    while (k < word.size() && QStringView(u"([{<\"'").contains(word.at(k)))
        ++k;
    const QStringView rest = word.mid(k);
    return startsWithSchemeAndSlashes(rest) || startsWithAsciiNoCase(rest, QLatin1String("www.")) ||
           startsWithAsciiNoCase(rest, QLatin1String("mailto:")) ||
           startsWithAsciiNoCase(rest, QLatin1String("news:"));
}

namespace {

// Greedy, as a text area lays out a paragraph: pushes the offset where each further line
// begins.
// Every line starts at column indent (the carried quote prefix; less than the margin).
template <class Units>
void wrapUnits(const Units& units, int margin, int indent, std::vector<qsizetype>& breaks) {
    const qsizetype n = units.size();
    qsizetype lineStart = 0; // where the current output line begins in the text
    qsizetype col = indent;  // column reached on the current output line
    qsizetype i = 0;
    auto breakAt = [&](qsizetype offset) {
        breaks.push_back(offset);
        lineStart = offset;
        col = indent;
    };
    while (i < n) {
        if (const char16_t blank = units.blank(i)) {
            // Blanks never break a line: at a break they stay with the upper line.
            col = blank == u'\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
            ++i;
            continue;
        }
        qsizetype j = i;
        qsizetype width = 0;
        while (j < n && !units.blank(j))
            width += units.columns(j++);
        if (col + width <= margin) {
            col += width;
            i = j;
            continue;
        }
        if (units.begin(i) > lineStart) {
            breakAt(units.begin(i));
            if (indent + width <= margin) {
                col = indent + width;
                i = j;
                continue;
            }
        }
        if (holdsLink(units.word(i, j))) {
            col += width; // whole, past the margin
            i = j;
            continue;
        }
        // A word wider than the margin: cut it wherever a line is full.
        for (; i < j; ++i) {
            const int c = units.columns(i);
            if (col + c > margin && units.begin(i) > lineStart)
                breakAt(units.begin(i));
            col += c;
        }
    }
}

// The same greedy wrap for Latin text, the usual case: below U+0300 every UTF-16 unit is
// a character of its own and takes one column (the soft hyphen none), so no segmentation
// is needed. Returns false, having done nothing useful, at the first unit that needs it.
bool plainBreaks(QStringView line, int margin, int indent, std::vector<qsizetype>& breaks) {
    const char16_t* p = line.utf16();
    const qsizetype n = line.size();
    qsizetype lineStart = 0;
    qsizetype col = indent;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = p[i];
        if (c == u' ' || c == u'\t') {
            col = c == u'\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
            ++i;
            continue;
        }
        qsizetype j = i;
        qsizetype softHyphens = 0;
        for (; j < n; ++j) {
            const char16_t w = p[j];
            // One unsigned comparison lets the common letters through.
            if (char16_t(w - 0x21) < char16_t(0xAD - 0x21))
                continue;
            if (w == u' ' || w == u'\t')
                break;
            if (w >= 0x300)
                return false;
            softHyphens += w == 0xAD;
        }
        const qsizetype width = j - i - softHyphens;
        if (col + width <= margin) {
            col += width;
            i = j;
            continue;
        }
        if (i > lineStart) {
            breaks.push_back(i);
            lineStart = i;
            col = indent;
            if (indent + width <= margin) {
                col = indent + width;
                i = j;
                continue;
            }
        }
        if (holdsLink(line.mid(i, j - i))) {
            col += width;
            i = j;
            continue;
        }
        for (; i < j; ++i) {
            const int cw = p[i] == 0xAD ? 0 : 1;
            if (col + cw > margin && i > lineStart) {
                breaks.push_back(i);
                lineStart = i;
                col = indent;
            }
            col += cw;
        }
    }
    return true;
}

// The same greedy wrap for the lines nearly every message is made of: printable characters
// below U+00AD with spaces as the only blanks. Each unit is then one column, so a unit's
// column follows from its offset, and only the word at the margin of each output line is
// looked at. Returns false, having done nothing, for any other line.
bool simpleBreaks(QStringView line, int margin, int indent, std::vector<qsizetype>& breaks) {
    const char16_t* p = line.utf16();
    const qsizetype n = line.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight characters a check: U+0020 to U+00AC, compared as signed numbers once shifted.
    const __m128i low = _mm_set1_epi16(short(0x20));
    const __m128i bound = _mm_set1_epi16(short((0xAD - 0x20) ^ 0x8000));
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i shifted = _mm_xor_si128(_mm_sub_epi16(c, low), flip);
        if (_mm_movemask_epi8(_mm_cmplt_epi16(shifted, bound)) != 0xFFFF)
            return false;
    }
#endif
    for (; i < n; ++i)
        if (char16_t(p[i] - 0x20) >= char16_t(0xAD - 0x20))
            return false;
    const qsizetype room = margin - indent; // at least 1: a carried prefix leaves half
    qsizetype lineStart = 0;
    bool cutting = false; // the current line starts inside a word cut at the margin
    auto firstWordFrom = [&](qsizetype k) {
        while (k < n && p[k] == u' ')
            ++k;
        return k;
    };
    for (;;) {
        const qsizetype limit = lineStart + room; // the first offset past the margin
        if (limit >= n)
            return true;
        qsizetype next = limit;
        if (p[limit] == u' ') {
            // Blanks never break: the next line starts at the next word.
            next = firstWordFrom(limit);
            cutting = false;
        } else {
            qsizetype start = limit;
            while (start > lineStart && p[start - 1] != u' ')
                --start;
            if (start > lineStart) {
                next = start; // the word that does not fit goes below
                cutting = false;
            } else if (!cutting) {
                // A word wider than the margin: a link stays whole, past it; any other word
                // is cut where the line is full.
                qsizetype end = limit;
                while (end < n && p[end] != u' ')
                    ++end;
                if (holdsLink(line.sliced(start, end - start)))
                    next = firstWordFrom(end);
                else
                    cutting = true;
            }
        }
        if (next >= n)
            return true;
        breaks.push_back(next);
        lineStart = next;
    }
}

struct WrapScratch {
    std::vector<Cluster> clusters;
    std::vector<qsizetype> breaks;
};

// The columns of a quote prefix (">", blanks and tabs only).
int prefixColumns(QStringView prefix) {
    int col = 0;
    for (const QChar c : prefix)
        col = c == u'\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
    return col;
}

// The breaks of a line as offsets into it. A carried quote prefix stands at the start of
// every line, the first included, and is never broken: the wrap runs over the rest of the
// line, each line starting at the prefix's width.
void computeBreaks(QStringView line, int margin, WrapScratch& scratch) {
    scratch.breaks.clear();
    if (line.isEmpty())
        return;
    const QStringView prefix = carriedPrefix(line, margin);
    const QStringView rest = line.sliced(prefix.size());
    const int indent = prefixColumns(prefix);
    if (!simpleBreaks(rest, margin, indent, scratch.breaks) &&
        !plainBreaks(rest, margin, indent, scratch.breaks)) {
        scratch.breaks.clear();
        segment(rest, scratch.clusters);
        wrapUnits(ClusterUnits{&scratch.clusters, rest}, margin, indent, scratch.breaks);
    }
    if (!prefix.isEmpty())
        for (qsizetype& b : scratch.breaks)
            b += prefix.size();
}

} // namespace

QStringView quotePrefix(QStringView line) {
    qsizetype k = 0;
    qsizetype lastQuote = -1;
    for (; k < line.size(); ++k) {
        const char16_t c = line.at(k).unicode();
        if (c == u'>')
            lastQuote = k;
        else if (c != u' ' && c != u'\t')
            break;
    }
    return lastQuote < 0 ? QStringView() : line.first(k);
}

QStringView carriedPrefix(QStringView line, int margin) {
    const QStringView prefix = quotePrefix(line);
    return prefixColumns(prefix) * 2 <= margin ? prefix : QStringView();
}

void wrapBreaks(QStringView line, int margin, std::vector<qsizetype>& breaks) {
    WrapScratch scratch;
    scratch.breaks.swap(breaks);
    computeBreaks(line, qMax(margin, 1), scratch);
    breaks.swap(scratch.breaks);
}

namespace {

struct TokenEdges {
    bool startsLt;
    bool endsGt;
};

// What the trimmed text of a line begins and ends with.
TokenEdges tokenEdges(QStringView line) {
    const auto [a, b] = trimmedBounds(line);
    return {b > a && line.at(a) == u'<', b > a && line.at(b - 1) == u'>'};
}

bool opensToken(TokenEdges e) {
    return e.startsLt && !e.endsGt;
}

// What a line adds to the line it is joined to: its trimmed text, except that a line which
// opens a token keeps its own trailing blanks, which sit inside the joined text.
QStringView joinedPiece(QStringView line) {
    const auto [a, b] = trimmedBounds(line);
    return line.mid(a, (b > a && line.at(b - 1) == u'>' ? b : line.size()) - a);
}

} // namespace

void StreamingJoin::add(QStringView line) {
    const TokenEdges edges = tokenEdges(line);
    if (edges.endsGt && !m_waiting.empty()) {
        // The last waiting line joins this one, which makes the line before it joinable in
        // turn: all of them become one line, which ends with ">" and so is final.
        m_sink.append(m_waiting.front());
        for (std::size_t k = 1; k < m_waiting.size(); ++k)
            m_sink.append(joinedPiece(m_waiting[k]));
        m_sink.append(joinedPiece(line));
        m_sink.endLine();
        m_waiting.clear();
        return;
    }
    if (opensToken(edges)) {
        m_waiting.push_back(line);
        return;
    }
    passWaiting();
    m_sink.append(line);
    m_sink.endLine();
}

void StreamingJoin::add(QStringView prefix, QStringView piece) {
    if (prefix.isEmpty()) {
        add(piece);
        return;
    }
    passWaiting();
    m_sink.append(prefix);
    m_sink.append(piece);
    m_sink.endLine();
}

void StreamingJoin::finish() {
    passWaiting();
}

void StreamingJoin::passWaiting() {
    for (const QStringView line : m_waiting) {
        m_sink.append(line);
        m_sink.endLine();
    }
    m_waiting.clear();
}

} // namespace core
