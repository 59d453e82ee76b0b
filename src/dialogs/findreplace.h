#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Find" and "Replace" over a text area: the next or the previous match (round the end),
// letter case and whole words as the user chooses, replace one or all (all in one undoable
// step). A small window of its own that stays open beside the text while the user works.
class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(QPlainTextEdit* text, QWidget* parent);

    // Opens for finding, or with the replace row; a selection within one line is the text
    // looked for.
    void openFor(bool withReplace);

    // Selects the next (or previous) match in the text area; false when there is none.
    bool findNext(bool backward = false);
    bool replaceOne();
    int replaceAll();

    QLineEdit* findText = nullptr;
    QLineEdit* replaceText = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* wholeWords = nullptr;
    QLabel* status = nullptr;

private:
    QTextDocument::FindFlags flags(bool backward) const;
    bool selectionIsMatch() const;

    QPlainTextEdit* m_text;
    QLabel* m_replaceLabel = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_replaceAll = nullptr;
};
