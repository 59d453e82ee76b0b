#include "app/tform1.h"
#include "app/windows.h"
#include "core/programfolder.h"
#include "core/remailerreport.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "widgets/typedtext.h"

#include "support/controls.h"
#include "support/formstate.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// Sends from the main window to the stand-in remailer in a temporary program folder.
class TestSend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sendsExactArgumentsAndFile();
    void forgedHeadersNeverReachTheRemailer_data();
    void forgedHeadersNeverReachTheRemailer();
    void routeChangedOutsideStopsTheSend();
    void undoHistoryKeepsOnlyTheLastSend();
    void stoppedSendKeepsTheUndoHistory_data();
    void stoppedSendKeepsTheUndoHistory();
    void dummiesAndToolsFollowTheSwitches_data();
    void dummiesAndToolsFollowTheSwitches();
    void reportJudgesTheOutput_data();
    void reportJudgesTheOutput();
    void failedChecksWriteNothing_data();
    void failedChecksWriteNothing();
    void failedHeaderPutsTheCaretOnItsLine_data();
    void failedHeaderPutsTheCaretOnItsLine();
    void flaggedWordsAsk_data();
    void flaggedWordsAsk();
    void textUnderHeadersAsks_data();
    void textUnderHeadersAsks();
    void utf8HeadersOffered_data();
    void utf8HeadersOffered();
    void bodyChainLineNeverRoutes();
    void poolFoldersEmptiedBeforeTheRun();
    void badWarningsFile_data();
    void badWarningsFile();
    void remailerThatCannotStart();
    void floodingRemailer();
    void inputDuringTheRunIsSwallowed();
    void messageCanBeReadDuringTheRun();
    void marginAndSavingShapeTheFiles_data();
    void marginAndSavingShapeTheFiles();
    void unwritableArchiveStopsBeforeSending_data();
    void unwritableArchiveStopsBeforeSending();

    void chainLineIsTheHeaderItself();
    void unsuccessfulEndIsAFailure_data();
    void unsuccessfulEndIsAFailure();
    void nonExecutableProgramIsTheError();
    void nonBreakingSpacesGoOutAsTyped();
    void hangingRemailerIsStopped_data();
    void hangingRemailerIsStopped();
    void noRemailerOutlivesAKilledClient();
    void outgoingCopyReleasedAfterTheRun();

private:
    void send() { control<StyledButton>(Form1, "Send1")->click(); }
    QString recorded(const QString& name) const {
        return QString::fromUtf8(m_folder->read("fake-record/" + name));
    }

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

namespace {
const QString kMessage = QString::fromUtf8("To: a@example.com\n"
                                           "Chain: *,*,*;copies=1;\n"
                                           "Subject: Grüße\n"
                                           "content-type: text/plain; charset=utf-8\n"
                                           "\n"
                                           "Body line one\n"
                                           "last line");
}

void TestSend::init() {
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->installFakeRemailer();
    m_folder->write("System/Warnings.txt", "# nothing flagged\r\n");
    m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    createWindows();
    // The stand-in relays nothing; no tunnel or switch handler runs in these tests.
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(false);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(kMessage);
    m_answerer = std::make_unique<ModalAnswerer>();
    for (const char* name : {"PELM_FAKE_OUTPUT", "PELM_FAKE_DELAY_MS", "PELM_FAKE_EXIT",
                             "PELM_FAKE_SIGNAL", "PELM_FAKE_HANG"})
        qunsetenv(name);
}

void TestSend::cleanup() {
    QCOMPARE(m_answerer->unexpected, 0);
    m_answerer.reset();
    destroyWindows();
    m_folder.reset();
    for (const char* name : {"PELM_FAKE_OUTPUT", "PELM_FAKE_DELAY_MS", "PELM_FAKE_EXIT",
                             "PELM_FAKE_SIGNAL", "PELM_FAKE_HANG"})
        qunsetenv(name);
}

void TestSend::sendsExactArgumentsAndFile() {
    qputenv("PELM_FAKE_OUTPUT", "Queued 1 message.\n");
    send();

    QCOMPARE(recorded("program.txt"), QStringLiteral("pelm"));
    QCOMPARE(recorded("args.txt").split(u'\n'),
             (QStringList{"-mail", "-send", "-nodummy", "--chain=*,*,*", "--copies=1",
                          "sendmessage.txt"}));
    // The remailer resolves "sendmessage.txt" in the program folder.
    QCOMPARE(QDir(recorded("cwd.txt")).canonicalPath(), QDir(m_folder->path()).canonicalPath());
    // CR LF after every line, UTF-8 without byte-order mark, the header's chain line dropped,
    // the subject ("Grüße") as an encoded word under the UTF-8 headers.
    QCOMPARE(m_folder->read("fake-record/sendmessage.txt"),
             QByteArray("To: a@example.com\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?="
                        "\r\ncontent-type: text/plain; charset=utf-8\r\n\r\nBody line "
                        "one\r\nlast line\r\n"));

    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Queued 1 message.\nMessage sent!"));
    QVERIFY(m_folder->exists("sendmessage.txt"));
    QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray()); // scrubbed after success
    QVERIFY(!control<BannerPanel>(Form1, "SendingPanel1")->isVisible());
    QVERIFY(!control<StyledButton>(Form1, "Margin1")->isDownState());
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);

    // The report replaced the message as one step that can be undone.
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
}

void TestSend::forgedHeadersNeverReachTheRemailer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::newRow("option in the chain line")
        << "To: a\nChain: a;--outfile=/tmp/x;\nSubject: s\n\nb"
        << "box:The Chain: line holds \"--outfile=/tmp/x\", which is not a chain or a number of "
           "copies.  Fix and resend.";
    QTest::newRow("no-break space before Chain:")
        << QString::fromUtf8("To: a\n\u00A0Chain: *\nSubject: s\n\nb")
        << "box:Line 2 starts with an invisible character (U+00A0) before \"Chain:\".  Remove it "
           "and send again.";
    QTest::newRow("To: only a zero-width space")
        << QString::fromUtf8("To: \u200B\nChain: *\nSubject: s\n\nb")
        << "box:'To: ' parameter invalid!  Fix and resend.";
}

// Refused before anything is written: no message file, no archive entry, no remailer run.
void TestSend::forgedHeadersNeverReachTheRemailer() {
    QFETCH(QString, text);
    QFETCH(QString, box);
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    m_answerer->queue(1);
    send();
    QCOMPARE(m_answerer->seen, QStringList{box});
    QCOMPARE(typedText(control<QPlainTextEdit>(Form1, "Memo1")),
             text); // as typed: the plain-text view turns U+00A0 to blanks
    QVERIFY(!m_folder->exists("fake-record/program.txt"));
    QVERIFY(!m_folder->exists("sendmessage.txt"));
    QVERIFY(!m_folder->exists("System/SentMessages.txt"));
}

// The window shows outfile mode; a stale editor's save put the file back to mailing. After
// the last question the send stops: no run, the message file scrubbed, the archive entry
// taken back, and the user told what differs.
void TestSend::routeChangedOutsideStopsTheSend() {
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    {
        const QSignalBlocker quiet(control<QCheckBox>(Form1, "OutfileSendTo1"));
        control<QCheckBox>(Form1, "OutfileSendTo1")->setChecked(true);
    }
    QCOMPARE(TForm1Steps::TakeShownRoute(*Form1), QString());
    m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    m_folder->write("System/SentMessages.txt", "earlier entry\r\n");
    // Private already, so that the only box is the one about the route.
    QVERIFY(QFile(m_folder->file("System/SentMessages.txt"))
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    m_answerer->queue(1);
    send();
    QCOMPARE(m_answerer->seen,
             QStringList{"box:pelm.cfg was changed outside the client: it says Outfile=false, the "
                         "window says outfile. Choose the mode again, then send."});
    QVERIFY(!m_folder->exists("fake-record/program.txt"));
    QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray());
    QCOMPARE(m_folder->read("System/SentMessages.txt"), QByteArray("earlier entry\r\n"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
}

// Whatever was typed and sent before, the undo history after a send holds that send's one
// step: Undo brings the message back, and nothing older stays in memory.
void TestSend::undoHistoryKeepsOnlyTheLastSend() {
    qputenv("PELM_FAKE_OUTPUT", "Queued 1 message.\n");
    QTextCursor caret(control<QPlainTextEdit>(Form1, "Memo1")->document());
    caret.movePosition(QTextCursor::End);
    caret.insertText(QStringLiteral("typed before the first send\n"));
    send();
    const QString second = kMessage + QStringLiteral("and a second message\n");
    control<QPlainTextEdit>(Form1, "Memo1")->selectAll();
    control<QPlainTextEdit>(Form1, "Memo1")->insertPlainText(second);
    send();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Queued 1 message.\nMessage sent!"));
    QVERIFY(!control<QPlainTextEdit>(Form1, "Memo1")
                 ->document()
                 ->isModified()); // the report is no typed message
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), second);
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")
                ->document()
                ->isModified()); // the message back is one to keep
    QVERIFY(!control<QPlainTextEdit>(Form1, "Memo1")->document()->isUndoAvailable());
    control<QPlainTextEdit>(Form1, "Memo1")->redo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Queued 1 message.\nMessage sent!"));
    QVERIFY(!control<QPlainTextEdit>(Form1, "Memo1")->document()->isModified());
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), second);
}

void TestSend::stoppedSendKeepsTheUndoHistory_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stop");
    const QString plain = QString::fromUtf8("To: a\nChain: *\nSubject: s\n\nGrüße\n");
    QTest::newRow("route changed outside") << kMessage << "route";
    QTest::newRow("route changed outside, after the UTF-8 headers") << plain << "route";
    QTest::newRow("archive not writable") << kMessage << "archive";
    QTest::newRow("archive not writable, after the UTF-8 headers") << plain << "archive";
}

// A send that stops after the questions sent nothing: the user's undo history stays as it
// was, with the UTF-8 headers the send added as its last step.
void TestSend::stoppedSendKeepsTheUndoHistory() {
    QFETCH(QString, message);
    QFETCH(QString, stop);
    auto* memo = control<QPlainTextEdit>(Form1, "Memo1");
    memo->setPlainText(message);
    QTextCursor caret(memo->document());
    caret.movePosition(QTextCursor::End);
    caret.insertText(QStringLiteral("typed\n"));
    const QString typed = memo->toPlainText();
    const bool headers = !message.contains(QLatin1String("content-type"));
    if (headers)
        m_answerer->queue(1); // add the UTF-8 headers
    if (stop == u"route") {
        {
            const QSignalBlocker quiet(control<QCheckBox>(Form1, "OutfileSendTo1"));
            control<QCheckBox>(Form1, "OutfileSendTo1")->setChecked(true);
        }
        QCOMPARE(TForm1Steps::TakeShownRoute(*Form1), QString());
        m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\n");
    } else {
        m_folder->makeFolder("System/SentMessages.txt");
        control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    }
    m_answerer->queue(1);
    send();
    QCOMPARE(m_answerer->seen.size(), headers ? 2 : 1);
    QVERIFY(!m_folder->exists("fake-record/program.txt"));
    if (headers) {
        QVERIFY(memo->toPlainText() != typed);
        memo->undo();
    }
    QCOMPARE(memo->toPlainText(), typed);
    memo->undo();
    QCOMPARE(memo->toPlainText(), message);
}

void TestSend::dummiesAndToolsFollowTheSwitches_data() {
    QTest::addColumn<bool>("dummies");
    QTest::addColumn<bool>("tor");
    QTest::addColumn<bool>("outfile");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("report");
    QTest::newRow("direct, no dummies")
        << false << false << false << "pelm"
        << "-mail -send -nodummy --chain=*,*,* --copies=1 sendmessage.txt"
        << "Message sent!";
    QTest::newRow("dummies on") << true << false << false << "pelm"
                                << "-mail -send --chain=*,*,* --copies=1 sendmessage.txt"
                                << "Message sent!";
    QTest::newRow("tor") << false << true << false << "pelmtor"
                         << "-mail -send -nodummy --chain=*,*,* --copies=1 sendmessage.txt"
                         << "Message sent!";
    QTest::newRow("outfile") << false << false << true << "pelm"
                             << "-mail -send -nodummy --chain=*,*,* --copies=1 sendmessage.txt"
                             << "Message sent to pool folder - Not mailed.  It will be deleted "
                                "upon next send.";
}

void TestSend::dummiesAndToolsFollowTheSwitches() {
    QFETCH(bool, dummies);
    QFETCH(bool, tor);
    QFETCH(bool, outfile);
    QFETCH(QString, program);
    QFETCH(QString, arguments);
    QFETCH(QString, report);
    qputenv("PELM_FAKE_OUTPUT", "empty");
    control<QAction>(Form1, "SendDummyMsgs1")->setChecked(dummies);
    {
        // Only the state the send reads; the switches' own handlers are tested elsewhere.
        const QSignalBlocker torBlocker(control<QCheckBox>(Form1, "UseTOR1"));
        const QSignalBlocker outfileBlocker(control<QCheckBox>(Form1, "OutfileSendTo1"));
        control<QCheckBox>(Form1, "UseTOR1")->setChecked(tor);
        control<QCheckBox>(Form1, "OutfileSendTo1")->setChecked(outfile);
    }
    Socks4aServer torClient; // stands in for Tor's port, which the send checks
    if (tor) {
        // A Tor send leaves only through a tunnel of ours where "pelm.cfg" points.
        m_folder->write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\nSMTPRelay=127.0.0.1\r\n"
                                    "SMTPPort=25\r\n");
        QVERIFY(torClient.listen());
        control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(torClient.port()));
        const QSignalBlocker quiet(control<QComboBox>(Form1, "RelayCB1"));
        control<QComboBox>(Form1, "RelayCB1")->setEditText(QStringLiteral("relay.example.org:25"));
        control<BannerPanel>(Form1, "RelayPanel1")->setText(QStringLiteral("relay.example.org:25"));
    }
    // The send runs the remailer only on the route the file and the window agree on.
    QCOMPARE(TForm1Steps::TakeShownRoute(*Form1), QString());
    send();
    QCOMPARE(recorded("program.txt"), program);
    QCOMPARE(recorded("args.txt").split(u'\n').join(u' '), arguments);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), report);
    QVERIFY(!control<BannerPanel>(Form1, "TorSendingPanel1")->isVisible());
}

void TestSend::reportJudgesTheOutput_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("failed");
    QTest::newRow("empty output is success") << QByteArray("empty") << false;
    QTest::newRow("Error") << QByteArray("Connecting...\r\nSMTP Error 550\r\n") << true;
    QTest::newRow("FAILED") << QByteArray("delivery FAILED") << true;
    QTest::newRow("plain report") << QByteArray("sent via relay\n") << false;
}

void TestSend::reportJudgesTheOutput() {
    QFETCH(QByteArray, output);
    QFETCH(bool, failed);
    qputenv("PELM_FAKE_OUTPUT", output);
    send();
    const QString shown = control<QPlainTextEdit>(Form1, "Memo1")->toPlainText();
    if (failed) {
        // The output as text lines, each ending in a line break.
        QString lines = QString::fromUtf8(output).replace("\r\n", "\n");
        if (!lines.endsWith(u'\n'))
            lines += u'\n';
        QCOMPARE(shown, lines);
        // The message survives in "sendmessage.txt"; the pool copy is deleted.
        QVERIFY(m_folder->read("sendmessage.txt").startsWith("To: a@example.com\r\n"));
        QVERIFY(!m_folder->exists("pool/fake.msg"));
    } else {
        QVERIFY(shown.endsWith(QStringLiteral("Message sent!")));
        QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray());
    }
}

void TestSend::failedChecksWriteNothing_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing subject")
        << "To: a\nChain: *\n\nbody"
        << "Relays"
        << "A 'To:', 'Chain:', and 'Subject:', header must be present!  Fix and resend.";
    QTest::newRow("empty to") << "To: \nChain: *\nSubject: s\n\nb"
                              << "Relays"
                              << "'To: ' parameter invalid!  Fix and resend.";
    QTest::newRow("onion without tor") << kMessage << "abcdef.onion:25"
                                       << "'Use TOR' must be checked with onion relay!";
}

void TestSend::failedChecksWriteNothing() {
    QFETCH(QString, message);
    QFETCH(QString, relay);
    QFETCH(QString, shown);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    control<BannerPanel>(Form1, "RelayPanel1")->setText(relay);
    m_answerer->queue(1);
    send();
    QCOMPARE(m_answerer->seen, QStringList{"box:" + shown});
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
    QVERIFY(!m_folder->exists("sendmessage.txt"));
    QVERIFY(!m_folder->exists("fake-record"));
}

void TestSend::failedHeaderPutsTheCaretOnItsLine_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line"); // the line named, where the caret ends up at its end
    QTest::newRow("empty subject") << "To: a\nChain: *\nSubject: \n\nbody"
                                   << "Subject: ";
    QTest::newRow("empty chain, blanks around it") << "To: a\n  Chain:  \nSubject: s\n\nb"
                                                   << "  Chain:  ";
    QTest::newRow("first of two empty headers") << "Newsgroups:\nTo: a\nChain: *\nSubject:\n\nb"
                                                << "Newsgroups:";
}

// The caret waits where the fix goes, and the column read-out follows it there.
void TestSend::failedHeaderPutsTheCaretOnItsLine() {
    QFETCH(QString, message);
    QFETCH(QString, line);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    m_answerer->queue(1);
    send();
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY(m_answerer->seen.first().contains(line.trimmed()));
    const int lineStart = int(message.indexOf(u'\n' + line + u'\n') + 1);
    QVERIFY(lineStart > 0 || message.startsWith(line + u'\n'));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position(),
             lineStart + int(line.size()));
    QTRY_VERIFY(control<QPlainTextEdit>(Form1, "Memo1")->hasFocus());
    QCOMPARE(control<BannerPanel>(Form1, "ColPanel1")->text(), QString::number(line.size() + 1));
}

void TestSend::flaggedWordsAsk_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("yes sends") << 1 << true;
    QTest::newRow("no stops") << 2 << false;
    QTest::newRow("x stops") << 5 << false;
}

void TestSend::flaggedWordsAsk() {
    QFETCH(int, answer);
    QFETCH(bool, sent);
    m_folder->write("System/Warnings.txt", "# names\r\nAlice\r\n\r\nbody\r\nnot there\r\n");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(kMessage + "\nfrom alice");
    m_answerer->queue(answer);
    send();
    QCOMPARE(m_answerer->seen, QStringList{"box:[Alice, body] in body! Send message?"});
    QCOMPARE(m_folder->exists("fake-record/runs.txt"), sent);
    QCOMPARE(m_folder->exists("sendmessage.txt"), sent);
    // The first match was shown selected; a stopped send leaves it so.
    if (!sent)
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().selectedText(),
                 QStringLiteral("Body"));
}

void TestSend::textUnderHeadersAsks_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<bool>("sent");
    const QString headers = "To: a\nChain: *\nSubject: s\n";
    QTest::newRow("yes sends") << headers + "Hello there\n\nbody" << 1 << true;
    QTest::newRow("no stops") << headers + "Hello there\n\nbody" << 2 << false;
    QTest::newRow("x stops") << headers + "::\nAnon-To: b\n\nbody" << 5 << false;
    QTest::newRow("empty line between: no question") << headers + "\nHello" << 0 << true;
    QTest::newRow("blank-only line between: no question") << headers + " \t\nHello" << 0 << true;
    QTest::newRow("header lines and continuations: no question")
        << "To: a\nChain: *\nX-Long: one\n\ttwo\n  three\nSubject: s\nX-Empty:\n\nbody" << 0
        << true;
    QTest::newRow("no empty line and no text: no question") << headers << 0 << true;
    QTest::newRow("header name with a blank is text")
        << headers + "My note: read on\n\nbody" << 2 << false;
    QTest::newRow("colon without a blank after it is text")
        << headers + "http://example.org\n\nbody" << 2 << false;
}

// A line of text right under the headers would be read as one more header. Remailer
// pseudo-headers written there on purpose can still go out.
void TestSend::textUnderHeadersAsks() {
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(bool, sent);
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    if (answer)
        m_answerer->queue(answer);
    send();
    QCOMPARE(m_answerer->seen,
             answer ? QStringList{"box:The text starts right under the headers, without an empty "
                                  "line.  Send anyway?"}
                    : QStringList{});
    QCOMPARE(m_folder->exists("fake-record/runs.txt"), sent);
    if (!sent)
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
}

void TestSend::utf8HeadersOffered_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");   // 0: no question
    QTest::addColumn<QString>("sent"); // the message area as sent; null: nothing sent
    const QString mime = "Mime-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
                         "Content-Transfer-Encoding: 8bit\n";
    const QString headers = "To: a\nChain: *\nSubject: s\n";
    const QString body = QString::fromUtf8("\nGrüße\n");
    QTest::newRow("yes adds the headers at the end of the header block")
        << headers + body << 1 << headers + mime + body;
    QTest::newRow("no sends as it is") << headers + body << 2 << headers + body;
    QTest::newRow("x stops") << headers + body << 5 << QString();
    // Only an explicit answer sends.
    QTest::newRow("escape stops") << headers + body << int(ModalAnswerer::kEscape) << QString();
    QTest::newRow("a close of the box stops")
        << headers + body << int(ModalAnswerer::kWindowClose) << QString();
    QTest::newRow("a folded last header keeps its continuation")
        << headers + "X-Note: a\n b\n" + body << 1 << headers + "X-Note: a\n b\n" + mime + body;
    const QString bare = QString::fromUtf8("To: a\nChain: *\nSubject: Grüße");
    QTest::newRow("headers only, no final line break")
        << bare << 1 << bare + '\n' + mime.chopped(1);
    QTest::newRow("ASCII only: no question") << headers + "\nHello\n" << 0 << headers + "\nHello\n";
    const QString typed = headers + "CONTENT-TYPE: text/plain; charset=utf-8\n" + body;
    QTest::newRow("a Content-Type header in any letter case: no question") << typed << 0 << typed;
    QTest::newRow("a Content-Type line in the body does not count")
        << headers + body + "Content-Type: x\n"
        << 2 << headers + body + "Content-Type: x\n";
}

// After the flagged words: a message with characters outside ASCII and no Content-Type
// header is offered the UTF-8 headers, added to the message area in one undoable step.
void TestSend::utf8HeadersOffered() {
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(QString, sent);
    m_folder->write("System/Warnings.txt", "Subject\r\n");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    m_answerer->queue(1); // the flagged word: send anyway
    if (answer)
        m_answerer->queue(answer);
    send();
    QStringList questions{"box:[Subject] in headers! Send message?"};
    if (answer)
        questions.append("box:The message has characters outside ASCII but no Content-Type "
                         "header.  Add the UTF-8 headers?");
    QCOMPARE(m_answerer->seen, questions);
    if (sent.isNull()) {
        QVERIFY(!m_folder->exists("fake-record/runs.txt"));
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
        return;
    }
    QString file =
        QString(sent)
            .remove("Chain: *\n")
            .replace(QString::fromUtf8("Subject: Grüße"), "Subject: =?UTF-8?B?R3LDvMOfZQ==?=")
            .replace("\n", "\r\n");
    if (!file.endsWith("\r\n"))
        file += "\r\n";
    QCOMPARE(recorded("sendmessage.txt"), file);
    // Undo brings back the message as sent, then as typed.
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), sent);
    if (answer == 1) {
        control<QPlainTextEdit>(Form1, "Memo1")->undo();
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), message);
    }
}

// A "Chain:" line after the first empty line (for instance in a quoted article) stays in the
// message and never chooses the remailers.
void TestSend::bodyChainLineNeverRoutes() {
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText("To: a\nChain: r1,r2\nSubject: s\n\n> Chain: evil;copies=9;");
    send();
    QCOMPARE(recorded("args.txt").split(u'\n'),
             (QStringList{"-mail", "-send", "-nodummy", "--chain=r1,r2", "sendmessage.txt"}));
    QCOMPARE(recorded("sendmessage.txt"),
             QStringLiteral("To: a\r\nSubject: s\r\n\r\n> Chain: evil;copies=9;\r\n"));
}

void TestSend::poolFoldersEmptiedBeforeTheRun() {
    m_folder->write("pool/old.msg", "old");
    m_folder->write("pooltor/old", "old");
    m_folder->write("pooltor/sub/keep.msg", "kept");
    qputenv("PELM_FAKE_OUTPUT", "empty");
    m_folder->write("pelm.cfg", "Pooldir=pooltor\r\n");
    {
        const QSignalBlocker quiet(control<QCheckBox>(Form1, "OutfileSendTo1"));
        control<QCheckBox>(Form1, "OutfileSendTo1")->setChecked(true); // the window says so too
    }
    send();
    QVERIFY(!m_folder->exists("pool/old.msg"));
    QVERIFY(!m_folder->exists("pooltor/old"));
    QVERIFY(m_folder->exists("pooltor/sub/keep.msg"));
    // What the remailer put into its pool stays there until the next send.
    QVERIFY(m_folder->exists("pooltor/fake.msg"));
}

void TestSend::badWarningsFile_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("not utf-8") << true << QByteArray("caf\xE9\r\n\xFF\xFE\r\nzzz\r\n");
}

void TestSend::badWarningsFile() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFile::remove(m_folder->file("System/Warnings.txt"));
    if (present)
        m_folder->write("System/Warnings.txt", bytes);
    send();
    if (!present) {
        QCOMPARE(m_answerer->seen.size(), 1);
        QVERIFY(m_answerer->seen[0].startsWith("error:"));
        QVERIFY(m_answerer->seen[0].contains("Warnings.txt"));
        QVERIFY(!m_folder->exists("sendmessage.txt"));
        QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
    } else {
        // Odd bytes become replacement characters; nothing matches, the send goes on.
        QVERIFY(m_answerer->seen.isEmpty());
        QVERIFY(m_folder->exists("fake-record/runs.txt"));
    }
}

void TestSend::remailerThatCannotStart() {
    const QString remailer = core::executableName("pelm");
    QFile::remove(m_folder->file(remailer));
    {
        const PathOverride nowhere(QDir::toNativeSeparators("/nonexistent"));
        send();
    }
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen[0].contains(
                 remailer + "  -mail -send -nodummy --chain=*,*,* --copies=1  sendmessage.txt"),
             qPrintable(m_answerer->seen[0]));
    QVERIFY2(m_answerer->seen[0].contains("neither in \"" +
                                          QDir::toNativeSeparators(m_folder->path()) + "\""),
             qPrintable(m_answerer->seen[0]));
    QVERIFY(!control<BannerPanel>(Form1, "SendingPanel1")->isVisible());
    // The message is still in the window and in "sendmessage.txt".
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
    QVERIFY(m_folder->read("sendmessage.txt").startsWith("To: a@example.com"));
}

void TestSend::floodingRemailer() {
    qputenv("PELM_FAKE_OUTPUT", "flood:10485760");
    send();
    // The first part is shown, the rest only counted; the run still succeeds.
    const QString shown = control<QPlainTextEdit>(Form1, "Memo1")->toPlainText();
    QVERIFY(shown.size() >= core::kOutputCap);
    QVERIFY(shown.size() < core::kOutputCap + 1000);
    QVERIFY2(shown.contains("[The remailer wrote 2.0 MB more than the 8.0 MB shown; that part "
                            "was read and checked for errors too.]\n"),
             qPrintable(shown.right(300)));
    QVERIFY(shown.endsWith("Message sent!"));
    QVERIFY(m_answerer->seen.isEmpty());
}

// A click on Send while the remailer runs is dropped, not queued: the message goes once.
void TestSend::inputDuringTheRunIsSwallowed() {
    qputenv("PELM_FAKE_DELAY_MS", "400");
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    int clicks = 0;
    QTimer clicker;
    clicker.setInterval(50);
    connect(&clicker, &QTimer::timeout, [&] {
        ++clicks;
        QTest::mouseClick(control<StyledButton>(Form1, "Send1"), Qt::LeftButton);
    });
    clicker.start();
    send();
    clicker.stop();
    QVERIFY(clicks >= 2);
    QCoreApplication::processEvents();
    QCOMPARE(m_folder->read("fake-record/runs.txt").count('\n'), 1);
}

// While the remailer runs the message can still be read: the wheel, the scroll bar and Page
// Down scroll it, typing changes nothing, and the banner counts the seconds with its caption
// clear of the Stop button.
void TestSend::messageCanBeReadDuringTheRun() {
    qputenv("PELM_FAKE_DELAY_MS", "1600");
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText(kMessage + QStringLiteral("\nmore").repeated(200));
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QScrollBar* bar = control<QPlainTextEdit>(Form1, "Memo1")->verticalScrollBar();
    bar->setValue(0);
    int wheeled = -1, paged = -1, dragged = -1;
    QString typedText, seconds;
    bool clear = false;
    QTimer::singleShot(300, [&] {
        const QPointF inside(50, 50);
        QWheelEvent wheel(
            inside, control<QPlainTextEdit>(Form1, "Memo1")->viewport()->mapToGlobal(inside),
            QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control<QPlainTextEdit>(Form1, "Memo1")->viewport(), &wheel);
        wheeled = bar->value();
        QTest::keyClick(control<QPlainTextEdit>(Form1, "Memo1"), Qt::Key_PageDown);
        paged = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 30));
        dragged = bar->value();
        QTest::keyClicks(control<QPlainTextEdit>(Form1, "Memo1"), QStringLiteral("xyz"));
        typedText = control<QPlainTextEdit>(Form1, "Memo1")->toPlainText();
    });
    QTimer::singleShot(1300, [&] {
        const auto* counter =
            control<BannerPanel>(Form1, "SendingPanel1")->findChild<QLabel*>("ElapsedSeconds");
        seconds = counter ? counter->text() : QString();
        const auto* stop =
            control<BannerPanel>(Form1, "SendingPanel1")->findChild<QWidget*>("StopSending1");
        const QFontMetrics metrics(control<BannerPanel>(Form1, "SendingPanel1")->font());
        // The caption's lines at the top of the banner, the Stop button below them.
        const int captionBottom =
            control<BannerPanel>(Form1, "SendingPanel1")->contentsRect().top() + metrics.height();
        clear = stop && stop->isVisible() && stop->y() >= captionBottom;
    });
    send();
    QVERIFY2(wheeled > 0, qPrintable(QString::number(wheeled)));
    QVERIFY2(paged > wheeled, qPrintable(QString::number(paged)));
    QVERIFY2(dragged > paged, qPrintable(QString::number(dragged)));
    QVERIFY2(!typedText.contains(QLatin1String("xyz")), qPrintable(typedText.left(40)));
    QCOMPARE(seconds, QStringLiteral("1 s"));
    QVERIFY(clear);
    // Afterwards the banner is as designed again.
    QCOMPARE(control<BannerPanel>(Form1, "SendingPanel1")->alignment() & Qt::AlignVCenter,
             Qt::AlignVCenter);
}

void TestSend::marginAndSavingShapeTheFiles_data() {
    QTest::addColumn<bool>("margin");
    QTest::addColumn<bool>("saving");
    QTest::newRow("margin on, saving on") << true << true;
    QTest::newRow("margin on, saving off") << true << false;
    QTest::newRow("margin off, saving on") << false << true;
    QTest::newRow("margin off, saving off") << false << false;
}

void TestSend::marginAndSavingShapeTheFiles() {
    QFETCH(bool, margin);
    QFETCH(bool, saving);
    const QString longLine = QStringLiteral("word ").repeated(12).trimmed(); // 59 characters
    const QString message = "To: a@example.com\nChain: *\nSubject: " + longLine + "\n\n" + longLine;
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(message);
    control<QSpinBox>(Form1, "FloatSpinEdit1")->setValue(40);
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(margin);
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(saving);
    send();

    // The body is wrapped at 40 columns, header lines never; the blank at a break stays up.
    const QByteArray body = margin ? QByteArray("word word word word word word word word ") +
                                         "\r\nword word word word\r\n"
                                   : longLine.toUtf8() + "\r\n";
    QCOMPARE(m_folder->read("fake-record/sendmessage.txt"),
             "To: a@example.com\r\nSubject: " + longLine.toUtf8() + "\r\n\r\n" + body);

    // The archive keeps the message as typed: unwrapped, with its chain line.
    QCOMPARE(m_folder->exists("System/SentMessages.txt"), saving);
    if (saving) {
        const QByteArray archive = m_folder->read("System/SentMessages.txt");
        const QByteArray expected = "\r\n" + QString(message).replace("\n", "\r\n").toUtf8() +
                                    "\r" + QByteArray(73, '^') + "\r\n";
        QVERIFY(archive.startsWith('['));
        QCOMPARE(archive.mid(21), expected);
    }
}

void TestSend::unwritableArchiveStopsBeforeSending_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, which is not a regular file";
    // The message would reach the other name's file too, and the scrub would empty it.
    QTest::newRow("a second name") << "hard link"
                                   << "it has 2 names (hard links); this file is only written "
                                      "or scrubbed when it has no other name";
}

void TestSend::unwritableArchiveStopsBeforeSending() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    if (obstacle == u"folder") {
        m_folder->makeFolder("System/SentMessages.txt");
    } else {
        m_folder->write("notes.txt", "someone's notes\r\n");
        QVERIFY(
            makeHardLink(m_folder->file("notes.txt"), m_folder->file("System/SentMessages.txt")));
    }
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    send();
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen[0].startsWith("error:") && m_answerer->seen[0].endsWith(reason),
             qPrintable(m_answerer->seen[0]));
    QVERIFY(!m_folder->exists("sendmessage.txt"));
    QVERIFY(!m_folder->exists("fake-record"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
    if (obstacle != u"folder")
        QCOMPARE(m_folder->read("notes.txt"), QByteArray("someone's notes\r\n"));
}

// "From: Supply Chain: Dept" merely contains "chain:": it goes out with the message, and the
// real "Chain:" line below it routes the message and is dropped.
void TestSend::chainLineIsTheHeaderItself() {
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText("From: Supply Chain: Dept <x@example.org>\nTo: a\n"
                       "Chain: r1,r2;copies=2;\nSubject: s\n\nbody");
    send();
    QCOMPARE(recorded("args.txt").split(u'\n'),
             (QStringList{"-mail", "-send", "-nodummy", "--chain=r1,r2", "--copies=2",
                          "sendmessage.txt"}));
    QCOMPARE(recorded("sendmessage.txt"),
             QStringLiteral("From: Supply Chain: Dept <x@example.org>\r\nTo: a\r\nSubject: "
                            "s\r\n\r\nbody\r\n"));
}

// A crash or a non-zero exit fails the send whatever the output says: the output and one line
// saying how it ended, no success text, the message file kept, the pools emptied.
void TestSend::unsuccessfulEndIsAFailure_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("report");
    QTest::newRow("crash without output")
        << QByteArray("empty") << QByteArray("PELM_FAKE_SIGNAL") << QByteArray("11")
#ifdef Q_OS_WIN
        << "[The remailer crashed: it ended with status 0xC0000005, access violation.]\n";
#else
        << "[The remailer crashed: it was ended by signal 11 (Segmentation fault).]\n";
#endif
    QTest::newRow("abort after a report")
        << QByteArray("Queued 1 message.\r\n") << QByteArray("PELM_FAKE_SIGNAL") << QByteArray("6")
#ifdef Q_OS_WIN
        << "Queued 1 message.\n[The remailer crashed: it ended with status 0xC0000409, stack "
           "buffer overrun.]\n";
#else
        << "Queued 1 message.\n[The remailer crashed: it was ended by signal 6 (Aborted).]\n";
#endif
    QTest::newRow("exit code") << QByteArray("Queued 1 message.") << QByteArray("PELM_FAKE_EXIT")
                               << QByteArray("3")
                               << "Queued 1 message.\n[The remailer ended with exit code 3.]\n";
}

void TestSend::unsuccessfulEndIsAFailure() {
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, report);
    qputenv("PELM_FAKE_OUTPUT", output);
    qputenv(variable.constData(), value);
    send();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), report);
    QVERIFY(m_folder->read("sendmessage.txt").startsWith("To: a@example.com\r\n"));
    QVERIFY(!m_folder->exists("pool/fake.msg"));
    QVERIFY(m_answerer->seen.isEmpty());
}

// A "pelm" in the program folder that cannot run is the error; another "pelm" on the search
// path never gets the message.
void TestSend::nonExecutableProgramIsTheError() {
    const QString remailer = core::executableName("pelm");
    QTemporaryDir pathFolder;
    QVERIFY(QFile::copy(m_folder->file(remailer), pathFolder.filePath(remailer)));
#ifdef Q_OS_WIN
    // Windows runs a file by its name: one that holds no program cannot run.
    m_folder->write(remailer, "not a program\r\n");
#else
    QVERIFY(QFile(m_folder->file(remailer))
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#endif
    {
        const PathOverride first(QDir::toNativeSeparators(pathFolder.path()) +
                                 QDir::listSeparator() + qEnvironmentVariable("PATH"));
        send();
    }
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen[0].startsWith("error:") &&
                 m_answerer->seen[0].contains(QDir::toNativeSeparators(m_folder->file(remailer)) +
                                              "\" is not an executable"),
             qPrintable(m_answerer->seen[0]));
    QVERIFY(!m_folder->exists("fake-record"));
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
    QVERIFY(m_folder->read("sendmessage.txt").startsWith("To: a@example.com"));
}

// Non-breaking spaces reach the message file, the archive and the flagged-word scan as
// typed; only the editor's separators (Enter, Shift+Enter) become line breaks.
void TestSend::nonBreakingSpacesGoOutAsTyped() {
    // Flagged with a plain space: the message, which has a non-breaking one, holds no match.
    m_folder->write("System/Warnings.txt", "10 EUR\r\n");
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(true);
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText(
            QStringLiteral("To: a\nChain: *\nSubject: s\n\nprice 10\u00A0EUR\u2028next line"));
    m_answerer->queue(2); // no UTF-8 headers for the non-breaking space
    send();
    QCOMPARE(m_answerer->seen, QStringList{"box:The message has characters outside ASCII but no "
                                           "Content-Type header.  Add the UTF-8 headers?"});
    const QByteArray body = "price 10\xC2\xA0"
                            "EUR\r\nnext line";
    QCOMPARE(m_folder->read("fake-record/sendmessage.txt"),
             "To: a\r\nSubject: s\r\n\r\n" + body + "\r\n");
    QVERIFY(m_folder->read("System/SentMessages.txt").contains("\r\n\r\n" + body + "\r^^^"));
}

// A remailer that never ends is stopped from the banner's Stop button, by Escape or by a
// close request of the main window (as the window manager sends it). The stop is a failure:
// the output and a line saying so, no success text, the message kept (in "sendmessage.txt",
// and one Undo away in the window), and nothing of the remailer left running. While it runs,
// the pointer is busy.
void TestSend::hangingRemailerIsStopped_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("stop button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close request") << "close";
}

void TestSend::hangingRemailerIsStopped() {
    QFETCH(QString, how);
    qputenv("PELM_FAKE_OUTPUT", "Connecting...\r\n");
    qputenv("PELM_FAKE_HANG", "1");
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QList<qint64> pids;
    bool busy = false;
    bool stopShown = false;
    QTimer stopper;
    stopper.setInterval(20);
    connect(&stopper, &QTimer::timeout, [&] {
        const QList<QByteArray> ids = m_folder->read("fake-record/hang-pids.txt").split('\n');
        if (ids.size() < 2 ||
            !control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().startsWith("Connecting"))
            return;
        stopper.stop();
        for (const QByteArray& id : ids)
            if (!id.isEmpty())
                pids.append(id.toLongLong());
        busy = QGuiApplication::overrideCursor() &&
               QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        auto* stop =
            control<BannerPanel>(Form1, "SendingPanel1")->findChild<QPushButton*>("StopSending1");
        stopShown = stop && stop->isVisible();
        if (how == "button" && stop)
            QTest::mouseClick(stop, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape);
        else if (how == "close")
            Form1->windowHandle()->close();
    });
    stopper.start();
    if (how == "close")
        m_answerer->queue(1); // the unsent message: discard it
    send();

    QCOMPARE(pids.size(), 2);
    QVERIFY(busy);
    QVERIFY(stopShown);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(),
             QStringLiteral("Connecting...\n[The remailer was stopped before it finished.]\n"));
    // A close request stops the run, and then the window closes as any close does: it asks
    // about the message that was not sent (the report is no typed message and nothing was
    // archived).
    if (how == "close") {
        QTRY_VERIFY(Form1->isHidden());
        QCOMPARE(m_answerer->seen, QStringList{"box:The last message was not sent.  Discard it?"});
        QCOMPARE(m_folder->read("sendmessage.txt"), QByteArray()); // no copy outlives a close
    } else {
        QVERIFY(Form1->isVisible());
        QVERIFY(m_folder->read("sendmessage.txt").startsWith("To: a@example.com\r\n"));
    }
    QVERIFY(!control<BannerPanel>(Form1, "SendingPanel1")->isVisible());
    QVERIFY(!QGuiApplication::overrideCursor());
    for (const qint64 pid : pids)
        QTRY_VERIFY(!isAlive(pid));
    control<QPlainTextEdit>(Form1, "Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), kMessage);
}

// Killing the client (SIGKILL, no clean-up at all) while the remailer hangs ends the remailer
// and the child it forked.
void TestSend::noRemailerOutlivesAKilledClient() {
    m_folder->write("fake-record/.keep", "");
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELM_FAKE_HANG", "1");
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral(PELM_SENDING_CLIENT), {m_folder->path()});
    QVERIFY(client.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_folder->read("fake-record/hang-pids.txt").count('\n') == 2, 30000);
    QList<qint64> pids;
    for (const QByteArray& id : m_folder->read("fake-record/hang-pids.txt").split('\n'))
        if (!id.isEmpty())
            pids.append(id.toLongLong());
    for (const qint64 pid : pids)
        QVERIFY(isAlive(pid));

    client.kill(); // SIGKILL; on Windows TerminateProcess: no clean-up either way
    QVERIFY(client.waitForFinished());
    for (const qint64 pid : pids)
        QTRY_VERIFY(!isAlive(pid));
}

// The outgoing copy does not stay in memory once the run is over, whatever its outcome.
void TestSend::outgoingCopyReleasedAfterTheRun() {
    control<QCheckBox>(Form1, "MarginOnOff1")->setChecked(true);
    send();
    QVERIFY(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().endsWith("Message sent!"));
    QVERIFY(TForm1State::Memo3(*Form1).isEmpty());
    qputenv("PELM_FAKE_OUTPUT", "Error: relay refused");
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(kMessage);
    send();
    QVERIFY(TForm1State::Memo3(*Form1).isEmpty());
}

QTEST_MAIN(TestSend)
#include "tst_send.moc"
