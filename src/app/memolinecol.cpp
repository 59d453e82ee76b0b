#include "app/memolinecol.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Keeps track of how far the blocks of one document are laid out. The plain text layout
// lays out only the blocks it paints and counts every other block as one line, so the
// blocks before the one asked about must be laid out before their line numbers are true.
// Edits invalidate from the changed block on; a new width, wrap mode or font (which make
// the layout start again) invalidate everything.
class DisplayLines : public QObject {
public:
    DisplayLines(QTextDocument* document, const QWidget* viewport)
        : QObject(document), m_document(document), m_viewport(viewport) {
        setObjectName(QStringLiteral("DisplayLines"));
        connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int) {
            QTextBlock changed = m_document->findBlock(position);
            if (!changed.isValid())
                changed = m_document->lastBlock();
            m_laidOut = qMin(m_laidOut, changed.blockNumber());
        });
    }

    static DisplayLines* of(QPlainTextEdit* memo) {
        QTextDocument* document = memo->document();
        QObject* lines = document->findChild<QObject*>(QStringLiteral("DisplayLines"),
                                                       Qt::FindDirectChildrenOnly);
        return lines ? static_cast<DisplayLines*>(lines)
                     : new DisplayLines(document, memo->viewport());
    }

    // Characters of the blocks above the given one that are not laid out yet.
    int notLaidOutAbove(const QTextBlock& target) {
        checkLayoutKey();
        if (target.blockNumber() <= m_laidOut)
            return 0;
        return target.position() - m_document->findBlockByNumber(m_laidOut).position();
    }

    // Lays out every block up to and including the given one.
    void layOutUpTo(const QTextBlock& target) {
        checkLayoutKey();
        const int targetNumber = target.blockNumber();
        if (targetNumber < m_laidOut) {
            if (target.layout()->lineCount() == 0)
                m_document->documentLayout()->blockBoundingRect(target);
            return;
        }
        QAbstractTextDocumentLayout* layout = m_document->documentLayout();
        QTextBlock block = m_document->findBlockByNumber(m_laidOut);
        for (int number = m_laidOut; block.isValid() && number <= targetNumber; ++number) {
            if (block.layout()->lineCount() == 0)
                layout->blockBoundingRect(block); // lays the block out
            block = block.next();
        }
        m_laidOut = targetNumber + 1;
    }

    // The block holding the display line, laying out blocks until it is found.
    QTextBlock blockOfLine(int displayLine) {
        checkLayoutKey();
        // Blocks before the laid-out mark have true line numbers; beyond it, go block by block.
        QTextBlock block = m_document->findBlockByLineNumber(displayLine);
        if (block.isValid() && block.blockNumber() < m_laidOut)
            return block;
        block = m_document->findBlockByNumber(m_laidOut);
        QAbstractTextDocumentLayout* layout = m_document->documentLayout();
        while (block.isValid()) {
            if (block.layout()->lineCount() == 0)
                layout->blockBoundingRect(block);
            ++m_laidOut;
            if (displayLine < block.firstLineNumber() + block.lineCount())
                return block;
            block = block.next();
        }
        return QTextBlock();
    }

    QTextCursor kept; // the caret's place while CaretLine is not counted

private:
    void checkLayoutKey() {
        // The text area lays its text out again at the width of its viewport.
        const int width = m_viewport->width();
        const QTextOption::WrapMode wrap = m_document->defaultTextOption().wrapMode();
        const QFont font = m_document->defaultFont();
        if (width != m_width || wrap != m_wrap || font != m_font) {
            m_width = width;
            m_wrap = wrap;
            m_font = font;
            m_laidOut = 0;
        }
    }

    QTextDocument* m_document;
    int m_laidOut = 0; // blocks numbered below this are laid out for the key below
    const QWidget* m_viewport;
    int m_width = -1;
    QTextOption::WrapMode m_wrap = QTextOption::NoWrap;
    QFont m_font;
};

} // namespace

MemoLineCol GetMemoLineCol(QPlainTextEdit* memo) {
    const int start = memo->textCursor().selectionStart();
    const QTextBlock block = memo->document()->findBlock(start);
    if (!block.isValid())
        return {};
    DisplayLines::of(memo)->layOutUpTo(block);
    const int inBlock = start - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {block.firstLineNumber(), inBlock};
    return {block.firstLineNumber() + line.lineNumber(), inBlock - line.textStart()};
}

MemoLineCol GetMemoLineColWithin(QPlainTextEdit* memo, int layoutBudget) {
    const int start = memo->textCursor().selectionStart();
    const QTextBlock block = memo->document()->findBlock(start);
    if (!block.isValid())
        return {};
    if (DisplayLines::of(memo)->notLaidOutAbove(block) <= layoutBudget)
        return GetMemoLineCol(memo);
    // The caret's own block is laid out anyway: the text area shows it.
    if (block.layout()->lineCount() == 0)
        memo->document()->documentLayout()->blockBoundingRect(block);
    const int inBlock = start - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    return {-1, line.isValid() ? inBlock - line.textStart() : inBlock};
}

void keepCaretPlace(QPlainTextEdit* memo, bool keep) {
    QTextCursor& kept = DisplayLines::of(memo)->kept;
    kept = QTextCursor();
    if (keep) {
        kept = QTextCursor(memo->document());
        kept.setPosition(memo->textCursor().selectionStart());
    }
}

int keptCaretLineStart(QPlainTextEdit* memo) {
    const QTextCursor& kept = DisplayLines::of(memo)->kept;
    if (kept.isNull())
        return -1;
    const QTextBlock block = kept.block();
    const int inBlock = kept.position() - block.position();
    const qsizetype separator =
        inBlock > 0 ? block.text().lastIndexOf(QChar::LineSeparator, inBlock - 1) : -1;
    return block.position() + int(separator + 1);
}

int memoLineStartOfDisplayLine(QPlainTextEdit* memo, int displayLine) {
    if (displayLine < 0)
        return -1;
    const QTextBlock block = DisplayLines::of(memo)->blockOfLine(displayLine);
    if (!block.isValid())
        return -1;
    const QTextLine line = block.layout()->lineAt(displayLine - block.firstLineNumber());
    const int inBlock = line.isValid() ? line.textStart() : 0;
    const qsizetype separator =
        inBlock > 0 ? block.text().lastIndexOf(QChar::LineSeparator, inBlock - 1) : -1;
    return block.position() + int(separator + 1);
}
