#include "app/tform1.h"

#include "core/errors.h"
#include "core/poolfolders.h"
#include "core/programfolder.h"
#include "core/programrunner.h"
#include "core/sendrules.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"
#include "widgets/inputblocker.h"
#include "widgets/styledbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>

// The Send button: checks, flagged words, archive, outgoing copy, remailer, report.

namespace {

const QString kMessageFile = QStringLiteral("sendmessage.txt");

// Replaces the whole text of the message area as one undoable step, so that Ctrl+Z brings
// the message back after the report has replaced it.
void replaceText(QPlainTextEdit* memo, const QString& text) {
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

void appendToLastEdit(QPlainTextEdit* memo, const QString& text) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.joinPreviousEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

// Hides a banner again however the run ends.
struct BannerShown {
    explicit BannerShown(QWidget* banner) : banner(banner) {
        banner->show();
        banner->raise();
        banner->repaint();
        QCoreApplication::processEvents();
    }
    ~BannerShown() { banner->hide(); }
    QWidget* banner;
};

} // namespace

void TForm1::SendButtonClick() {
    // In Tor mode a message leaves only through a tunnel of ours, never to whatever else
    // listens where "pelm.cfg" points.
    if (UseTOR1->isChecked() && !TorTunnelRunning()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1,
                      QStringLiteral("C*No Tor tunnel is running.  Select a relay first."));
        return;
    }
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Margin1->setDownState(false);
    Margin1->repaint();

    const QString text = Memo1->toPlainText();
    const QStringList lines = core::splitLines(text);

    if (const QString failure = core::missingHeadersFailure(text); !failure.isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, failure);
        return;
    }
    if (RelayPanel1->text().contains(u".onion") && !UseTOR1->isChecked()) {
        askMessageBox(QStringLiteral("Cancel"), QString(), 1,
                      QString::fromUtf16(core::kOnionNeedsTor));
        return;
    }
    if (const QString failure = core::emptyHeaderFailure(lines); !failure.isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, failure);
        return;
    }
    const qsizetype chainLine = core::headerChainLine(lines);
    const QString chainArgs = chainLine >= 0 ? core::chainArguments(lines[chainLine]) : QString();

    const QStringList entries =
        core::flaggedEntries(core::readTextLines(core::systemPath(QStringLiteral("Warnings.txt"))));
    const QStringList matches = core::matchingFlaggedEntries(text, entries);
    if (!matches.isEmpty() &&
        askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                      core::flaggedWordsQuestion(matches)) != TMsgBxDlg1::ResultFirst)
        return;

    if (SaveMsgs1->isDownState())
        SaveSentMessage(text);

    Memo3 = core::outgoingCopy(lines);
    if (MarginOnOff1->isChecked())
        WrapMessage();
    core::writeTextLines(core::programPath(kMessageFile), Memo3);

    // From here on the window paints but takes no input: a second click must not send twice.
    InputBlocker blocker;
    QCoreApplication::processEvents();

    for (const QString& pool : {QStringLiteral("pooltor"), QStringLiteral("pool")}) {
        const QString folder = core::programPath(pool);
        ListFolder(folder);
        if (!Memo4.isEmpty())
            DeleteFolderFiles(folder, QStringLiteral("*.*"), QStringLiteral("Del"));
    }

    const QString parameters = core::remailerParameters(SendDummyMsgs1->isChecked(), chainArgs);
    if (UseTOR1->isChecked()) {
        BannerShown banner(TorSendingPanel1);
        RunRemailer(QStringLiteral("pelmtor"), parameters);
    } else {
        BannerShown banner(SendingPanel1);
        RunRemailer(QStringLiteral("pelm"), parameters);
    }

    if (core::remailerOutputFailed(Memo1->toPlainText())) {
        for (const QString& pool : {QStringLiteral("pool"), QStringLiteral("pooltor")})
            DeleteFolderFiles(core::programPath(pool), QStringLiteral("*.*"),
                              QStringLiteral("Del"));
        return;
    }
    appendToLastEdit(Memo1, OutfileSendTo1->isChecked()
                                ? QStringLiteral("Message sent to pool folder - Not mailed.  It "
                                                 "will be deleted upon next send.")
                                : QStringLiteral("Message sent!"));
    ScrubFile(core::programPath(kMessageFile));
}

void TForm1::RunRemailer(const QString& programName, const QString& parameterText) {
    const QString name = core::executableName(programName);
    const QString commandLine = name + u' ' + parameterText;
    const QString program = core::findProgram(programName);
    if (program.isEmpty())
        throw core::Failure(
            QStringLiteral("Cannot run \"%1\": the program was found neither in \"%2\" nor on "
                           "the search path.")
                .arg(commandLine, core::programFolder()));

    core::ProgramOutput result;
    bool droppedFailure = false;
    {
        InputBlocker blocker;
        // The remailer finds "sendmessage.txt", "pelm.cfg" and its pools in the program folder.
        result = core::runProgram(program, core::commandWords(parameterText), core::programFolder(),
                                  commandLine, [&](QByteArrayView piece) {
                                      droppedFailure =
                                          droppedFailure || core::remailerOutputFailed(piece);
                                  });
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QStringList outputLines = core::splitLines(decoder.decode(result.output));
    QString report = outputLines.join(u'\n');
    if (!outputLines.isEmpty())
        report += u'\n';
    if (result.truncated)
        // The judgement reads the report, so a failure word in the dropped part must show.
        report += QStringLiteral("[The remailer wrote more than %1 MB; the rest of its output "
                                 "is not shown%2.]\n")
                      .arg(core::kOutputCap / (1024 * 1024))
                      .arg(droppedFailure ? QStringLiteral(" and reports an error") : QString());
    replaceText(Memo1, report);
}

bool TForm1::ListFolder(const QString& folder) {
    Memo4 = core::listFolder(folder);
    return true;
}

QString TForm1::DeleteFolderFiles(const QString& folder, const QString& mask,
                                  const QString& action) {
    return core::deleteFolderFiles(folder, mask, action);
}
