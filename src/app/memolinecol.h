#pragma once

class QPlainTextEdit;

// Display lines of a text area: with word wrap on, each wrapped piece of a line counts as
// a line of its own, as the edit control of the original platform counts them.
struct MemoLineCol {
    int line = 0; // display line of the selection start, from 0
    int col = 0;  // its column within that display line, from 0
};

// The caret's display line and column. Blocks are laid out only where they changed since
// the last call, so a call costs about a microsecond even on a long text.
MemoLineCol GetMemoLineCol(QPlainTextEdit* memo);

// The position where the line the user sees around a display line begins: the start of its
// paragraph, or just after the last Shift+Enter line break before the display line. -1 when
// the text has fewer display lines.
int memoLineStartOfDisplayLine(QPlainTextEdit* memo, int displayLine);
