#include "app/messagetext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void replaceMessageText(QPlainTextEdit* memo, const QString& text) {
    // setPlainText() would drop the undo history; an edit block keeps it and is one step.
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

void replaceMessageLines(QPlainTextEdit* memo, const QStringList& lines) {
    replaceMessageText(memo, lines.join(u'\n'));
}

QStringList messageLines(const QPlainTextEdit* memo) {
    // One entry per block, so that an index is also the block's number.
    QStringList lines;
    const QTextDocument* document = memo->document();
    lines.reserve(document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

void moveCaretToEnd(QPlainTextEdit* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
}
