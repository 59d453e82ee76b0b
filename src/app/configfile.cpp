#include "app/tform1.h"

#include "core/configfile.h"
#include "core/programfolder.h"

#include <QPlainTextEdit>

// Sets one key line of the remailer's "pelm.cfg". A missing or unwritable file throws and
// stops the calling handler there.
void TForm1::SetConfigLine(const QString& key, const QString& newLine) {
    SetConfigLines({{key, newLine}});
}

// Sets several key lines of "pelm.cfg" in one atomic rewrite: a switch that sets several
// keys either sets them all or, when it throws, leaves the file as it was.
void TForm1::SetConfigLines(const QList<core::ConfigLine>& lines) {
    core::setConfigLines(core::programPath(QStringLiteral("pelm.cfg")), lines);
    Memo1->setFocus();
}
