#include "app/tform1.h"

#include "core/archive.h"
#include "core/textlines.h"
#include "dialogs/sentviewer.h"
#include "widgets/styledbutton.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPlainTextEdit>

// The sent-message archive: appending at a send, the viewer, the scrub.

bool TForm1::SaveSentMessage(const QString& text) {
    return SaveSentMessage(text, core::lineViews(text));
}

bool TForm1::SaveSentMessage(const QString& text, const std::vector<QStringView>& lines) {
    if (!SaveMsgs1->isDownState())
        return true;
    m_archiveEntryStart = core::appendArchiveEntry(
        core::archivePath(), text, lines, QDateTime::currentDateTime(), core::systemSeparators());
    return true;
}

void TForm1::ScrubFile(const QString& fileName) {
    core::scrubFile(fileName);
}

void TForm1::Sent1Click() {
    // Read first: an archive that cannot be read stops here, before the viewer changes or
    // shows. A missing one means nothing was saved yet: the viewer opens empty.
    const QString text =
        QFileInfo::exists(core::archivePath()) ? core::readArchiveForViewer() : QString();
    Form4->Memo1->setPlainText(text);
    Form4->setWindowTitle(QStringLiteral("Sent Messages"));
    Form4->show();
    Form4->raise();
    Form4->activateWindow();
}
