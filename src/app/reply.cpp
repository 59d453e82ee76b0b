#include "app/tform1.h"

#include "app/memolinecol.h"
#include "app/messagetext.h"
#include "core/programfolder.h"
#include "core/quoting.h"
#include "core/reply.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "dialogs/messagebox.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

// Reply tools of the message area: "Re: Format", the quote button and the attribution items.

namespace {

// At most one item of a pair is ticked; clicking a ticked item leaves both unticked.
void toggleInPair(QAction* clicked, QAction* partner) {
    if (clicked->isChecked()) {
        clicked->setChecked(false);
        return;
    }
    clicked->setChecked(true);
    partner->setChecked(false);
}

} // namespace

void TForm1::ReFormatMenu1Click() {
    if (core::trimmed(Memo1->toPlainText()).isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1,
                      QString::fromUtf16(core::kReplyNeedsTemplate));
        return;
    }
    // Reading the clipboard cannot fail here, so it is read at once, without waiting.
    const QString copied = QGuiApplication::clipboard()->text();
    if (!copied.isEmpty()) {
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo4 =
            core::readDataFileLines(core::systemPath(QString::fromUtf16(core::kConversionFile)));
        // Only the visible pair of attribution items adds a line; the hidden pair keeps ticks.
        const core::Attribution attribution =
            AddInArticleMenuItem2->isChecked() ? core::Attribution::InArticle
            : AddOnDateMenuItem2->isChecked()  ? core::Attribution::OnDate
                                               : core::Attribution::None;
        const core::Reply reply =
            core::formatReply(messageLines(Memo1), copied, Memo4, attribution);
        replaceMessageLines(Memo1, reply.lines);
        placeReplyCaret(reply.caretLine);
        if (Margin1->isDownState())
            Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // What the reply did differently from the template is said, never left to be found.
        if (reply.byMailAsAsked)
            askMessageBox(QStringLiteral("OK"), QString(), 1,
                          QString::fromUtf16(core::kReplyByMailNote));
        if (!reply.leftOut.isEmpty())
            askMessageBox(QStringLiteral("OK"), QString(), 1,
                          QString::fromUtf16(core::kLeftOutNote)
                              .arg(reply.leftOut.join(QStringLiteral(", "))));
        return;
    }
    moveCaretToEnd(Memo1);
    if (Margin1->isDownState())
        Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

// At the start of the line the reply leaves for typing (above the template's signature),
// else at the end.
void TForm1::placeReplyCaret(qsizetype line) {
    const QTextBlock block = Memo1->document()->findBlockByNumber(int(line));
    if (line < 0 || !block.isValid()) {
        moveCaretToEnd(Memo1);
        return;
    }
    QTextCursor cursor = Memo1->textCursor();
    cursor.setPosition(block.position());
    Memo1->setTextCursor(cursor);
}

namespace {

bool isLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The whole lines the selection touches: from the start of its first line to the end of its
// last; a selection ending at the start of a line does not take that line.
QTextCursor selectedLines(const QTextCursor& selection) {
    const QTextDocument* document = selection.document();
    int start = selection.selectionStart();
    int end = selection.selectionEnd();
    if (end > start && isLineBreak(document->characterAt(end - 1)))
        --end;
    while (start > 0 && !isLineBreak(document->characterAt(start - 1)))
        --start;
    const int last = document->characterCount() - 1;
    while (end < last && !isLineBreak(document->characterAt(end)))
        ++end;
    QTextCursor lines(selection.document());
    lines.setPosition(start);
    lines.setPosition(end, QTextCursor::KeepAnchor);
    return lines;
}

} // namespace

void TForm1::AddQuotePrefix1Click() {
    if (CaretLine == -1)
        return;
    if (Memo1->textCursor().hasSelection()) {
        // Only the lines chosen are quoted; they stay chosen, quoted, for the user to see.
        QTextCursor cursor = selectedLines(Memo1->textCursor());
        const int start = cursor.selectionStart();
        const QString quoted = core::quoteText(typedText(cursor.selectedText()));
        cursor.beginEditBlock();
        cursor.insertText(quoted);
        cursor.endEditBlock();
        cursor.setPosition(start, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(cursor);
        CaretLine = -1;
        keepCaretPlace(Memo1, false);
        return;
    }
    // With word wrap on, CaretLine counts display lines; quoting starts at the start of the
    // line the user sees there (ended by Enter or Shift+Enter), never in the middle of one.
    const int first = CaretLine == kCaretLineAtMark ? keptCaretLineStart(Memo1)
                                                    : memoLineStartOfDisplayLine(Memo1, CaretLine);
    if (first >= 0) {
        QTextCursor cursor(Memo1->document());
        cursor.setPosition(first);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        const QString quoted = core::quoteText(typedText(cursor.selectedText()));
        cursor.beginEditBlock();
        cursor.insertText(quoted);
        cursor.endEditBlock();
    }
    CaretLine = -1;
    keepCaretPlace(Memo1, false);
}

void TForm1::AddInArticleMenuItem2Click() {
    toggleInPair(AddInArticleMenuItem2, AddOnDateMenuItem2);
}

void TForm1::AddOnDateMenuItem2Click() {
    toggleInPair(AddOnDateMenuItem2, AddInArticleMenuItem2);
}

void TForm1::AddInArticleMenuItem1Click() {
    toggleInPair(AddInArticleMenuItem1, AddOnDateMenuItem1);
}

void TForm1::AddOnDateMenuItem1Click() {
    toggleInPair(AddOnDateMenuItem1, AddInArticleMenuItem1);
}
