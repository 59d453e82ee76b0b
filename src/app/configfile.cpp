#include "app/tform1.h"

#include "core/configfile.h"
#include "core/errors.h"
#include "core/programfolder.h"
#include "core/remailersetup.h"

#include <QFileInfo>

#include <QPlainTextEdit>

// Sets one key line of the remailer's "pelm.cfg". A missing or unwritable file throws and
// stops the calling handler there.
void TForm1::SetConfigLine(const QString& key, const QString& newLine) {
    SetConfigLines({{key, newLine}});
}

// Sets several key lines of "pelm.cfg" in one atomic rewrite: a switch that sets several
// keys either sets them all or, when it throws, leaves the file as it was.
void TForm1::SetConfigLines(const QList<core::ConfigLine>& lines) {
    const QString path = core::programPath(QStringLiteral("pelm.cfg"));
    try {
        core::setConfigLines(path, lines);
    } catch (const core::Failure& failure) {
        // A missing file is most likely a remailer not set up yet: say how.
        if (QFileInfo::exists(path))
            throw;
        throw core::Failure(failure.message() + QStringLiteral("\n\n") +
                            core::remailerNextStep(core::installedExampleConfig()));
    }
    Memo1->setFocus();
}
