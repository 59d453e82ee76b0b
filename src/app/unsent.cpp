#include "app/tform1.h"

#include "app/messagetext.h"
#include "core/archive.h"
#include "core/fileaccess.h"
#include "core/programfolder.h"
#include "core/textfile.h"
#include "dialogs/errorreport.h"
#include "dialogs/messagebox.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>

// After a send that failed or was stopped, the message area holds the report and the message
// lives on only behind Undo and in the outgoing copy, "sendmessage.txt". A close asks before
// that copy is scrubbed; a copy a crash left behind is offered back at the next start.

namespace {

QString messageFile() {
    return core::programPath(QStringLiteral("sendmessage.txt"));
}

// Only a copy the client itself could have written counts: a link or a pipe planted in its
// place is no message of ours, and reading it is refused anyway.
bool unsentCopyExists() {
    const QFileInfo copy(messageFile());
    return !copy.isSymLink() && copy.isFile() && copy.size() > 0;
}

} // namespace

void TForm1::OfferUnsentMessage() {
    if (m_unsentOffered)
        return;
    m_unsentOffered = true;
    if (!unsentCopyExists())
        return;
    // "Yes" is the safe answer here: "No" scrubs. Escape and a close of the box leave the copy
    // for the next start.
    MsgBxDlg1->setStartOnFirst(true);
    const int answer = askMessageBox(
        QStringLiteral("Yes"), QStringLiteral("No"), 2,
        QStringLiteral(
            "C*A message that was not sent was found (sendmessage.txt).  Put it back in the "
            "message area?"),
        TMsgBxDlg1::ResultX);
    if (answer == TMsgBxDlg1::ResultFirst) {
        // The copy as it was written (wrapped, without its "Chain:" line) is all there is; it
        // counts as typed, so that no close drops it unasked.
        replaceMessageText(Memo1, core::readTextFile(messageFile(), core::FileKind::Message));
        Memo1->document()->setModified(true);
        ScrubFile(messageFile());
    } else if (answer == TMsgBxDlg1::ResultSecond) {
        ScrubFile(messageFile());
    }
}

bool TForm1::ConfirmUnsentMessage() {
    if (!unsentCopyExists()) {
        m_unsentMessage.clear();
        return true;
    }
    const int answer = askMessageBox(
        QStringLiteral("Yes"), QStringLiteral("No"), 2,
        QStringLiteral("C*The last message was not sent.  Discard it?"), TMsgBxDlg1::ResultX);
    if (answer == TMsgBxDlg1::ResultFirst) {
        bool scrubbed = false;
        runGuarded(this, [&] {
            ScrubFile(messageFile());
            scrubbed = true;
        });
        m_unsentMessage.clear();
        return scrubbed; // a copy that could not be scrubbed keeps the program open
    }
    // Kept: the message goes back where it can be sent again, as one undoable step.
    runGuarded(this, [this] {
        const QString text = m_unsentMessage.isEmpty()
                                 ? core::readTextFile(messageFile(), core::FileKind::Message)
                                 : m_unsentMessage;
        if (Memo1->toPlainText() != text) {
            replaceMessageText(Memo1, text);
            Memo1->document()->setModified(true);
        }
    });
    return false;
}
