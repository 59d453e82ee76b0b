#include "widgets/typedtext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString typedText(const QPlainTextEdit* area) {
    return typedText(area->document()->toRawText());
}

QString typedText(QString rawText) {
    // Without a branch for each character, so that the compiler handles many at a time: the
    // text of a long message passes here at every send.
    char16_t* p = reinterpret_cast<char16_t*>(rawText.data());
    for (qsizetype i = 0, n = rawText.size(); i < n; ++i) {
        const char16_t c = p[i];
        p[i] = (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ? u'\n' : c;
    }
    return rawText;
}
