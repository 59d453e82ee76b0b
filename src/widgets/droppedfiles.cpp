#include "core/droppedfile.h"
#include "widgets/messagearea.h"

#include <QMimeData>
#include <QTextCursor>

// Every dropped item must bring text, or none is inserted: half a drop is hard to notice.
void MessageArea::insertDroppedUrls(const QMimeData* source) {
    QString text;
    for (const QUrl& url : source->urls()) {
        const core::DroppedText dropped = core::droppedText(url);
        if (!dropped.refusal.isEmpty()) {
            if (refuseDrop)
                refuseDrop(dropped.refusal);
            return;
        }
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text += dropped.text;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}
