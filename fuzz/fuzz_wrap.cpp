// Margin wrapping and the join of split tokens: the wrap only inserts breaks, never inside
// a surrogate pair, and keeps every line within the margin unless it is one character; the
// join equals the plain rescan-from-the-top rule.
#include "core/textlines.h"
#include "core/wrap.h"
#include "fuzzsupport.h"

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
                      qsizetype to) {
    while (to > from && (line.at(to - 1) == u' ' || line.at(to - 1) == u'\t'))
        --to;
    PieceWidth width;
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
        const QStringList pieces = core::wrapLine(line, margin);
        FUZZ_CHECK(pieces.join(QString()) == line);
        const std::vector<qsizetype> bounds = characterBounds(line);
        qsizetype from = 0;
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const QString& piece = pieces.at(k);
            FUZZ_CHECK(k == 0 || !piece.isEmpty());
            FUZZ_CHECK(k + 1 == pieces.size() || piece.isEmpty() ||
                       !piece.back().isHighSurrogate() ||
                       !pieces.at(k + 1).front().isLowSurrogate());
            const PieceWidth width = pieceWidth(line, bounds, from, from + piece.size());
            FUZZ_CHECK(width.columns <= margin || width.characters == 1);
            from += piece.size();
        }
    }

    // The rescan rule is quadratic: compare on inputs of a size it finishes quickly.
    if (lines.size() <= 400)
        FUZZ_CHECK(core::joinSplitTokens(lines) == naiveJoin(lines));
    return 0;
}
