#pragma once

#include <QString>

class QPlainTextEdit;

// The text of a text area as the user typed it: the editor's paragraph and line separators
// (Enter and Shift+Enter) become line breaks and nothing else changes. toPlainText() would
// also turn non-breaking spaces into plain ones.
QString typedText(const QPlainTextEdit* area);

// The same for raw text of a text area (a selection, for instance).
QString typedText(QString rawText);
