#include "app/tform1.h"

#include "core/archive.h"
#include "core/chainarguments.h"
#include "core/errors.h"
#include "core/flaggedwords.h"
#include "core/headerblock.h"
#include "core/headerchecks.h"
#include "core/poolfolders.h"
#include "core/programfolder.h"
#include "core/programrunner.h"
#include "core/remailercommand.h"
#include "core/remailerreport.h"
#include "core/remailersetup.h"
#include "core/textfile.h"
#include "core/textlines.h"
#include "core/tunnel.h"
#include "dialogs/messagebox.h"
#include "widgets/bannerpanel.h"
#include "widgets/elapsedbanner.h"
#include "widgets/inputblocker.h"
#include "widgets/styledbutton.h"
#include "widgets/typedtext.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

// The Send button: checks, flagged words, archive, outgoing copy, remailer, report.

namespace {

const QString kMessageFile = QStringLiteral("sendmessage.txt");
const char kStopButtonName[] = "StopSending1";

// One undoable step of a send, kept by the message area's document as an item of ours: the
// document's own record of replacing a whole text takes the old text away a line at a time
// (a third of a second for 10 MB), where setting a text aside and putting another in its
// place costs what the texts cost. Undo and redo swap the text shown with the one kept.
class WholeTextSwap : public QAbstractUndoItem {
public:
    WholeTextSwap(QTextDocument* document, QString kept)
        : m_document(document), m_kept(std::move(kept)) {}
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap() {
        QString shown = typedText(m_document->toRawText());
        // Undo records are off while an item of the history runs: this edit adds none.
        QTextCursor cursor(m_document);
        cursor.select(QTextCursor::Document);
        cursor.insertText(m_kept);
        m_kept = std::move(shown);
    }
    QTextDocument* m_document;
    QString m_kept;
};

// The UTF-8 headers a send added, as a step of the same history.
class TextInserted : public QAbstractUndoItem {
public:
    TextInserted(QTextDocument* document, qsizetype position, QString text)
        : m_document(document), m_position(int(position)), m_text(std::move(text)) {}
    void undo() override {
        QTextCursor cursor(m_document);
        cursor.setPosition(m_position);
        cursor.setPosition(m_position + int(m_text.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    void redo() override {
        QTextCursor cursor(m_document);
        cursor.setPosition(m_position);
        cursor.insertText(m_text);
    }

private:
    QTextDocument* m_document;
    int m_position;
    QString m_text;
};

// The report's place in the undo history. From the first piece of the report to the end of
// the send the document keeps no undo records: the message is set aside whole and the report
// put in its place at once; at the end the send's steps go into the history, so that Undo
// brings back the message as sent, and then as typed when the send added the UTF-8 headers.
// Those steps are all the history keeps then (turning the records off clears it), so that it
// holds one message however many are sent; a send that never got a report leaves it alone.
class ReportStep {
public:
    ReportStep(QPlainTextEdit* memo, QString message, std::optional<core::TextInsertion> headers)
        : m_document(memo->document()), m_message(std::move(message)),
          m_headers(std::move(headers)) {
        s_open = this;
    }
    ~ReportStep() {
        s_open = nullptr;
        if (!m_begun)
            return;
        const bool modified = m_document->isModified();
        m_document->setUndoRedoEnabled(true);
        if (m_headers)
            m_document->appendUndoItem(
                new TextInserted(m_document, m_headers->position, m_headers->text));
        m_document->appendUndoItem(new WholeTextSwap(m_document, std::move(m_message)));
        // The clean state moves to the end of the new history (setting the flag it already
        // has would keep the old mark), so that Undo gives back a message that counts as
        // typed, as the document's own undo does.
        m_document->setModified(!modified);
        m_document->setModified(modified);
    }
    ReportStep(const ReportStep&) = delete;
    ReportStep& operator=(const ReportStep&) = delete;

    // The step the report of the running send goes into, if any.
    static ReportStep* open() { return s_open; }

    void replace(const QString& text) {
        m_begun = true;
        m_document->setUndoRedoEnabled(false);
        m_document->setPlainText(text);
    }

private:
    static inline ReportStep* s_open = nullptr;
    QTextDocument* m_document;
    QString m_message;
    std::optional<core::TextInsertion> m_headers;
    bool m_begun = false;
};

// Replaces the whole text of the message area as one undoable step, so that Ctrl+Z brings
// the message back after the report has replaced it.
void replaceText(QPlainTextEdit* memo, const QString& text) {
    if (ReportStep* step = ReportStep::open()) {
        step->replace(text);
        return;
    }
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
        if (auto* caption = qobject_cast<QLabel*>(banner))
            elapsed = std::make_unique<ElapsedOnBanner>(caption);
        banner->show();
        banner->raise();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        banner->repaint();
        QCoreApplication::processEvents();
    }
    ~BannerShown() {
        QGuiApplication::restoreOverrideCursor();
        elapsed.reset();
        banner->hide();
    }
    QWidget* banner;
    std::unique_ptr<ElapsedOnBanner> elapsed; // the seconds the remailer has run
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
    ~ArchiveEntryTakenBack() { takeBack(); }
    void keep() { m_entryStart = -1; }
    // At once, for a send stopped before a question that may stay open a long time.
    void takeBack() {
        if (m_entryStart < 0)
            return;
        try {
            core::takeBackArchiveEntry(core::archivePath(), std::exchange(m_entryStart, -1));
        } catch (const core::Failure&) {
            // The failure that stopped the send is the one reported.
        }
    }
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
    // archive and the outgoing copy use those lines, and the copy is wrapped while it is
    // written.
    QString text = typedText(Memo1);
    std::vector<QStringView> lines = core::lineViews(text);

    if (const QString failure = core::missingHeadersFailure(text); !failure.isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, failure);
        return;
    }
    // A header hidden behind an invisible character would go out unchecked, or unrouted.
    if (const QString failure = core::invisibleHeaderFailure(lines); !failure.isEmpty()) {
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
    const QString chainText = chainLine >= 0 ? lines[std::size_t(chainLine)].toString() : QString();
    // The chain line chooses the remailers and the copies, never any other option.
    if (const QString failure = core::chainArgumentsFailure(chainText); !failure.isEmpty()) {
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, failure);
        return;
    }
    const QString chainArgs = chainLine >= 0 ? core::chainArguments(chainText) : QString();

    const QStringList entries = core::flaggedEntries(
        core::readDataFileLines(core::systemPath(QStringLiteral("Warnings.txt"))));
    const QStringList matches = core::matchingFlaggedEntries(text, entries);
    if (!matches.isEmpty() && !ConfirmFlaggedWords(text, matches))
        return;

    // "No" sends without the headers: only an explicit answer sends, and Escape or a close of
    // the box stops the send as the red "X" does.
    const int utf8Answer =
        core::needsUtf8Headers(text, lines)
            ? askMessageBox(QStringLiteral("Yes"), QStringLiteral("No"), 2,
                            QString::fromUtf16(core::kUtf8HeadersQuestion), TMsgBxDlg1::ResultX)
            : TMsgBxDlg1::ResultSecond;
    if (utf8Answer != TMsgBxDlg1::ResultFirst && utf8Answer != TMsgBxDlg1::ResultSecond)
        return;
    // The history is cleared only once the report comes (ReportStep): a send stopped before
    // the remailer runs leaves the user's history as it was, with the headers as its last step.
    std::optional<core::TextInsertion> headersAdded;
    if (utf8Answer == TMsgBxDlg1::ResultFirst) {
        const core::TextInsertion headers = core::utf8HeadersInsertion(text, lines);
        headersAdded = headers;
        QTextCursor cursor(Memo1->document());
        cursor.setPosition(int(headers.position));
        cursor.beginEditBlock();
        cursor.insertText(headers.text);
        cursor.endEditBlock();
        text = typedText(Memo1);
        lines = core::lineViews(text);
    }

    m_archiveEntryStart = -1;
    if (SaveMsgs1->isDownState())
        SaveSentMessage(text, lines);
    // Until the remailer has run, the entry goes with a failure: it archived a message that
    // was never handed over.
    ArchiveEntryTakenBack archived(m_archiveEntryStart);

    // The message as sent, shared with the outgoing copy (no copy made), for Undo.
    const QString sentText = text;
    const ReleasedAtEnd releaseCopy(Memo3);
    m_unsentMessage = sentText; // until the copy is scrubbed: a close asks about it
    // The copy takes the text and its lines over: the text is split once a send.
    Memo3 = core::OutgoingCopy(std::move(text), std::move(lines));
    if (MarginOnOff1->isChecked())
        WrapMessage();
    Memo3.write(core::programPath(kMessageFile));

    {
        // From here on the window paints but takes no input: a second click must not send twice.
        InputBlocker blocker;
        QCoreApplication::processEvents();

        for (const QString& pool : {QStringLiteral("pooltor"), QStringLiteral("pool")}) {
            const QString folder = core::programPath(pool);
            if (!ListFolder(folder).isEmpty())
                DeleteFolderFiles(folder, QStringLiteral("*.*"), QStringLiteral("Del"));
        }
    }

    // The questions took their time, and the file and the tunnel may have changed meanwhile.
    if (const QString refusal = RouteCheckBeforeRun(); !refusal.isEmpty()) {
        archived.takeBack();
        ScrubFile(core::programPath(kMessageFile));
        askMessageBox(QStringLiteral("OK"), QStringLiteral("No"), 1, refusal);
        return;
    }
    const QString parameters = core::remailerParameters(SendDummyMsgs1->isChecked(), chainArgs);
    // Open until the send ends: the report and "Message sent!" make one step with it.
    const ReportStep reportStep(Memo1, sentText, headersAdded);
    bool sent = false;
    if (UseTOR1->isChecked()) {
        BannerShown banner(TorSendingPanel1);
        sent = RunRemailer(QStringLiteral("pelmtor"), parameters);
    } else {
        BannerShown banner(SendingPanel1);
        sent = RunRemailer(QStringLiteral("pelm"), parameters);
    }
    archived.keep();

    if (!sent) {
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
    m_unsentMessage.clear();
}

bool TForm1::RunRemailer(const QString& programName, const QString& parameterText) {
    const QString name = core::executableName(programName);
    const QString commandLine = name + u' ' + parameterText;
    const QString program = core::findProgram(programName);
    if (program.isEmpty())
        throw core::Failure(
            QStringLiteral("Cannot run \"%1\": the program was found neither in \"%2\" nor on "
                           "the search path.\n\n%3")
                .arg(commandLine, QDir::toNativeSeparators(core::programFolder()),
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
        // The message can still be read meanwhile.
        blocker.letScroll(Memo1);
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
    return !report.failed() && end.succeeded();
}

QStringList TForm1::ListFolder(const QString& folder) {
    return core::listFolder(folder);
}

QString TForm1::DeleteFolderFiles(const QString& folder, const QString& mask,
                                  const QString& action) {
    return core::deleteFolderFiles(folder, mask, action);
}
