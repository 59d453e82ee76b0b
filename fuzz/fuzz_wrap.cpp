// Margin wrapping and the join of split tokens: the wrap only inserts breaks, never inside
// a surrogate pair or a link, and keeps every line within the margin unless it is one
// character or one link; the join equals the plain rescan-from-the-top rule.
#include "core/textlines.h"
#include "core/wrap.h"
#include "fuzzsupport.h"
#include "support/oracles.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <vector>

namespace {

// Where the characters of a line begin and end, as the wrap sees them: the grapheme
// boundaries of the whole line (a boundary depends on its context), without the ones Qt 6.4
// puts inside surrogate pairs after some scripts.
std::vector<qsizetype> characterBounds(const QString& line) {
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next <= bounds.back() || (next < line.size() && line.at(next).isLowSurrogate() &&
                                      line.at(next - 1).isHighSurrogate()))
            continue;
        bounds.push_back(next);
    }
    return bounds;
}

// Columns of the piece [from, to) of a line as a text area shows it, trailing blanks not
// counted, and whether it is a single character.
struct PieceWidth {
    int columns = 0;
    int characters = 0;
};

PieceWidth pieceWidth(const QString& line, const std::vector<qsizetype>& bounds, qsizetype from,
                      qsizetype to, int startColumn) {
    while (to > from && (line.at(to - 1) == u' ' || line.at(to - 1) == u'\t'))
        --to;
    PieceWidth width;
    // Tab stops count from the output line's start, the carried prefix included.
    width.columns = startColumn;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const qsizetype begin = bounds[i];
        const qsizetype next = bounds[i + 1];
        if (begin < from || begin >= to)
            continue;
        ++width.characters;
        const QChar first = line.at(begin);
        if (first == u'\t') {
            width.columns = (width.columns / 8 + 1) * 8;
            continue;
        }
        char32_t cp = first.unicode();
        if (first.isHighSurrogate() && begin + 1 < next && line.at(begin + 1).isLowSurrogate())
            cp = QChar::surrogateToUcs4(first, line.at(begin + 1));
        int columns = core::codePointColumns(cp);
        for (qsizetype k = begin + 1; k < next; ++k)
            if (line.at(k).unicode() == 0xFE0F)
                columns = 2;
        width.columns += columns;
    }
    return width;
}

// Whether a word holds a link, written apart from the wrap's own test.
bool linkWord(const QString& word) {
    const qsizetype open = word.indexOf(u'<');
    if (open >= 0 && word.lastIndexOf(u'>') > open)
        return true;
    QString rest = word;
    while (!rest.isEmpty() && QStringLiteral("([{<\"'").contains(rest.front()))
        rest.remove(0, 1);
    rest = core::lowerAscii(rest);
    for (const char* prefix : {"www.", "mailto:", "news:"})
        if (rest.startsWith(QLatin1String(prefix)))
            return true;
    const qsizetype slashes = rest.indexOf(QLatin1String("://"));
    if (slashes < 1 || !(rest.at(0) >= u'a' && rest.at(0) <= u'z'))
        return false;
    for (qsizetype k = 1; k < slashes; ++k) {
        const QChar c = rest.at(k);
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
              c == u'.'))
            return false;
    }
    return true;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The word (run without blanks) around an offset of the line.
QString wordAround(const QString& line, qsizetype offset) {
    qsizetype from = offset;
    while (from > 0 && !isBlank(line.at(from - 1)))
        --from;
    qsizetype to = offset;
    while (to < line.size() && !isBlank(line.at(to)))
        ++to;
    return line.mid(from, to - from);
}

bool opensToken(const QString& line) {
    const QString t = core::trimmed(line);
    return t.startsWith(u'<') && !t.endsWith(u'>');
}

QStringList naiveJoin(QStringList lines) {
    for (qsizetype k = 0; k + 1 < lines.size();) {
        if (opensToken(lines.at(k)) && core::trimmed(lines.at(k + 1)).endsWith(u'>')) {
            lines[k] += core::trimmed(lines.at(k + 1));
            lines.removeAt(k + 1);
            k = 0;
        } else {
            ++k;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int margin = 1 + data[0] % core::kMaximumMargin;
    const QStringList lines = core::splitLines(fuzzText(data + 1, size - 1));

    for (const QString& line : lines) {
        // Further lines of a quoted line begin with its carried prefix: without it, the pieces
        // are the line's own text.
        const QString prefix = core::carriedPrefix(line, margin).toString();
        int prefixColumns = 0;
        for (const QChar c : prefix)
            prefixColumns = c == u'\t' ? (prefixColumns / 8 + 1) * 8 : prefixColumns + 1;
        QStringList pieces = oracle::wrapLine(line, margin);
        for (qsizetype k = 1; k < pieces.size(); ++k) {
            FUZZ_CHECK(pieces.at(k).startsWith(prefix));
            pieces[k] = pieces.at(k).sliced(prefix.size());
        }
        FUZZ_CHECK(pieces.join(QString()) == line);
        const std::vector<qsizetype> bounds = characterBounds(line);
        qsizetype from = 0;
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const QString& piece = pieces.at(k);
            const int indent = k > 0 ? prefixColumns : 0;
            FUZZ_CHECK(k == 0 || !piece.isEmpty());
            FUZZ_CHECK(k + 1 == pieces.size() || piece.isEmpty() ||
                       !piece.back().isHighSurrogate() ||
                       !pieces.at(k + 1).front().isLowSurrogate());
            const PieceWidth width = pieceWidth(line, bounds, from, from + piece.size(), indent);
            QString bare = piece;
            // A link right after the quote prefix stays on the quoted line with it.
            if (k == 0 && !prefix.isEmpty() && bare.startsWith(prefix))
                bare = bare.sliced(prefix.size());
            while (!bare.isEmpty() && isBlank(bare.back()))
                bare.chop(1);
            const bool oneLink = !bare.contains(u' ') && !bare.contains(u'\t') && linkWord(bare);
            FUZZ_CHECK(width.columns <= margin || width.characters == 1 || oneLink);
            from += piece.size();
            // No link is cut: a break inside a word leaves words without links.
            if (k + 1 < pieces.size() && !isBlank(line.at(from - 1)))
                FUZZ_CHECK(!linkWord(wordAround(line, from)));
        }
    }

    // The rescan rule is quadratic: compare on inputs of a size it finishes quickly.
    if (lines.size() <= 400)
        FUZZ_CHECK(oracle::joinSplitTokens(lines) == naiveJoin(lines));
    return 0;
}
