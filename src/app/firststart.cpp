#include "app/tform1.h"

#include "core/programfolder.h"
#include "core/remailersetup.h"
#include "dialogs/messagebox.h"

// A new user's program folder (the per-user folder of an installed copy) has the default data
// files but not the remailer, which the client cannot bring: say so once, with the next step,
// instead of leaving the first send or relay choice to fail with a bare file error.

bool TForm1::adviseMissingRemailer = false;

void TForm1::AdviseMissingRemailer() {
    if (!adviseMissingRemailer)
        return;
    adviseMissingRemailer = false;
    const QStringList missing = core::missingRemailerFiles();
    if (missing.isEmpty())
        return;
    askMessageBox(QStringLiteral("OK"), QString(), 1,
                  core::firstStartAdvice(core::programFolder(), missing,
                                         core::installedExampleConfig(), kMessageBoxMaxShown));
}
