#include "widgets/typedtext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

QString typedText(const QPlainTextEdit* area) {
    return typedText(area->document()->toRawText());
}

QString typedText(QString rawText) {
    // The text of a long message passes here at every send: many characters at a time, and
    // the rest without a branch for each.
    char16_t* p = reinterpret_cast<char16_t*>(rawText.data());
    const qsizetype n = rawText.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight at a time, written back only where a separator is: U+2028 and U+2029 differ only
    // in the lowest bit.
    const __m128i separators = _mm_set1_epi16(short(QChar::LineSeparator));
    const __m128i lowBitOff = _mm_set1_epi16(short(0xFFFE));
    const __m128i lineBreaks = _mm_set1_epi16(u'\n');
    for (; i + 8 <= n; i += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(p + i);
        const __m128i units = _mm_loadu_si128(at);
        const __m128i separator = _mm_cmpeq_epi16(_mm_and_si128(units, lowBitOff), separators);
        if (_mm_movemask_epi8(separator) != 0)
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(separator, lineBreaks),
                                              _mm_andnot_si128(separator, units)));
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        p[i] = (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ? u'\n' : c;
    }
    return rawText;
}
