#pragma once

#include <QPlainTextEdit>

// A plain text area that shows the busy pointer while a paste or a drop is inserted: a long
// one keeps the window from painting and from taking input for a while.
class MessageArea : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
