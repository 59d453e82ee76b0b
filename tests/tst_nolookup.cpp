#include "app/tform1.h"
#include "app/windows.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <dlfcn.h>
#include <mutex>
#include <netdb.h>

// The Tor paths never look a name up: a name server would learn which relay the user mails
// through. This program stands in for the system's resolver: every name that is not a numeric
// address is recorded and refused loudly; numeric ones go on to the real resolver.
namespace {

std::mutex lookedUpMutex;
QStringList lookedUp;

bool isNumericHost(const char* node) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (real(node, nullptr, &hints, &found) != 0)
        return false;
    ::freeaddrinfo(found);
    return true;
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && !isNumericHost(node)) {
        const std::lock_guard lock(lookedUpMutex);
        lookedUp.append(QString::fromUtf8(node));
        return EAI_FAIL;
    }
    return real(node, service, hints, result);
}

class TestNoLookup : public QObject {
    Q_OBJECT
private slots:
    void torPathsLookNothingUp();
};

// The path that once looked the relay up: Tor on, a relay chosen, Tor off, the relay list
// saved (the choice clears), Tor on again, Send (refused: no tunnel). Then a send that goes
// through the tunnel.
void TestNoLookup::torPathsLookNothingUp() {
    ProgramFolder folder;
    folder.installFakeRemailer();
    folder.write("System/Warnings.txt", "");
    folder.write("System/Relays.txt", "relay.example.org:2525\r\n");
    folder.write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                             "SMTPRelay=relay.example.org\r\nSMTPPort=2525\r\n");
    Socks4aServer tor;
    QVERIFY(tor.listen());
    lookedUp.clear();

    createWindows();
    ModalAnswerer answerer;
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(false);
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(tor.port()));
    control<QComboBox>(Form1, "RelayCB1")->addItem(QStringLiteral("relay.example.org:2525"));
    control<QCheckBox>(Form1, "UseTOR1")->click();
    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    control<QCheckBox>(Form1, "UseTOR1")->click();
    Form1->SaveRelayList({QStringLiteral("relay.example.org:2525")});
    folder.write("pelm.cfg", "Outfile=false\r\nPooldir=pool\r\nSendMail=false\r\n"
                             "SMTPRelay=relay.example.org\r\nSMTPPort=2525\r\n");
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText("To: b@example.com\nChain: *\nSubject: s\n\nhello");
    control<StyledButton>(Form1, "Send1")->click();
    QVERIFY(!folder.exists("fake-record/program.txt"));

    control<QComboBox>(Form1, "RelayCB1")->setCurrentIndex(0);
    emit control<QComboBox>(Form1, "RelayCB1")->activated(0);
    qputenv("PELM_FAKE_OUTPUT", "relay");
    control<QPlainTextEdit>(Form1, "Memo1")
        ->setPlainText("To: b@example.com\nChain: *\nSubject: s\n\nhello");
    control<StyledButton>(Form1, "Send1")->click();
    qunsetenv("PELM_FAKE_OUTPUT");
    QCOMPARE(folder.read("fake-record/program.txt"), QByteArray("pelmtor"));
    QTRY_COMPARE(tor.requests().size(), 1);
    QCOMPARE(tor.requests()[0].host, QByteArray("relay.example.org"));
    destroyWindows();

    const std::lock_guard lock(lookedUpMutex);
    QCOMPARE(lookedUp, QStringList());
}

QTEST_MAIN(TestNoLookup)
#include "tst_nolookup.moc"
