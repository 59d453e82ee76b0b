#include "app/tform1.h"
#include "app/windows.h"
#include "widgets/styledbutton.h"

#include "support/socks4aserver.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

// A send in Tor mode through the real socat: the remailer reaches the tunnel named in
// "pelm.cfg", and the tunnel carries the message through a SOCKS4A server (standing in for
// the Tor client) to exactly the chosen relay.
class TestTorSend : public QObject {
    Q_OBJECT
private slots:
    void sendGoesThroughTheTunnelToTheRelay();
};

void TestTorSend::sendGoesThroughTheTunnelToTheRelay() {
    ProgramFolder folder;
    folder.installFakeRemailer();
    folder.write("System/Warnings.txt", "");
    folder.write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                             "SMTPRelay=relay.example.org\r\nSMTPPort=2525\r\n");
    Socks4aServer tor;
    QVERIFY(tor.listen());

    createWindows();
    ModalAnswerer answerer;
    Form1->SaveMsgs1->setDownState(false);
    Form1->TorPort1->setText(QString::number(tor.port()));
    {
        const QSignalBlocker blocker(Form1->RelayCB1);
        Form1->RelayCB1->setEditText(QStringLiteral("relay.example.org:2525"));
    }
    Form1->UseTOR1->setChecked(true); // writes the Tor keys and starts the tunnel
    const QByteArray config = folder.read("pelm.cfg");
    QVERIFY2(config.contains("SendMail=false\r\nSMTPRelay=127.0.0.1\r\nSMTPPort="),
             config.constData());
    QVERIFY(config.contains("SMTPPort=" + Form1->SocatPort1->text().toLatin1() + "\r\n"));

    qputenv("PELM_FAKE_OUTPUT", "relay");
    Form1->Memo1->setPlainText("To: b@example.com\nChain: *\nSubject: through Tor\n\nhello");
    Form1->Send1->click();
    qunsetenv("PELM_FAKE_OUTPUT");

    QCOMPARE(folder.read("fake-record/program.txt"), QByteArray("pelmtor"));
    QTRY_COMPARE(tor.requests().size(), 1);
    QCOMPARE(tor.requests()[0].version, quint8(4));
    QCOMPARE(tor.requests()[0].host, QByteArray("relay.example.org"));
    QCOMPARE(tor.requests()[0].port, quint16(2525));
    const QByteArray message = "To: b@example.com\r\nSubject: through Tor\r\n\r\nhello\r\n";
    QTRY_COMPARE(tor.received(), message);
    QVERIFY2(Form1->Memo1->toPlainText().endsWith("Message sent!"),
             qPrintable(Form1->Memo1->toPlainText()));
    QCOMPARE(answerer.unexpected, 0);
    destroyWindows(); // ends the tunnel
}

QTEST_MAIN(TestTorSend)
#include "tst_torsend.moc"
