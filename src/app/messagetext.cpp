/*
 * Rewrites the message area through cursors on its document and reads it back as lines of the
 * typed text.
 */
#include "app/messagetext.h"

#include "core/textlines.h"
#include "widgets/typedtext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void replaceMessageText(QPlainTextEdit* memo, const QString& text) {
    // setPlainText() would drop the undo history; an edit block keeps it and is one step.
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    // The insertion replaces the selection, so an empty text clears the area.
    cursor.insertText(text);
    cursor.endEditBlock();
}

void replaceMessageLines(QPlainTextEdit* memo, const QStringList& lines) {
    replaceMessageText(memo, lines.join(u'\n'));
}

QStringList messageLines(const QPlainTextEdit* memo) {
    return core::splitLines(typedText(memo));
}

void moveCaretToEnd(QPlainTextEdit* memo) {
    // textCursor() gives a copy: the visible caret moves only once setTextCursor() takes it back.
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
}
