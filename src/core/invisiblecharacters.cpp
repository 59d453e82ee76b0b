/*
 * Sorts code points by Unicode category into those that show and those that do not, and builds
 * message texts from them. visibleText walks the text through codePointAt and advances by the
 * units it reports, so a surrogate pair is judged as one character.
 */
#include "core/invisiblecharacters.h"

namespace core {

char32_t codePointAt(QStringView text, qsizetype i, qsizetype& units) {
    units = 1;
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    // A lone surrogate half comes back as its own value with units 1, so a caller's loop still
    // advances.
    return c.unicode();
}

QString codeName(char32_t c) {
    // 0xAD becomes "U+00AD"; 0x1F600 keeps its five digits.
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

QString visibleText(QStringView text) {
    QString visible;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = codePointAt(text, i, units);
        if (!isInvisibleCharacter(c))
            visible.append(text.mid(i, units));
        i += units;
    }
    constexpr qsizetype maxShown = 40;
    return visible.size() > maxShown ? visible.left(maxShown) + QStringLiteral("...") : visible;
}

bool isInvisibleCharacter(char32_t c) {
    if (c == u'\t')
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
        return true;
    case QChar::Separator_Space:
        return c != u' ';
    default:
        // Fillers that the tables count as letters but that show nothing.
        return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
    }
}

} // namespace core
