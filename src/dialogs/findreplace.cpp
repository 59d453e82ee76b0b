/*
 * Searches and edits a text area through its document and text cursor. Nothing about the last
 * match is stored in the dialog: the text area's own selection is the only record of it, so a
 * search resumes from there and a replacement first tests whether that selection still is a match.
 * The find field and the check boxes are read afresh at each search, and the outcome goes to the
 * status label. The text area is used from outside and must outlive any search made here.
 */
#include "dialogs/findreplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>

FindReplaceDialog::FindReplaceDialog(QPlainTextEdit* text, QWidget* parent)
    : QDialog(parent), m_text(text) {
    setObjectName(QStringLiteral("FindReplaceDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
    findText = new QLineEdit(this);
    findText->setObjectName(QStringLiteral("FindText"));
    grid->addWidget(findText, 0, 1);
    m_replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    grid->addWidget(m_replaceLabel, 1, 0);
    replaceText = new QLineEdit(this);
    replaceText->setObjectName(QStringLiteral("ReplaceText"));
    grid->addWidget(replaceText, 1, 1);
    matchCase = new QCheckBox(QStringLiteral("Match case"), this);
    wholeWords = new QCheckBox(QStringLiteral("Whole words"), this);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCase);
    options->addWidget(wholeWords);
    options->addStretch();
    grid->addLayout(options, 2, 1);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("FindStatus"));
    grid->addWidget(status, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto* previous = new QPushButton(QStringLiteral("Previous"), this);
    auto* next = new QPushButton(QStringLiteral("Next"), this);
    // Return in either text field triggers this button, so it searches forward.
    next->setDefault(true);
    m_replace = new QPushButton(QStringLiteral("Replace"), this);
    m_replaceAll = new QPushButton(QStringLiteral("Replace all"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* button : {previous, next, m_replace, m_replaceAll, close})
        buttons->addWidget(button);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(next, &QPushButton::clicked, this, [this] { findNext(false); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(m_replace, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(m_replaceAll, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // A result describes the text that was looked for, so it goes as soon as that text is edited.
    connect(findText, &QLineEdit::textChanged, status, &QLabel::clear);
    // Shortcuts have window context by default: F3 and Shift+F3 work while this dialog is the
    // active window.
    auto* again = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(again, &QShortcut::activated, this, [this] { findNext(false); });
    auto* back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(back, &QShortcut::activated, this, [this] { findNext(true); });
}

void FindReplaceDialog::openFor(bool withReplace) {
    setWindowTitle(withReplace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    for (QWidget* control :
         {static_cast<QWidget*>(m_replaceLabel), static_cast<QWidget*>(replaceText),
          static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_replaceAll)})
        control->setVisible(withReplace);
    const QTextCursor selection = m_text->textCursor();
    if (selection.hasSelection()) {
        const QString chosen = selection.selectedText();
        // selectedText() gives a line break as U+2029 or U+2028, not as '\n'; a selection holding
        // one leaves the previous search text in place.
        if (!chosen.contains(QChar::ParagraphSeparator) && !chosen.contains(QChar::LineSeparator))
            findText->setText(chosen);
    }
    // Needed even after setText(), which emits no textChanged when the text stays the same.
    status->clear();
    show();
    raise();
    activateWindow();
    findText->setFocus(Qt::OtherFocusReason);
    findText->selectAll();
}

QTextDocument::FindFlags FindReplaceDialog::flags(bool backward) const {
    QTextDocument::FindFlags result;
    if (matchCase->isChecked())
        result |= QTextDocument::FindCaseSensitively;
    if (wholeWords->isChecked())
        result |= QTextDocument::FindWholeWords;
    if (backward)
        result |= QTextDocument::FindBackward;
    return result;
}

bool FindReplaceDialog::findNext(bool backward) {
    const QString wanted = findText->text();
    if (wanted.isEmpty())
        return false;
    QTextDocument* document = m_text->document();
    // With a selection, the search starts after its end, or before its start when going backward,
    // so repeated calls move on from the current match.
    QTextCursor found = document->find(wanted, m_text->textCursor(), flags(backward));
    if (found.isNull()) {
        // Round the end (or the start) once.
        QTextCursor from(document);
        if (backward)
            from.movePosition(QTextCursor::End);
        // The second pass covers the whole document, so a sole match that is already selected is
        // found again and counts as success.
        found = document->find(wanted, from, flags(backward));
    }
    if (found.isNull()) {
        status->setText(QStringLiteral("\"%1\" was not found.").arg(wanted));
        return false;
    }
    status->clear();
    m_text->setTextCursor(found);
    m_text->ensureCursorVisible();
    return true;
}

// True when the selection is exactly what a search would select under the present text and
// options. With "cat" wanted and 4 to 7 selected, the search from 4 must give 4 to 7; a selection
// of just "at" fails, as does one made before "Match case" ruled it out.
bool FindReplaceDialog::selectionIsMatch() const {
    const QTextCursor selection = m_text->textCursor();
    if (!selection.hasSelection())
        return false;
    // The match the last search selected: found again from the selection's start.
    QTextCursor from(m_text->document());
    from.setPosition(selection.selectionStart());
    const QTextCursor again = m_text->document()->find(findText->text(), from, flags(false));
    return !again.isNull() && again.selectionStart() == selection.selectionStart() &&
           again.selectionEnd() == selection.selectionEnd();
}

// Replaces only a selected match, then moves to the next; the result tells whether a next one
// exists, not whether anything was replaced. In "cat cat" with the cursor at the start, the first
// call only selects, the second replaces and selects the other, the third replaces that and
// returns false.
bool FindReplaceDialog::replaceOne() {
    if (findText->text().isEmpty())
        return false;
    if (selectionIsMatch()) {
        QTextCursor selection = m_text->textCursor();
        selection.insertText(replaceText->text());
        m_text->setTextCursor(selection);
    }
    return findNext(false);
}

// Works from the start of the document whatever the cursor position, without going round, and
// returns the number replaced.
int FindReplaceDialog::replaceAll() {
    const QString wanted = findText->text();
    if (wanted.isEmpty())
        return 0;
    QTextDocument* document = m_text->document();
    QTextCursor step(document);
    int count = 0;
    QTextCursor at(document);
    for (QTextCursor found = document->find(wanted, at, flags(false)); !found.isNull();
         found = document->find(wanted, found, flags(false))) {
        // The block is opened at the first match only, and the matching end below depends on the
        // same count. It belongs to the document, so edits made through the other cursor join it.
        if (count == 0)
            step.beginEditBlock(); // every replacement is one undoable step
        // Leaves the cursor behind the inserted text, where the next search starts. Replacing "a"
        // with "aa" in "a a" therefore ends after two replacements, with "aa aa".
        found.insertText(replaceText->text());
        ++count;
    }
    if (count > 0)
        step.endEditBlock();
    status->setText(count == 0 ? QStringLiteral("\"%1\" was not found.").arg(wanted)
                               : QStringLiteral("Replaced %1.").arg(count));
    return count;
}
