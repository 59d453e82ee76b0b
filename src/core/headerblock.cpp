#include "core/headerblock.h"

#include "core/textlines.h"

namespace core {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isEmptyLine(QStringView line) {
    const TrimmedBounds b = trimmedBounds(line);
    return b.begin == b.end;
}

} // namespace

bool isHeaderLine(QStringView line) {
    qsizetype k = 0;
    while (k < line.size()) {
        const char16_t c = line.at(k).unicode();
        if (c <= 32 || c >= 127 || c == u':')
            break;
        ++k;
    }
    if (k == 0 || k == line.size() || line.at(k) != u':')
        return false;
    return k + 1 == line.size() || isBlank(line.at(k + 1));
}

qsizetype headerLinesEnd(const std::vector<QStringView>& lines) {
    std::size_t k = 0;
    while (k < lines.size() && (isHeaderLine(lines[k]) ||
                                (k > 0 && !isEmptyLine(lines[k]) && isBlank(lines[k].front()))))
        ++k;
    return qsizetype(k);
}

bool textStartsUnderHeaders(const std::vector<QStringView>& lines) {
    const qsizetype end = headerLinesEnd(lines);
    return end > 0 && end < qsizetype(lines.size()) && !isEmptyLine(lines[std::size_t(end)]);
}

bool needsUtf8Headers(QStringView text, const std::vector<QStringView>& lines) {
    // The header block first: a message that has a Content-Type header is not read whole.
    for (const QStringView line : lines) {
        if (isEmptyLine(line))
            break;
        if (line.startsWith(u"Content-Type:", Qt::CaseInsensitive))
            return false;
    }
    // Blocks of characters are or-ed together without a branch for each; the first block
    // with a character outside ASCII ends the look.
    constexpr qsizetype kBlock = 256;
    const char16_t* p = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; i += kBlock) {
        char16_t any = 0;
        for (qsizetype k = i, end = qMin(n, i + kBlock); k < end; ++k)
            any |= p[k];
        if (any > 127)
            return true;
    }
    return false;
}

TextInsertion utf8HeadersInsertion(QStringView text, const std::vector<QStringView>& lines) {
    static const QString headers = QStringLiteral("Mime-Version: 1.0\n"
                                                  "Content-Type: text/plain; charset=utf-8\n"
                                                  "Content-Transfer-Encoding: 8bit\n");
    const std::size_t end = std::size_t(headerLinesEnd(lines));
    if (end < lines.size())
        return {lines[end].data() - text.data(), headers};
    // No line after the headers: they end the text.
    const bool ended = text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r');
    return {text.size(), ended ? headers : u'\n' + headers.chopped(1)};
}

} // namespace core
