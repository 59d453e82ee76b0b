#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Whole-text changes of the message area, shared by the composition tools.

// Replaces the whole text as one undoable step: Ctrl+Z brings the old message back.
void replaceMessageText(QPlainTextEdit* memo, const QString& text);

// The same for lines, joined with line breaks (a last empty line leaves the caret room
// below the text).
void replaceMessageLines(QPlainTextEdit* memo, const QStringList& lines);

// The lines of the message area as the user sees them, however word wrap shows them: Enter
// and Shift+Enter both end a line, and a line break at the end starts no further line.
QStringList messageLines(const QPlainTextEdit* memo);

// Puts the caret at the end of the text and shows it.
void moveCaretToEnd(QPlainTextEdit* memo);
