#include "app/tform1.h"
#include "app/windows.h"
#include "core/configfile.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// A send in Tor mode through the real socat: the remailer reaches the tunnel named in
// "pelm.cfg", and the tunnel carries the message through a SOCKS4A server (standing in for
// the Tor client) to exactly the chosen relay.
class TestTorSend : public QObject {
    Q_OBJECT
private slots:
    void sendGoesThroughTheTunnelToTheRelay();
    void sendRefusedWithoutTunnel_data();
    void sendRefusedWithoutTunnel();
};

namespace {

// The stand-in remailer, no flagged words, and "pelm.cfg" naming the relay the tests use.
void prepareFolder(const ProgramFolder& folder) {
    folder.installFakeRemailer();
    folder.write("System/Warnings.txt", "");
    // Starts out set for direct sending to the relay, so the checks after the Tor switch can tell
    // that the lines were rewritten.
    folder.write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                             "SMTPRelay=relay.example.org\r\nSMTPPort=2525\r\n");
}

} // namespace

void TestTorSend::sendGoesThroughTheTunnelToTheRelay() {
    ProgramFolder folder;
    prepareFolder(folder);
    Socks4aServer tor;
    QVERIFY(tor.listen());

    createWindows();
    ModalAnswerer answerer;
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(false);
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(tor.port()));
    {
        // With the signals blocked, nothing connected to the box runs on the new text, so the
        // banner that shows the relay is set by hand. The block ends with the scope, before Tor is
        // switched on.
        const QSignalBlocker blocker(control<QComboBox>(Form1, "RelayCB1"));
        control<QComboBox>(Form1, "RelayCB1")
            ->setEditText(QStringLiteral("relay.example.org:2525"));
        control<BannerPanel>(Form1, "RelayPanel1")
            ->setText(QStringLiteral("relay.example.org:2525"));
    }
    control<QCheckBox>(Form1, "UseTOR1")
        ->setChecked(true); // writes the Tor keys and starts the tunnel
    const QByteArray config = folder.read("pelm.cfg");
    QVERIFY2(config.contains("SendMail=false\r\nSMTPRelay=127.0.0.1\r\nSMTPPort="),
             config.constData());
    // The line end belongs to the match; without it a port such as 9050 would also match 90501.
    QVERIFY(config.contains(
        "SMTPPort=" + control<QLineEdit>(Form1, "SocatPort1")->text().toLatin1() + "\r\n"));

    // Child processes inherit the environment, so this is set before the click that runs the
    // remailer and removed afterwards to keep it from the next test.
    qputenv("PELM_FAKE_OUTPUT", "relay");
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText("To: b@example.com\nChain: *\nSubject: through Tor\n\nhello");
    control<StyledButton>(Form1, "Send1")->click();
    qunsetenv("PELM_FAKE_OUTPUT");

    QCOMPARE(folder.read("fake-record/program.txt"), QByteArray("pelmtor"));
    // The server answers from this test's own event loop, so its side is waited for, while the
    // remailer's record is read straight after the click.
    QTRY_COMPARE(tor.requests().size(), 1);
    QCOMPARE(tor.requests()[0].version, quint8(4));
    // The name arrives unresolved, as SOCKS4A allows: looking up the relay is left to the proxy,
    // not done on this machine.
    QCOMPARE(tor.requests()[0].host, QByteArray("relay.example.org"));
    QCOMPARE(tor.requests()[0].port, quint16(2525));
    // The "Chain" line is gone and the lines end in CR LF, with one added after "hello".
    const QByteArray message = "To: b@example.com\r\nSubject: through Tor\r\n\r\nhello\r\n";
    QTRY_COMPARE(tor.received(), message);
    QVERIFY2(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText().endsWith("Message sent!"),
             qPrintable(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText()));
    QCOMPARE(answerer.unexpected, 0);
    destroyWindows(); // ends the tunnel
}

void TestTorSend::sendRefusedWithoutTunnel_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("after"); // what happens between the Tor switch and "Send"
    QTest::addColumn<QString>("message");
    // The text before the colon is the kind of box, as the answerer notes it. Five of the six rows
    // expect this same box.
    const QString noTunnel = QStringLiteral("box:No Tor tunnel is running.  Select a relay first.");
    QTest::newRow("no relay chosen") << ""
                                     << "" << noTunnel;
    QTest::newRow("tunnel ended") << "relay.example.org:2525"
                                  << "stop" << noTunnel;
    QTest::newRow("Tor port changed") << "relay.example.org:2525"
                                      << "change" << noTunnel;
    QTest::newRow("file names another local port") << "relay.example.org:2525"
                                                   << "port" << noTunnel;
    QTest::newRow("file names another host") << "relay.example.org:2525"
                                             << "host" << noTunnel;
    // The tunnel was started here and only the server behind it is gone, hence a box of its own.
    // "<tor>" gives way to the real port, known only once the server listens.
    QTest::newRow("Tor stopped listening")
        << "relay.example.org:2525"
        << "tor gone"
        << "box:Tor is not listening on port <tor>.  Start Tor, or change the port (Tor Browser "
           "uses 9150).";
}

// In Tor mode a message leaves only through a running tunnel of ours at the address and port
// "pelm.cfg" names, to the relay shown, and only while Tor listens; otherwise "Send" says so
// and nothing is written, run or sent.
void TestTorSend::sendRefusedWithoutTunnel() {
    QFETCH(QString, relay);
    QFETCH(QString, after);
    QFETCH(QString, message);
    ProgramFolder folder;
    prepareFolder(folder);
    auto tor = std::make_unique<Socks4aServer>();
    QVERIFY(tor->listen());
    message.replace(QStringLiteral("<tor>"), QString::number(tor->port()));
    // Gives the "port" row an address where a connection would succeed, so a send that trusted the
    // file alone would show up as a pending connection.
    QTcpServer mailServer; // some other program listening on this machine
    QVERIFY(mailServer.listen(QHostAddress::LocalHost));

    createWindows();
    ModalAnswerer answerer;
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(tor->port()));
    if (!relay.isEmpty()) {
        const QSignalBlocker blocker(control<QComboBox>(Form1, "RelayCB1"));
        control<QComboBox>(Form1, "RelayCB1")->setEditText(relay);
        control<BannerPanel>(Form1, "RelayPanel1")->setText(relay);
    }
    control<QCheckBox>(Form1, "UseTOR1")->click();
    // The switch stays on even with no relay chosen; the refusal comes only at "Send".
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    const QString pelm = folder.file("pelm.cfg");
    // "change" reports the very port that is already in the field, and the send is still refused.
    if (after == QLatin1String("stop"))
        endTunnelsUnderWindow(Form1);
    else if (after == QLatin1String("change"))
        Form1->TorPortChanged(QString::number(tor->port()));
    else if (after == QLatin1String("tor gone"))
        tor.reset();
    else if (after == QLatin1String("port"))
        core::setConfigLines(
            pelm, {{"SMTPPort", "SMTPPort=" + QString::number(mailServer.serverPort())}});
    else if (after == QLatin1String("host"))
        core::setConfigLines(pelm, {{"SMTPRelay", "SMTPRelay=relay.example.org"}});
    // Read after the row's own edits, so the comparison at the end sees only what "Send" did to
    // the file.
    const QByteArray config = folder.read("pelm.cfg");
    // Boxes that came up while Tor was switched on are left out of the count; only those from
    // "Send" are compared.
    const QStringList seenBefore = answerer.seen;

    qputenv("PELM_FAKE_OUTPUT", "relay");
    const QString text = "To: b@example.com\nChain: *\nSubject: through Tor\n\nhello";
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(text);
    answerer.queue(1);
    control<StyledButton>(Form1, "Send1")->click();
    qunsetenv("PELM_FAKE_OUTPUT");

    QCOMPARE(answerer.seen.mid(seenBefore.size()), QStringList{message});
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->toPlainText(), text);
    // No record means the remailer was never run, and the two checks below show that no message
    // was written to disk either.
    QVERIFY(!folder.exists("fake-record/program.txt"));
    QVERIFY(!folder.exists("sendmessage.txt"));
    QVERIFY(!folder.exists("System/SentMessages.txt"));
    QCOMPARE(folder.read("pelm.cfg"), config);
    QVERIFY(!mailServer.hasPendingConnections());
    // In the "tor gone" row the server has been destroyed, so the pointer is tested before its
    // requests are.
    QVERIFY(!tor || tor->requests().isEmpty());
    QCOMPARE(answerer.unexpected, 0);
    destroyWindows();
}

QTEST_MAIN(TestTorSend)
#include "tst_torsend.moc"
