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

// The same, as long as no more than layoutBudget characters above the caret's block are left
// to lay out (after a long paste, all of it would be); otherwise line is -1 and only the
// caret's own block is laid out for the column.
MemoLineCol GetMemoLineColWithin(QPlainTextEdit* memo, int layoutBudget);

// CaretLine when it was not counted (GetMemoLineColWithin gave -1): the line of the caret's
// place kept by keepCaretPlace, which follows the edits made since.
constexpr int kCaretLineAtMark = -2;

// Keeps the caret's place (its selection start) for keptCaretLineStart, or forgets it.
void keepCaretPlace(QPlainTextEdit* memo, bool keep);

// Where the line the user sees at the kept place begins (as memoLineStartOfDisplayLine);
// -1 when none is kept.
int keptCaretLineStart(QPlainTextEdit* memo);

// The position where the line the user sees around a display line begins: the start of its
// paragraph, or just after the last Shift+Enter line break before the display line. -1 when
// the text has fewer display lines.
int memoLineStartOfDisplayLine(QPlainTextEdit* memo, int displayLine);
