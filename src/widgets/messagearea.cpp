#include "widgets/messagearea.h"

#include <QGuiApplication>

void MessageArea::insertFromMimeData(const QMimeData* source) {
    // Set for every paste: asking the size first would fetch a text from another program
    // twice. A short paste has ended before the pointer is seen to change.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPlainTextEdit::insertFromMimeData(source);
    QGuiApplication::restoreOverrideCursor();
}
