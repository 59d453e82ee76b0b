#include "widgets/messagearea.h"

#include <QGuiApplication>
#include <QMimeData>

bool MessageArea::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasUrls() || QPlainTextEdit::canInsertFromMimeData(source);
}

void MessageArea::dropEvent(QDropEvent* event) {
    m_dropping = true;
    QPlainTextEdit::dropEvent(event);
    m_dropping = false;
}

void MessageArea::insertFromMimeData(const QMimeData* source) {
    // Set for every paste: asking the size first would fetch a text from another program
    // twice. A short paste has ended before the pointer is seen to change.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_dropping && source->hasUrls())
        insertDroppedUrls(source);
    else
        QPlainTextEdit::insertFromMimeData(source);
    QGuiApplication::restoreOverrideCursor();
}
