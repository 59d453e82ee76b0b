#include "app/tform1.h"

#include "core/configfile.h"
#include "core/programfolder.h"

#include <QPlainTextEdit>

// Sets one key line of the remailer's "pelm.cfg". A missing or unwritable file throws and
// stops the calling handler there.
void TForm1::SetConfigLine(const QString& key, const QString& newLine) {
    core::setConfigLineInFile(core::programPath(QStringLiteral("pelm.cfg")), key, newLine);
    Memo1->setFocus();
}
