// Margin wrapping and the join of split tokens: the wrap only inserts breaks, never inside
// a surrogate pair, and keeps every line within the margin unless it is one character; the
// join equals the plain rescan-from-the-top rule.
#include "core/textlines.h"
#include "core/wrap.h"
#include "fuzzsupport.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

// Columns of a wrapped line as a text area shows it, trailing blanks not counted.
int lineColumns(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
        --end;
    const QStringView view = QStringView(line).left(end);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, view);
    int col = 0;
    qsizetype begin = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        // Qt 6.4 puts grapheme boundaries inside surrogate pairs after some scripts; a
        // character is never split there.
        if (next <= begin || (next < view.size() && view.at(next).isLowSurrogate() &&
                              view.at(next - 1).isHighSurrogate()))
            continue;
        const QChar first = view.at(begin);
        if (first == u'\t') {
            col = (col / 8 + 1) * 8;
        } else {
            char32_t cp = first.unicode();
            if (first.isHighSurrogate() && begin + 1 < next && view.at(begin + 1).isLowSurrogate())
                cp = QChar::surrogateToUcs4(first, view.at(begin + 1));
            int columns = core::codePointColumns(cp);
            for (qsizetype k = begin + 1; k < next; ++k)
                if (view.at(k).unicode() == 0xFE0F)
                    columns = 2;
            col += columns;
        }
        begin = next;
    }
    return col;
}

bool isOneCluster(const QString& line) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > 0 && next < line.size() &&
            !(line.at(next).isLowSurrogate() && line.at(next - 1).isHighSurrogate()))
            return false;
    }
    return true;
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
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const QString& piece = pieces.at(k);
            FUZZ_CHECK(k == 0 || !piece.isEmpty());
            FUZZ_CHECK(k + 1 == pieces.size() || piece.isEmpty() ||
                       !piece.back().isHighSurrogate() ||
                       !pieces.at(k + 1).front().isLowSurrogate());
            FUZZ_CHECK(lineColumns(piece) <= margin || isOneCluster(piece.trimmed()));
        }
    }

    // The rescan rule is quadratic: compare on inputs of a size it finishes quickly.
    if (lines.size() <= 400)
        FUZZ_CHECK(core::joinSplitTokens(lines) == naiveJoin(lines));
    return 0;
}
