#include "app/tform1.h"

#include "core/archive.h"
#include "core/errors.h"
#include "core/headerblock.h"
#include "core/poolfolders.h"
#include "core/programfolder.h"
#include "core/programrunner.h"
#include "core/remailerreport.h"
#include "core/remailersetup.h"
#include "core/sendrules.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"
#include "widgets/inputblocker.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

// The Send button: checks, flagged words, archive, outgoing copy, remailer, report.

namespace {

const QString kMessageFile = QStringLiteral("sendmessage.txt");
const char kStopButtonName[] = "StopSending1";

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

// The report goes into the message area as it comes: the first piece replaces the message
// and every later piece joins that edit, so that one Undo still brings the message back and
// the output never has to be held in memory a second time.
class ReportWriter {
public:
    explicit ReportWriter(QPlainTextEdit* memo) : m_memo(memo) {}
    void append(const QString& text) {
        if (text.isEmpty())
            return;
        if (m_started) {
            appendToLastEdit(m_memo, text);
        } else {
            replaceText(m_memo, text);
            m_started = true;
        }
    }
    // Empty output still replaces the message.
    void finish() {
        if (!m_started)
            replaceText(m_memo, QString());
        m_started = true;
    }

private:
    QPlainTextEdit* m_memo;
    bool m_started = false;
};

// The "Stop" button on a sending banner, made the first time the banner shows.
StyledButton* stopButtonOn(QWidget* banner) {
    if (auto* existing = banner->findChild<StyledButton*>(kStopButtonName))
        return existing;
    auto* stop = new StyledButton(QStringLiteral("Stop"), banner);
    stop->setObjectName(kStopButtonName);
    stop->setToolTip(QStringLiteral("Stop the remailer (Esc)"));
    stop->setFocusPolicy(Qt::NoFocus); // Escape is its key
    stop->setGeometry(banner->width() - 48, banner->height() - 22, 44, 18);
    return stop;
}

// Shows a banner with its Stop button and the busy pointer; hides them again however the run
// ends.
struct BannerShown {
    explicit BannerShown(QWidget* banner) : banner(banner) {
        InputBlocker blocker; // the banner paints; input stays blocked meanwhile
        stopButtonOn(banner)->show();
        banner->show();
        banner->raise();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        banner->repaint();
        QCoreApplication::processEvents();
    }
    ~BannerShown() {
        QGuiApplication::restoreOverrideCursor();
        banner->hide();
    }
    QWidget* banner;
};

// The outgoing copy and the working copies never outlive the send: not in memory once the
// message file has been scrubbed.
struct ReleasedAtEnd {
    explicit ReleasedAtEnd(core::OutgoingCopy& copy) : copy(copy) {}
    ~ReleasedAtEnd() { copy = core::OutgoingCopy(); }
    core::OutgoingCopy& copy;
};

// Takes the archive entry of a send back when the send stops before the remailer has run.
class ArchiveEntryTakenBack {
public:
    explicit ArchiveEntryTakenBack(qint64 entryStart) : m_entryStart(entryStart) {}
    ~ArchiveEntryTakenBack() {
        if (m_entryStart < 0)
            return;
        try {
            core::takeBackArchiveEntry(core::archivePath(), m_entryStart);
        } catch (const core::Failure&) {
            // The failure that stopped the send is the one reported.
        }
    }
    void keep() { m_entryStart = -1; }
    ArchiveEntryTakenBack(const ArchiveEntryTakenBack&) = delete;
    ArchiveEntryTakenBack& operator=(const ArchiveEntryTakenBack&) = delete;

private:
    qint64 m_entryStart;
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
    if (UseTOR1->isChecked() && !TorListening()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1,
                      core::torNotListeningMessage(TorPort1->text()));
        return;
    }
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Margin1->setDownState(false);
    Margin1->repaint();

    // One copy of the text lives beside the window's own, with where its lines lie; the
    // outgoing copy keeps that text and is wrapped while it is written.
    QString text = typedText(Memo1);
    std::vector<QStringView> lines = core::lineViews(text);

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
        // The caret waits at the end of the line named, where the header's value goes.
        const QStringView named = lines[std::size_t(core::emptyHeaderLine(lines))];
        QTextCursor caret(Memo1->document());
        caret.setPosition(int(named.data() - text.constData() + named.size()));
        Memo1->setTextCursor(caret);
        Memo1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Text typed right under the headers would be read as more headers; remailer
    // pseudo-headers written there on purpose may still go out.
    if (core::textStartsUnderHeaders(lines) &&
        askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                      QString::fromUtf16(core::kTextUnderHeadersQuestion)) !=
            TMsgBxDlg1::ResultFirst)
        return;
    const qsizetype chainLine = core::headerChainLine(lines);
    const QString chainArgs =
        chainLine >= 0 ? core::chainArguments(lines[std::size_t(chainLine)].toString()) : QString();

    const QStringList entries = core::flaggedEntries(
        core::readDataFileLines(core::systemPath(QStringLiteral("Warnings.txt"))));
    const QStringList matches = core::matchingFlaggedEntries(text, entries);
    if (!matches.isEmpty() && !ConfirmFlaggedWords(text, matches))
        return;

    if (core::needsUtf8Headers(text, lines)) {
        const int answer = askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                                         QString::fromUtf16(core::kUtf8HeadersQuestion));
        if (answer == TMsgBxDlg1::ResultX)
            return;
        if (answer == TMsgBxDlg1::ResultFirst) {
            const core::TextInsertion headers = core::utf8HeadersInsertion(text, lines);
            QTextCursor cursor(Memo1->document());
            cursor.setPosition(int(headers.position));
            cursor.beginEditBlock();
            cursor.insertText(headers.text);
            cursor.endEditBlock();
            text = typedText(Memo1);
            lines = core::lineViews(text);
        }
    }

    m_archiveEntryStart = -1;
    if (SaveMsgs1->isDownState())
        SaveSentMessage(text);
    // Until the remailer has run, the entry goes with a failure: it archived a message that
    // was never handed over.
    ArchiveEntryTakenBack archived(m_archiveEntryStart);

    const ReleasedAtEnd releaseCopy(Memo3);
    lines = std::vector<QStringView>(); // the copy finds its own lines
    Memo3 = core::OutgoingCopy(std::move(text));
    if (MarginOnOff1->isChecked())
        WrapMessage();
    Memo3.write(core::programPath(kMessageFile));

    {
        // From here on the window paints but takes no input: a second click must not send twice.
        InputBlocker blocker;
        QCoreApplication::processEvents();

        for (const QString& pool : {QStringLiteral("pooltor"), QStringLiteral("pool")}) {
            const QString folder = core::programPath(pool);
            ListFolder(folder);
            if (!Memo4.isEmpty())
                DeleteFolderFiles(folder, QStringLiteral("*.*"), QStringLiteral("Del"));
        }
    }

    const QString parameters = core::remailerParameters(SendDummyMsgs1->isChecked(), chainArgs);
    if (UseTOR1->isChecked()) {
        BannerShown banner(TorSendingPanel1);
        RunRemailer(QStringLiteral("pelmtor"), parameters);
    } else {
        BannerShown banner(SendingPanel1);
        RunRemailer(QStringLiteral("pelm"), parameters);
    }
    archived.keep();

    if (m_remailerFailed) {
        for (const QString& pool : {QStringLiteral("pool"), QStringLiteral("pooltor")})
            DeleteFolderFiles(core::programPath(pool), QStringLiteral("*.*"),
                              QStringLiteral("Del"));
        return;
    }
    appendToLastEdit(Memo1, OutfileSendTo1->isChecked()
                                ? QStringLiteral("Message sent to pool folder - Not mailed.  It "
                                                 "will be deleted upon next send.")
                                : QStringLiteral("Message sent!"));
    MarkMessageUntyped(); // the report is the program's text
    ScrubFile(core::programPath(kMessageFile));
}

void TForm1::RunRemailer(const QString& programName, const QString& parameterText) {
    m_remailerFailed = true; // until a run says otherwise
    const QString name = core::executableName(programName);
    const QString commandLine = name + u' ' + parameterText;
    const QString program = core::findProgram(programName);
    if (program.isEmpty())
        throw core::Failure(
            QStringLiteral("Cannot run \"%1\": the program was found neither in \"%2\" nor on "
                           "the search path.\n\n%3")
                .arg(commandLine, core::programFolder(),
                     core::remailerNextStep(core::installedExampleConfig())));

    // The remailer finds "sendmessage.txt", "pelm.cfg" and its pools in the program folder.
    core::ProgramRun run(program, core::commandWords(parameterText), core::programFolder(),
                         commandLine);
    core::RemailerReport report;
    ReportWriter writer(Memo1);
    run.onOutput = [&](QByteArrayView piece) { writer.append(report.take(piece)); };

    QWidget* banner = TorSendingPanel1->isVisible() ? TorSendingPanel1 : SendingPanel1;
    core::ProgramEnd end;
    bool closeRequested = false;
    {
        InputBlocker blocker(banner->findChild<StyledButton*>(kStopButtonName),
                             [&run] { run.stop(); });
        end = run.exec();
        closeRequested = blocker.closeRequested();
    }
    writer.append(report.finish());
    if (!end.succeeded())
        writer.append(core::describeEnd(end) + u'\n');
    writer.finish();
    MarkMessageUntyped();
    // A close asked for while the remailer ran stopped it; once the send has ended, the
    // close goes on as any close does.
    if (closeRequested)
        QTimer::singleShot(0, this, [this] { close(); });
    m_remailerFailed = report.failed() || !end.succeeded();
}

bool TForm1::ListFolder(const QString& folder) {
    Memo4 = core::listFolder(folder);
    return true;
}

QString TForm1::DeleteFolderFiles(const QString& folder, const QString& mask,
                                  const QString& action) {
    return core::deleteFolderFiles(folder, mask, action);
}
