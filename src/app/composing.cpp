#include "app/tform1.h"

#include "app/memolinecol.h"
#include "app/messagetext.h"
#include "core/textlines.h"
#include "dialogs/errorreport.h"
#include "dialogs/helpwindow.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <memory>

// Small handlers of the main window: the caret's column read-out, word wrap, "Clear",
// "Help", and the wiring of the composition tools.

namespace {

// Moves the focus from the message area to the next (or previous) control that Tab reaches.
// The message area takes Tab as a character, so Ctrl+Tab and Ctrl+Shift+Tab leave it, as in
// a multi-line edit control of the desktop; without them the keyboard could not get out.
void leaveMessageArea(QPlainTextEdit* memo, bool forward) {
    QWidget* window = memo->window();
    QWidget* next = memo;
    for (;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next == memo)
            return;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(window) &&
            next->isEnabled() && next->window() == window) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace

// The message area's click, key release, focus in and focus out, as the design's events.
class TForm1::MessageAreaEvents : public QObject {
public:
    explicit MessageAreaEvents(TForm1* form) : QObject(form) {
        form->Memo1->installEventFilter(this);
        form->Memo1->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While the window is destroyed, its base class destructors still send focus and
        // hide events: then the form is no TForm1 any more and its handlers must not run.
        TForm1* form = qobject_cast<TForm1*>(parent());
        if (!form)
            return false;
        QPlainTextEdit* memo = form->Memo1;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The press has already moved the caret.
            if (watched == memo->viewport() &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                form->Memo1Click();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (watched == memo && (key->modifiers() & Qt::ControlModifier) &&
                (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                leaveMessageArea(memo, key->key() == Qt::Key_Tab &&
                                           !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
            if (watched == memo)
                form->Memo1KeyUp();
            break;
        case QEvent::FocusIn:
            if (watched == memo)
                form->Memo1Enter();
            break;
        case QEvent::FocusOut: {
            // A popup menu or another window in front does not take the focus away from the
            // message area within this window.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (watched == memo && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                form->Memo1Exit();
            break;
        }
        default:
            break;
        }
        return false;
    }
};

void TForm1::Memo1Click() {
    // Counting the display lines above the caret lays out every block up to it: after a long
    // paste that is the whole text, which the text area itself never lays out. Then the
    // caret's place is kept instead, and the quote button counts from its line.
    constexpr int kLayoutBudget = 64 * 1024; // characters: about ten milliseconds of layout
    const MemoLineCol at = GetMemoLineColWithin(Memo1, kLayoutBudget);
    CaretLine = at.line >= 0 ? at.line : kCaretLineAtMark;
    keepCaretPlace(Memo1, CaretLine == kCaretLineAtMark);
    CaretCol = at.col;
    ColPanel1->setText(QString::number(CaretCol + 1));
}

void TForm1::ShowCaretColumn() {
    // Only the caret's own block is laid out for its column: cheap at every caret move.
    ColPanel1->setText(QString::number(GetMemoLineColWithin(Memo1, 0).col + 1));
}

bool TForm1::HoldsTypedMessage() const {
    // Undoing back to the last template, Clear or report counts as nothing typed.
    return Memo1->document()->isModified() && !core::trimmed(Memo1->toPlainText()).isEmpty();
}

void TForm1::FocusMessageArea() {
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::MarkMessageUntyped() {
    Memo1->document()->setModified(false);
}

void TForm1::AddStandardEditItems() {
    // Made afresh at every showing, so that Undo, Paste and the others say what can be done
    // now; the items of the last showing go with their holder.
    delete m_standardEditItems;
    m_standardEditItems = new QObject(PopupMenu2);
    auto* separator = new QAction(m_standardEditItems);
    separator->setSeparator(true);
    PopupMenu2->addAction(separator);
    const std::unique_ptr<QMenu> standard(Memo1->createStandardContextMenu());
    for (QAction* item : standard->actions()) {
        item->setParent(m_standardEditItems);
        PopupMenu2->addAction(item);
    }
}

void TForm1::Memo1KeyUp() {
    Memo1Click();
}

void TForm1::Memo1Enter() {
    ColPanel1->show();
}

void TForm1::Memo1Exit() {
    ColPanel1->hide();
}

void TForm1::Margin1Click() {
    const bool wrap = !Margin1->isDownState();
    Margin1->setDownState(wrap);
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    moveCaretToEnd(Memo1);
}

void TForm1::Clear1Click() {
    if (askMessageBox(QStringLiteral("OK"), QStringLiteral("Cancel"), 2,
                      QStringLiteral("C*Clear window?")) != TMsgBxDlg1::ResultFirst)
        return;
    replaceMessageText(Memo1, QString());
    MarkMessageUntyped();
    ColPanel1->setText(QStringLiteral("1"));
}

void TForm1::Help1Click() {
    Form5->show();
    Form5->raise();
    Form5->activateWindow();
}

void TForm1::connectComposeHandlers() {
    connectGuarded(MailBasicHerders1, &QPushButton::clicked, this, &TForm1::MailBasicHerders1Click);
    connectGuarded(NewsBasicHerders1, &QPushButton::clicked, this, &TForm1::NewsBasicHerders1Click);
    // A pick from the list, the same item again included; filling the list changes nothing.
    connectGuarded(HeaderGroups1, &QComboBox::textActivated, this, &TForm1::HeaderGroups1Change);
    // The arrow picture lets its clicks through to the banner it lies on.
    connectGuarded(HeaderGroupsPanel1, &BannerPanel::clicked, this,
                   &TForm1::HeaderGroupsPanel1Click);
    connectGuarded(ReFormatMenu1, &QAction::triggered, this, &TForm1::ReFormatMenu1Click);
    connectGuarded(AddQuotePrefix1, &QPushButton::clicked, this, &TForm1::AddQuotePrefix1Click);
    connectGuarded(Margin1, &QPushButton::clicked, this, &TForm1::Margin1Click);
    connectGuarded(Clear1, &QPushButton::clicked, this, &TForm1::Clear1Click);
    connectGuarded(Help1, &QPushButton::clicked, this, &TForm1::Help1Click);
    // Check marks of the attribution items are set by their handlers only.
    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {AddInArticleMenuItem2, &TForm1::AddInArticleMenuItem2Click},
        {AddOnDateMenuItem2, &TForm1::AddOnDateMenuItem2Click},
        {AddInArticleMenuItem1, &TForm1::AddInArticleMenuItem1Click},
        {AddOnDateMenuItem1, &TForm1::AddOnDateMenuItem1Click}};
    for (const auto& entry : items) {
        QAction* item = entry.first;
        void (TForm1::*handler)() = entry.second;
        connectGuarded(item, &QAction::triggered, this, [this, item, handler] {
            item->setChecked(!item->isChecked());
            (this->*handler)();
        });
    }
    new MessageAreaEvents(this);
    // The read-out follows every move of the caret, the program's own included.
    connectGuarded(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TForm1::ShowCaretColumn);
    // Below the design's items, the usual editing items: a mouse user can paste.
    connectGuarded(PopupMenu2, &QMenu::aboutToShow, this, &TForm1::AddStandardEditItems);
}
