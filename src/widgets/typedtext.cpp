#include "widgets/typedtext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString typedText(const QPlainTextEdit* area) {
    return typedText(area->document()->toRawText());
}

QString typedText(QString rawText) {
    for (QChar& c : rawText) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return rawText;
}
