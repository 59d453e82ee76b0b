#include "app/tform1.h"

#include "dialogs/errorreport.h"
#include "dialogs/findreplace.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

// Find and replace in the message: Ctrl+F, Ctrl+H, F3 and Shift+F3 for the next and the
// previous match. Searching one's own text for names and places before sending is an
// everyday task here.

void TForm1::AddFindShortcuts() {
    auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connectGuarded(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindReplace(false); });
    add(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { FindReplace(true); });
    add(QKeySequence(Qt::Key_F3), [this] { FindAgain(false); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindAgain(true); });
}

FindReplaceDialog* TForm1::findDialog() {
    if (!m_findDialog)
        m_findDialog = new FindReplaceDialog(Memo1, this);
    return m_findDialog;
}

void TForm1::FindReplace(bool withReplace) {
    findDialog()->openFor(withReplace);
}

void TForm1::FindAgain(bool backward) {
    FindReplaceDialog* dialog = findDialog();
    if (dialog->findText->text().isEmpty()) {
        dialog->openFor(false);
        return;
    }
    dialog->findNext(backward);
}
