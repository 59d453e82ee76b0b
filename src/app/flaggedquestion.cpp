#include "app/tform1.h"

#include "core/flaggedquestion.h"
#include "dialogs/messagebox.h"

#include <QPlainTextEdit>
#include <QTextCursor>

// The flagged-word question of a send: the first match stands selected in the message area
// while the question is open, so the user sees what the question means.
bool TForm1::ConfirmFlaggedWords(const QString& text, const QStringList& matches) {
    const core::FlaggedPlaces places = core::flaggedPlaces(text, matches);
    if (places.firstStart >= 0) {
        QTextCursor cursor(Memo1->document());
        cursor.setPosition(int(places.firstStart));
        cursor.setPosition(int(places.firstStart + places.firstLength), QTextCursor::KeepAnchor);
        Memo1->setTextCursor(cursor);
        Memo1->ensureCursorVisible();
    }
    return askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                         core::flaggedWordsQuestion(places)) == TMsgBxDlg1::ResultFirst;
}
