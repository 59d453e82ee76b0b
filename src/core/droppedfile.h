#pragma once

#include <QString>
#include <QUrl>

// What a file dropped on the message area brings: its text, never its path, which would
// carry the user's login name into an anonymous message.
namespace core {

// The most a dropped file may hold: a message, not a document.
constexpr qint64 kDroppedFileLimit = 1024 * 1024;

// The text of a dropped item, or why it brings none (a message box text, "C*" included).
struct DroppedText {
    QString text;    // line breaks as "\n"
    QString refusal; // empty when the text is to be inserted
};

// A local file's text when it is a regular file of at most kDroppedFileLimit bytes holding
// UTF-8 (or plain ASCII) text without NUL bytes; a leading byte-order mark is dropped. Any
// other link is refused.
DroppedText droppedText(const QUrl& url);

} // namespace core
