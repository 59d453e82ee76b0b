#pragma once

#include <QPlainTextEdit>

#include <functional>

// A plain text area that shows the busy pointer while a paste or a drop is inserted: a long
// one keeps the window from painting and from taking input for a while. A dropped file
// brings its text, never its path (droppedfiles.cpp).
class MessageArea : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Told why a drop inserted nothing (a message box text); called after the drop is done.
    std::function<void(const QString&)> refuseDrop;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Inserts the texts of the dropped files, or nothing and says why.
    void insertDroppedUrls(const QMimeData* source);
    bool m_dropping = false;
};
