/*
 * Qt Test cases that run real socat processes between a local client socket and a test SOCKS4A
 * server. The core tests call the address building, port picking and TunnelSet functions directly.
 * The window tests set the form's fields through startWindow(), take the route with
 * takeTorRoute(), then compare pelm.cfg, socat.txt, the port field and the living processes. The
 * port of the per-test SOCKS server appears in the arguments of the tunnels aimed at it, so tests
 * and cleanup() can tell those from other socats. Processes start and end in their own time, so
 * checks on them mostly wait and retry.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "core/configfile.h"
#include "core/errors.h"
#include "core/listeningprocess.h"
#include "core/programfolder.h"
#include "core/tunnel.h"
#include "core/tunnelprocess.h"
#include "widgets/bannerpanel.h"

#include "support/controls.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

// Tor tunnels: socat's arguments and the checks before them, the socat program, the port,
// and real socat processes that end with the client and leave everything else alone.
class TestTunnel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void socatAddressesAndRecord();
    void checkTunnelTarget_data();
    void checkTunnelTarget();
    void portFrom1001To4999();
    void findSocat();
    void argumentsReachTheProgramUnread();
    void stopAllEndsTunnelsAndTheirChildren();
    void tunnelEndsWhenTheClientIsKilled();
    void tunnelIgnoringTheStopIsEnded();

    void startTorTunnelCarriesThroughSocks4a();
    void aNewTunnelReplacesTheOld();
    void refusedSettingsChangeNothing_data();
    void refusedSettingsChangeNothing();
    void listensOnTheTorAddressOnly();
    void busyPortSkipped();
    void everyPortBusyFails();
    void tunnelThatCannotListenEnds();
    void portTakenOverIsNotOurs();
    void missingSocatNamesThePath();
    void bundledSocatPreferred();

private:
    void startWindow();

    // Set by startWindow() alone, so it stays null in tests that run without a window.
    std::unique_ptr<ProgramFolder> m_folder;
    // What it collects in seen must stay empty when a route is taken without trouble.
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Made anew by init(). Its port must stay known until cleanup() has finished looking for
    // leftover tunnels.
    std::unique_ptr<Socks4aServer> m_socks;
    // Owned here although the pointers are raw. A failing check returns from a test at once, so
    // the processes are handed over early and cleanup() still ends them.
    QList<QProcess*> m_outside;
};

namespace {

// A direct relay on port 25. Taking the Tor route must rewrite the last three lines and leave
// Outfile and Pooldir as they are, so a test can see both the change and its limits.
const QByteArray baseConfig = "Outfile=false\r\nPooldir=pool\r\nSendMail=true\r\n"
                              "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";

// Listening without a port number lets the system choose one. The server closes on return, so the
// number is free at that moment but not reserved.
quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Connects once the port listens (socat needs a moment to start).
bool connectWhenListening(QTcpSocket& socket, quint16 port) {
    // Five seconds in all: one attempt may last half a second, and a refused one is repeated after
    // a short pause.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(500))
            return true;
        // Back to the unconnected state, without which the next connectToHost() would be ignored
        // or complain about a connection in progress.
        socket.abort();
        QTest::qWait(20);
    }
    return false;
}

// The order is SOCKS address, SOCKS port, relay host, relay port. The two ports are both text, so
// swapping them would still compile.
core::TunnelTarget targetThrough(quint16 socksPort) {
    return {QStringLiteral("127.0.0.1"), QString::number(socksPort),
            QStringLiteral("relay.example.org"), QStringLiteral("25")};
}

// The marker of this test's tunnels: every socat started here names the test's SOCKS port.
QString marker(quint16 socksPort) {
    // For port 40123 this gives "socksport=40123", the tail of socat's second address, which the
    // process searches look for in the command line.
    return QStringLiteral("socksport=%1").arg(socksPort);
}

// "socat/socat" in a program folder, with the platform's suffix.
QString bundledName() {
    return QStringLiteral("socat/") + core::executableName(QStringLiteral("socat"));
}

// A tunnel the client did not start, to a SOCKS port of nobody: it must survive.
QProcess* startOutsideSocat() {
    // The SOCKS port comes from freePort() and not from m_socks, so marker() does not match this
    // process and the wait in cleanup() is not held up by it. The caller must append the result to
    // m_outside, which ends and deletes it.
    auto* outside = new QProcess;
    outside->start(QStandardPaths::findExecutable(QStringLiteral("socat")),
                   core::socatAddresses(freePort(), targetThrough(freePort())));
    return outside;
}

} // namespace

// Qt Test runs this before each test function and again for each data row. A fresh server starts
// with no requests, which is why tests can expect exactly one after their own connection.
void TestTunnel::init() {
    m_socks = std::make_unique<Socks4aServer>();
    QVERIFY(m_socks->listen());
}

// Also runs after a failed test. The windows go first because destroying them ends their tunnels,
// then the folder they worked in. The SOCKS server goes last, since its port is still needed to
// recognise tunnels that have not ended yet.
void TestTunnel::cleanup() {
    if (Form1)
        destroyWindows();
    m_answerer.reset();
    m_folder.reset();
    QTRY_VERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
    // These are ended after the search for leftovers, because they do not count as tunnels of the
    // test. Waiting for the end before the delete keeps QProcess from being destroyed while its
    // program runs.
    for (QProcess* process : std::as_const(m_outside)) {
        process->kill();
        process->waitForFinished();
        delete process;
    }
    m_outside.clear();
    m_socks.reset();
}

// Puts the window in Tor mode without starting a tunnel. The folder and its pelm.cfg come before
// createWindows(), so the form is built over known settings. The relay port is 2525 here and not
// the 25 of the file, so a test can tell which of the two a tunnel used.
void TestTunnel::startWindow() {
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write(QStringLiteral("pelm.cfg"), baseConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
    createWindows();
    // Setting the edit text would otherwise send the combo box's signals to the form and set off
    // its reaction to a relay change in the middle of the set-up. The blocker lasts until the end
    // of the function.
    const QSignalBlocker quiet(control<QComboBox>(Form1, "RelayCB1"));
    control<QComboBox>(Form1, "RelayCB1")->setEditText(QStringLiteral("relay.example.org:2525"));
    control<BannerPanel>(Form1, "RelayPanel1")->setText(QStringLiteral("relay.example.org:2525"));
    // Points the tunnel at the test's own server, so no real Tor client is needed. The Tor address
    // field is left as the form fills it.
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(m_socks->port()));
    TForm1::setCheckedQuietly(control<QCheckBox>(Form1, "UseTOR1"), true);
}

// What Tor mode takes for the relay shown: a new tunnel replaces the old ones, and
// "pelm.cfg" points at it.
static void takeTorRoute() {
    // An empty string means the route was taken. A refusal would come back as its message text,
    // which the failed comparison then prints.
    QCOMPARE(TForm1Steps::TakeShownRoute(*Form1), QString());
}

// Pins down the exact text given to socat. The Tor address is used twice: as the SOCKS server to
// ask and as the address to bind, so the tunnel listens where the Tor client does.
void TestTunnel::socatAddressesAndRecord() {
    const core::TunnelTarget target{"127.0.0.1", "9050", "relay.example.org", "25"};
    const QStringList addresses = core::socatAddresses(2345, target);
    // With fork, socat keeps listening and hands each connection to a child. With reuseaddr, a
    // port can be bound again soon after an earlier use.
    QCOMPARE(addresses, (QStringList{"TCP-LISTEN:2345,bind=127.0.0.1,reuseaddr,fork",
                                     "SOCKS4A:127.0.0.1:relay.example.org:25,socksport=9050"}));
    // The record line is the program and its arguments joined by blanks, with no quoting added.
    QCOMPARE(core::tunnelRecordLine("/opt/pelm/socat/socat", addresses),
             QStringLiteral("/opt/pelm/socat/socat TCP-LISTEN:2345,bind=127.0.0.1,reuseaddr,fork "
                            "SOCKS4A:127.0.0.1:relay.example.org:25,socksport=9050"));
    // An IPv6 address needs socat told the family to bind it.
    QCOMPARE(core::socatAddresses(2345, {"[::1]", "9050", "relay.example.org", "25"}).value(0),
             QStringLiteral("TCP-LISTEN:2345,bind=[::1],pf=ip6,reuseaddr,fork"));
}

// Each row fills one of the last two columns and leaves the other empty: a refused row has no
// second address, an accepted one has no problem text.
void TestTunnel::checkTunnelTarget_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("socksAddress");
    QTest::addColumn<QString>("torPort");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::addColumn<QString>("socks4a"); // the second address for port 2345 when accepted

    const QString badRelay = QStringLiteral("C*Relay '%1' is not a valid host:port!  No Tor "
                                            "tunnel started.");
    const QString badAddress = QStringLiteral("C*Tor address '%1' is not a valid host or "
                                              "address!  No Tor tunnel started.");
    const QString badPort = QStringLiteral("C*Tor port '%1' is not a valid port number!  No Tor "
                                           "tunnel started.");
    // Both helpers take the relay first and the address second, while core::checkTunnelTarget()
    // takes the address first. Keep this in mind when adding rows.
    auto accepted = [](const char* name, const QString& relay, const QString& address,
                       const QString& port, const QString& socks4a) {
        QTest::newRow(name) << relay << address << port << QString() << socks4a;
    };
    auto refused = [](const char* name, const QString& relay, const QString& address,
                      const QString& port, const QString& problem) {
        QTest::newRow(name) << relay << address << port << problem << QString();
    };
    accepted("host name", "relay.example.org:25", "127.0.0.1", "9050",
             "SOCKS4A:127.0.0.1:relay.example.org:25,socksport=9050");
    // Covers two ends of the port range in one row: 65535 for the relay and 1 for Tor. The address
    // shows that loopback is more than 127.0.0.1.
    accepted("onion host, highest port", "abcdefghij234567.onion:65535", "127.0.0.2", "1",
             "SOCKS4A:127.0.0.2:abcdefghij234567.onion:65535,socksport=1");
    // The blanks are dropped on both sides of the colon too: " relay.example.org : 25 " becomes
    // host "relay.example.org" and port "25". Blanks inside either part are refused further down.
    accepted("blanks around host and port dropped", " relay.example.org : 25 ", "127.0.0.1 ",
             " 9050", "SOCKS4A:127.0.0.1:relay.example.org:25,socksport=9050");
    // The brackets stay in the result, because socat also needs them to tell the colons of the
    // address from the one before the port.
    accepted("IPv6 relay and server in brackets", "[2001:db8::1]:25", "[::1]", "9150",
             "SOCKS4A:[::1]:[2001:db8::1]:25,socksport=9150");
    accepted("hyphen and digits", "mx-1.example-2.net:587", "127.255.0.1", "9050",
             "SOCKS4A:127.255.0.1:mx-1.example-2.net:587,socksport=9050");

    // A comma starts an option in a socat address, so a relay text that carries one could change
    // what socat does. The whole text is refused and nothing is cut off to make it fit.
    refused("relay adds an option", "relay.example.org:25,exec:/bin/sh", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:25,exec:/bin/sh"));
    // In socat "!!" joins two addresses into one, one for reading and one for writing, so this
    // text would bring in a second address.
    refused("relay adds a second address", "relay.example.org:25!!exec:id", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:25!!exec:id"));
    refused("option in the host", "relay,fork:25", "127.0.0.1", "9050",
            badRelay.arg("relay,fork:25"));
    refused("blank inside the host", "relay example.org:25", "127.0.0.1", "9050",
            badRelay.arg("relay example.org:25"));
    refused("blank inside the port", "relay.example.org:2 5", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:2 5"));
    refused("empty host", ":25", "127.0.0.1", "9050", badRelay.arg(":25"));
    refused("empty port", "relay.example.org:", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:"));
    refused("no colon", "relay.example.org", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org"));
    refused("two colons", "relay.example.org:25:26", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:25:26"));
    // Ports 0 and 65536 lie just outside the accepted range of 1 to 65535.
    refused("port 0", "relay.example.org:0", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:0"));
    refused("port 65536", "relay.example.org:65536", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:65536"));
    // "+25" and "0x19" both come to 25 for a lenient number parser. Plain digits are required, so
    // the text checked is also the text socat reads.
    refused("signed port", "relay.example.org:+25", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:+25"));
    refused("hexadecimal port", "relay.example.org:0x19", "127.0.0.1", "9050",
            badRelay.arg("relay.example.org:0x19"));
    refused("underscore", "relay_1.example.org:25", "127.0.0.1", "9050",
            badRelay.arg("relay_1.example.org:25"));
    refused("letters beyond ASCII", QStringLiteral("r\u00E9lay.example.org:25"), "127.0.0.1",
            "9050", badRelay.arg(QStringLiteral("r\u00E9lay.example.org:25")));
    refused("unclosed IPv6 bracket", "[2001:db8::1:25", "127.0.0.1", "9050",
            badRelay.arg("[2001:db8::1:25"));
    // Without brackets the last ":25" could be a port or the last group of the address, so the
    // text is refused and not guessed at.
    refused("IPv6 without brackets", "2001:db8::1:25", "127.0.0.1", "9050",
            badRelay.arg("2001:db8::1:25"));
    // The text is 65 characters long: 60 letters and ":25,x". The message shows the first 40
    // characters and three dots, so a long entry cannot flood it.
    refused("long relay shown shortened", QString(60, u'x') + ":25,x", "127.0.0.1", "9050",
            badRelay.arg(QString(40, u'x') + "..."));
    // The line break appears as "?" in the message, which keeps the message on one line.
    refused("line break shown visibly", "relay\n.example.org:25", "127.0.0.1", "9050",
            badRelay.arg("relay?.example.org:25"));

    refused("address adds an option", "relay.example.org:25", "127.0.0.1,fork", "9050",
            badAddress.arg("127.0.0.1,fork"));
    refused("address adds a second address", "relay.example.org:25", "127.0.0.1!!exec:id", "9050",
            badAddress.arg("127.0.0.1!!exec:id"));
    refused("address with a port", "relay.example.org:25", "127.0.0.1:9050", "9050",
            badAddress.arg("127.0.0.1:9050"));
    refused("empty address", "relay.example.org:25", "", "9050", badAddress.arg(""));
    // The tunnel listens where the Tor address says: only ever on this computer, and a name
    // is never looked up.
    const QString notLoopback = QStringLiteral("C*Tor address '%1' is not a loopback address: "
                                               "the tunnel listens on this computer only "
                                               "(127.0.0.1)!  No Tor tunnel started.");
    for (const char* address : {"0.0.0.0", "10.0.0.1", "192.168.1.5", "128.0.0.1", "[::]",
                                "[2001:db8::1]", "[::ffff:10.0.0.1]", "localhost", "tor.lan"})
        refused(qPrintable(QStringLiteral("not loopback %1").arg(address)), "relay.example.org:25",
                address, "9050", notLoopback.arg(address));

    refused("Tor port adds an option", "relay.example.org:25", "127.0.0.1", "9050,exec:id",
            badPort.arg("9050,exec:id"));
    refused("Tor port 0", "relay.example.org:25", "127.0.0.1", "0", badPort.arg("0"));
    refused("Tor port 65536", "relay.example.org:25", "127.0.0.1", "65536", badPort.arg("65536"));
    refused("empty Tor port", "relay.example.org:25", "127.0.0.1", "", badPort.arg(""));
}

// An accepted target is judged by the socat address built from it, which also shows that blanks
// were dropped from the stored parts. After a refusal the target is not looked at.
void TestTunnel::checkTunnelTarget() {
    QFETCH(QString, relay);
    QFETCH(QString, socksAddress);
    QFETCH(QString, torPort);
    QFETCH(QString, problem);
    QFETCH(QString, socks4a);
    core::TunnelTarget target;
    QCOMPARE(core::checkTunnelTarget(socksAddress, relay, torPort, target), problem);
    if (problem.isEmpty())
        QCOMPARE(core::socatAddresses(2345, target).value(1), socks4a);
}

void TestTunnel::portFrom1001To4999() {
    // The fixed seed gives the same draws in every run, so the test cannot fail by chance.
    QRandomGenerator generator(12345);
    // Both start values lie outside the range of ports, so the first draw replaces them.
    int lowest = 100000;
    int highest = 0;
    // The range holds 3999 ports, so 100000 draws give about 25 for each. That is enough to meet
    // both ends, 1001 and 4999, and not just to stay between them.
    for (int i = 0; i < 100000; ++i) {
        const int port = core::pickTunnelPort(generator);
        lowest = qMin(lowest, port);
        highest = qMax(highest, port);
    }
    QCOMPARE(lowest, 1001);
    QCOMPARE(highest, 4999);
}

// Walks through the order of the search: the system's socat when none is bundled, the bundled one
// when both exist, the bundled one with nothing on the PATH, and an empty string when neither is
// there.
void TestTunnel::findSocat() {
    ProgramFolder folder;
    const QString system = QStandardPaths::findExecutable(QStringLiteral("socat"));
    QVERIFY2(!system.isEmpty(), "socat must be installed (scripts/bootstrap)");
    QCOMPARE(core::findSocat(), system);

    folder.makeFolder(QStringLiteral("socat"));
    // A copy of the real program is used because QFile::copy() also copies the permissions, so the
    // file stays executable.
    QVERIFY(QFile::copy(system, core::bundledSocatPath()));
    QCOMPARE(core::bundledSocatPath(), folder.file(bundledName()));
    QCOMPARE(core::findSocat(), core::bundledSocatPath());

    QTemporaryDir emptyPath;
    // Declared after emptyPath, so it is destroyed before the folder it points to is removed.
    const PathOverride path(emptyPath.path());
    QCOMPARE(core::findSocat(), core::bundledSocatPath());
    QVERIFY(QFile::remove(core::bundledSocatPath()));
    QCOMPARE(core::findSocat(), QString());
}

// Blanks, quotes and shell syntax in the arguments arrive as they are and run nothing.
void TestTunnel::argumentsReachTheProgramUnread() {
#ifdef Q_OS_WIN
    // Windows hands a program one command line that it splits itself: blanks, quotes,
    // backslashes before quotes and the command interpreter's signs must come back as they
    // were. The stand-in remailer writes its arguments, one a line, into its working folder.
    QTemporaryDir dir;
    // The working folder belongs to the whole test process, so it is put back at the end for the
    // tests that follow.
    const QString before = QDir::currentPath();
    // Taken whole before the folder changes: a path from "/" is on the current drive.
    const QString recorder = QFileInfo(QStringLiteral(PELM_FAKE_REMAILER)).absoluteFilePath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QStringList tricky{"a b", "\"quoted\"", "back\\slash\\", "ends\\\\", "%PATH%", "&|<>^",
                             "' '", "-c",         "tab\tin"};
    core::TunnelSet tunnels;
    tunnels.start(recorder, tricky);
    const QString output = dir.filePath(QStringLiteral("fake-record/args.txt"));
    // The file exists before it is complete. Waiting for the full expected size keeps the read
    // below from seeing half of it.
    QTRY_COMPARE(QFile(output).size(), qint64(tricky.join(u'\n').toUtf8().size()));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), tricky.join(u'\n'));
    tunnels.stopAll();
    QVERIFY(QDir::setCurrent(before));
#else
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("args.txt"));
    // Read by a shell, the first two would create a file named "pwned" and "*" would turn into
    // file names. The last "-c" shows that an argument which looks like an option is passed on
    // too.
    const QStringList tricky{"a b", "$(touch pwned)", "`touch pwned`;x", "*", "'\"", "-c"};
    core::TunnelSet tunnels;
    // After -c and the script, sh takes the next argument as $0 and the rest as "$@". So the
    // output path arrives as $0, and printf writes the tricky arguments to it one a line.
    tunnels.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", "printf '%s\\n' \"$@\" > \"$0\"", output} + tricky);
    // One byte more than the joined text, because printf also ends the last argument with a line
    // break.
    QTRY_COMPARE(QFile(output).size(), qint64(tricky.join(u'\n').size() + 1));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), tricky.join(u'\n') + u'\n');
    // Looked for in the temporary folder and in the working folder, where a touch without a path
    // would have put it.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
#endif
}

// The outside socat runs the same program with the same kind of arguments, so it would fall victim
// to any stop that goes by program name.
void TestTunnel::stopAllEndsTunnelsAndTheirChildren() {
    QProcess* outside = startOutsideSocat();
    m_outside.append(outside);
    QVERIFY(outside->waitForStarted());

    const quint16 port = freePort();
    core::TunnelSet tunnels;
    tunnels.start(core::findSocat(), core::socatAddresses(port, targetThrough(m_socks->port())));
    QCOMPARE(tunnels.groupIds().size(), 1);
    const qint64 group = tunnels.groupIds().constFirst();
#ifdef Q_OS_UNIX
    // The tunnel needs a process group of its own: a signal sent to the group would otherwise
    // reach this test as well.
    QVERIFY(group != qint64(::getpgrp()));
#endif

    // A connection makes socat fork a child for it.
    QTcpSocket socket;
    QVERIFY(connectWhenListening(socket, port));
    // The request at the server shows that the child exists and has begun its work. The socket
    // stays open until the end of the test, which keeps the child there to be ended.
    QTRY_COMPARE(m_socks->requests().size(), 1);
    // Two processes: the listener and the child serving the open connection.
    QTRY_COMPARE(livingSocatsInGroup(group).size(), qsizetype(2));

    tunnels.stopAll();
    // The set forgets its tunnels at once, so this is checked without waiting. The processes
    // themselves may take a moment longer.
    QVERIFY(tunnels.groupIds().isEmpty());
    QTRY_VERIFY(livingSocatsInGroup(group).isEmpty());
    QCOMPARE(outside->state(), QProcess::Running);
    QVERIFY(isAlive(outside->processId()));
}

// A separate program has to start the tunnel here, because the test cannot kill itself and then
// look at the result. That program prints the tunnel's group on its first line.
void TestTunnel::tunnelEndsWhenTheClientIsKilled() {
    QProcess* outside = startOutsideSocat();
    m_outside.append(outside);
    QVERIFY(outside->waitForStarted());

    const quint16 port = freePort();
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(PELM_TUNNEL_CLIENT),
                 {QString::number(port), QString::number(m_socks->port())});
    QVERIFY(client.waitForStarted());
    QTRY_VERIFY(client.canReadLine());
    const QByteArray line = client.readLine().trimmed();
    QVERIFY2(line.startsWith("group "), line.constData());
    // Skips the six characters of "group ", so "group 4711" gives 4711. Text that is no number
    // gives 0, which the next check refuses.
    const qint64 group = line.mid(6).toLongLong();
    QVERIFY(group > 0);

    QTcpSocket socket;
    QVERIFY(connectWhenListening(socket, port));
    QTRY_COMPARE(m_socks->requests().size(), 1);
    QTRY_COMPARE(livingSocatsInGroup(group).size(), qsizetype(2));

    client.kill(); // SIGKILL (TerminateProcess): no clean-up
    QVERIFY(client.waitForFinished());
    QTRY_VERIFY(livingSocatsInGroup(group).isEmpty());
    QCOMPARE(outside->state(), QProcess::Running);
}

// A tunnel program that ignores the polite stop, and the child it started for a connection,
// are ended all the same: by the group's KILL here, with the job on Windows. The stand-in
// socat is the one that can be told to ignore it.
void TestTunnel::tunnelIgnoringTheStopIsEnded() {
    const quint16 port = freePort();
    core::TunnelSet tunnels;
    // The started program inherits the environment as it is at start(). The variable is removed
    // straight afterwards, so programs started later do not get it.
    qputenv("PELM_FAKE_SOCAT_IGNORE_STOP", "1");
    tunnels.start(QStringLiteral(PELM_FAKE_SOCAT),
                  core::socatAddresses(port, targetThrough(m_socks->port())));
    qunsetenv("PELM_FAKE_SOCAT_IGNORE_STOP");
    const qint64 group = tunnels.groupIds().value(0);
    QTcpSocket socket;
    QVERIFY(connectWhenListening(socket, port));
    QTRY_COMPARE(m_socks->requests().size(), 1);
    QTRY_COMPARE(livingSocatsInGroup(group).size(), qsizetype(2));
    // Noted while both processes live, so that each can be followed by its own number after the
    // group has been emptied.
    const QList<qint64> socats = livingSocatsInGroup(group);

    tunnels.stopAll();
    QTRY_VERIFY(livingSocatsInGroup(group).isEmpty());
    for (qint64 pid : socats)
        QTRY_VERIFY(!isAlive(pid));
    // The client's side closes as well, so the child did not leave the connection open behind it.
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

// The tunnel the window starts asks the SOCKS4A server for exactly the chosen relay and
// carries the bytes both ways.
void TestTunnel::startTorTunnelCarriesThroughSocks4a() {
    startWindow();
    // Set before the route is taken, so it is in place by the time a connection can arrive.
    m_socks->setGreeting("220 relay.example.org ready\r\n");
    takeTorRoute();
    const int port = control<QLineEdit>(Form1, "SocatPort1")->text().toInt();
    QVERIFY(port >= 1001 && port <= 4999);
    QTcpSocket socket;
    QVERIFY(connectWhenListening(socket, quint16(port)));

    QTRY_COMPARE(m_socks->requests().size(), 1);
    const Socks4aServer::Request request = m_socks->requests().constFirst();
    // Version 4 and command 1 are a SOCKS4 CONNECT. The host arrives as a name, which is the 4A
    // extension: the server resolves it, and this computer does not look it up.
    QCOMPARE(request.version, quint8(4));
    QCOMPARE(request.command, quint8(1));
    QCOMPARE(request.port, quint16(2525));
    QCOMPARE(request.host, QByteArray("relay.example.org"));

    socket.write("EHLO client\r\n");
    QTRY_COMPARE(m_socks->received(), QByteArray("EHLO client\r\n"));
    QTRY_VERIFY(socket.canReadLine());
    QCOMPARE(socket.readLine(), QByteArray("220 relay.example.org ready\r\n"));

    const QString portText = QString::number(port);
    // Compares the whole file, so the order of the lines and the untouched entries count too. The
    // remailer is pointed at the local end of the tunnel, and the real relay appears in the record
    // alone.
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")),
             "Outfile=false\r\nPooldir=pool\r\nSendMail=false\r\nSMTPRelay=127.0.0.1\r\n"
             "SMTPPort=" +
                 portText.toUtf8() + "\r\n");
    const QString line =
        QDir::toNativeSeparators(QStandardPaths::findExecutable(QStringLiteral("socat"))) +
        QStringLiteral(" TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork "
                       "SOCKS4A:127.0.0.1:relay.example.org:2525,socksport=%2")
            .arg(portText)
            .arg(m_socks->port());
    QCOMPARE(m_folder->read(QStringLiteral("socat.txt")), (line + QStringLiteral("\r\n")).toUtf8());
    QCOMPARE(m_answerer->seen, QStringList());
}

// Only the last tunnel is used: a new one ends the ones before it, as the close does.
void TestTunnel::aNewTunnelReplacesTheOld() {
    startWindow();
    takeTorRoute();
    const QString first = control<QLineEdit>(Form1, "SocatPort1")->text();
    QTRY_COMPARE(livingSocatsWith(QStringLiteral("TCP-LISTEN:%1,").arg(first)).size(),
                 qsizetype(1));
    takeTorRoute();
    const QString second = control<QLineEdit>(Form1, "SocatPort1")->text();
    // The second draw may give the same port again. The search would then find the new tunnel
    // under the old number, so equal ports are accepted here.
    QTRY_VERIFY(livingSocatsWith(QStringLiteral("TCP-LISTEN:%1,").arg(first)).isEmpty() ||
                first == second);
    QTRY_COMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(1));
    // Compares process numbers: the one tunnel still alive is the one that listens on the port now
    // shown.
    QCOMPARE(livingSocatsWith(QStringLiteral("TCP-LISTEN:%1,").arg(second)),
             livingSocatsWith(marker(m_socks->port())));
    QVERIFY(m_folder->read(QStringLiteral("pelm.cfg"))
                .contains("SMTPPort=" + second.toUtf8() + "\r\n"));
    // Ends the tunnels while the window stays open. The next route must still work, and that
    // tunnel then has to end with the window itself.
    endTunnelsUnderWindow(Form1);
    QTRY_VERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
    // Ending the window ends what a later start adds.
    takeTorRoute();
    QTRY_COMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(1));
    destroyWindows();
    QTRY_VERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
}

// An empty torPort leaves the field as startWindow() set it; it does not stand for an empty entry.
// The settings of the last row are valid, and its refusal comes from the missing program.
void TestTunnel::refusedSettingsChangeNothing_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("socksAddress");
    QTest::addColumn<QString>("torPort");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("blank relay")
        << "  "
        << "127.0.0.1"
        << ""
        << "C*Relay '  ' is not a valid host:port!  No Tor tunnel started.";
    QTest::newRow("relay with an option")
        << "relay.example.org:25,exec:id"
        << "127.0.0.1"
        << ""
        << "C*Relay 'relay.example.org:25,exec:id' is not a valid host:port!  No Tor tunnel "
           "started.";
    QTest::newRow("address with a second address")
        << "relay.example.org:25"
        << "127.0.0.1!!exec:id"
        << ""
        << "C*Tor address '127.0.0.1!!exec:id' is not a valid host or address!  No Tor tunnel "
           "started.";
    QTest::newRow("Tor port 0") << "relay.example.org:25"
                                << "127.0.0.1"
                                << "0"
                                << "C*Tor port '0' is not a valid port number!  No Tor tunnel "
                                   "started.";
    QTest::newRow("no socat") << "relay.example.org:25"
                              << "127.0.0.1"
                              << ""
                              << "C*Tor mode needs the program socat, and none was found.  "
                                 "Install socat first.";
}

// Settings socat cannot take, or no socat: the route is refused with its reason and nothing
// changes: the file, the record and the tunnel running before stay as they were.
void TestTunnel::refusedSettingsChangeNothing() {
    QFETCH(QString, relay);
    QFETCH(QString, socksAddress);
    QFETCH(QString, torPort);
    QFETCH(QString, refusal);
    startWindow();
    // A working tunnel has to be running first, or there would be nothing that a refusal could
    // disturb.
    takeTorRoute();
    const QString port = control<QLineEdit>(Form1, "SocatPort1")->text();
    QTRY_COMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(1));
    const QByteArray config = m_folder->read(QStringLiteral("pelm.cfg"));
    const QByteArray record = m_folder->read(QStringLiteral("socat.txt"));
    {
        // The blocker is confined to this block, so the combo box sends its signals again when the
        // route is taken.
        const QSignalBlocker quiet(control<QComboBox>(Form1, "RelayCB1"));
        control<QComboBox>(Form1, "RelayCB1")->setEditText(relay);
        control<BannerPanel>(Form1, "RelayPanel1")->setText(relay);
    }
    control<QLineEdit>(Form1, "SocatIP1")->setText(socksAddress);
    if (!torPort.isEmpty())
        control<QLineEdit>(Form1, "TorPort1")->setText(torPort);
    QTemporaryDir emptyPath;
    // Optional, so that the PATH is replaced in one row alone. That row is recognised by "socat"
    // in its message, a word the other refusals must therefore not contain.
    std::optional<PathOverride> path;
    if (refusal.contains(QStringLiteral("socat")))
        path.emplace(emptyPath.path());
    QCOMPARE(TForm1Steps::TakeShownRoute(*Form1), refusal);
    QCOMPARE(control<QLineEdit>(Form1, "SocatPort1")->text(), port);
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), config);
    QCOMPARE(m_folder->read(QStringLiteral("socat.txt")), record);
    // The tunnel found by its SOCKS port is still the one on the old port, so it was neither
    // replaced nor joined by another.
    QCOMPARE(livingSocatsWith(marker(m_socks->port())),
             livingSocatsWith(QStringLiteral("TCP-LISTEN:%1,").arg(port)));
    QCOMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(1));
}

// The tunnel program itself names the path it looked for.
void TestTunnel::missingSocatNamesThePath() {
    startWindow();
    QTemporaryDir emptyPath;
    const PathOverride path(emptyPath.path());
    try {
        // Called directly, because TakeShownRoute() already refuses a missing socat with a message
        // of its own that names no path.
        TForm1Steps::StartTorTunnel(*Form1, targetThrough(m_socks->port()));
        QFAIL("no failure");
    } catch (const core::Failure& failure) {
        QVERIFY2(failure.message().contains(QDir::toNativeSeparators(core::bundledSocatPath())),
                 qPrintable(failure.message()));
    }
    // The failure must come before anything is written: the settings are unchanged and no record
    // exists.
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), baseConfig);
    QVERIFY(!m_folder->exists(QStringLiteral("socat.txt")));
}

void TestTunnel::bundledSocatPreferred() {
    startWindow();
    m_folder->makeFolder(QStringLiteral("socat"));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("socat")),
                        m_folder->file(bundledName())));
    takeTorRoute();
    const QString bundled = m_folder->file(bundledName());
    // The blank after the path makes sure the whole program name is compared and not just the
    // beginning of a longer one.
    QVERIFY(m_folder->read(QStringLiteral("socat.txt"))
                .startsWith((QDir::toNativeSeparators(bundled) + u' ').toUtf8()));
    QTRY_COMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(1));
    const qint64 pid = livingSocatsWith(marker(m_socks->port())).constFirst();
    // The record shows what was meant to run; this asks the living process which program it really
    // is.
    QCOMPARE(programOf(pid), bundled);
}

// Nobody else on the network reaches the tunnel: it listens on the Tor client's address only,
// and the record shows where.
void TestTunnel::listensOnTheTorAddressOnly() {
    startWindow();
    takeTorRoute();
    const quint16 port = quint16(control<QLineEdit>(Form1, "SocatPort1")->text().toInt());
    QTcpSocket socket;
    // Waits until the tunnel listens. Before that, the other addresses would refuse the connection
    // too, and the checks below would prove nothing.
    QVERIFY(connectWhenListening(socket, port));
    QVERIFY(m_folder->read(QStringLiteral("socat.txt"))
                .contains(" TCP-LISTEN:" + QByteArray::number(port) + ",bind=127.0.0.1,"));
    // Every other address of this machine: another loopback address and the interfaces.
    QList<QHostAddress> others{QHostAddress(QStringLiteral("127.0.0.2"))};
    // IPv6 addresses are left out, as the tunnel is bound to an IPv4 address.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            others.append(address);
    }
    for (const QHostAddress& address : std::as_const(others)) {
        QTcpSocket other;
        other.connectToHost(address, port);
        QVERIFY2(!other.waitForConnected(2000), qPrintable(address.toString()));
        // A refusal shows that nothing listens there. A timeout could also come from a packet
        // filter and would not prove it.
        QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);
    }
    // Where the remailer is sent in Tor mode: now a tunnel of ours serves it.
    core::setConfigLines(m_folder->file(QStringLiteral("pelm.cfg")),
                         {{QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=127.0.0.1")}});
    QVERIFY(tunnelServesShownRoute(Form1));
}

// A port something else listens on is never taken: the tunnel moves on to a free one.
void TestTunnel::busyPortSkipped() {
    // The same generator picks the same ports: occupy the first two it will offer, one on
    // the tunnel's address and one on every address.
    QRandomGenerator copy = core::tunnelPortGenerator();
    const int first = core::pickTunnelPort(copy);
    const int second = core::pickTunnelPort(copy);
    QTcpServer local;
    QTcpServer everywhere;
    // Either listen() may fail because another program already holds the port, which is then just
    // as busy. At least one must succeed, so that the test occupies a port itself.
    local.listen(QHostAddress::LocalHost, quint16(first));
    // Both draws may give the same number, and then the first server already holds it.
    if (second != first)
        everywhere.listen(QHostAddress::AnyIPv4, quint16(second));
    QVERIFY(local.isListening() || everywhere.isListening());

    startWindow();
    takeTorRoute();
    const int port = control<QLineEdit>(Form1, "SocatPort1")->text().toInt();
    QVERIFY(port != first && port != second);
    QVERIFY(m_folder->read(QStringLiteral("pelm.cfg"))
                .contains("SMTPPort=" + QByteArray::number(port)));
    QTRY_COMPARE(livingSocatsWith(QStringLiteral("TCP-LISTEN:%1,").arg(port)).size(), qsizetype(1));
    // Where the remailer is sent in Tor mode: now a tunnel of ours serves it.
    core::setConfigLines(m_folder->file(QStringLiteral("pelm.cfg")),
                         {{QStringLiteral("SMTPRelay"), QStringLiteral("SMTPRelay=127.0.0.1")}});
    QVERIFY(tunnelServesShownRoute(Form1));
    // Neither server was connected to, so nothing meant for the tunnel went to another program's
    // port.
    QVERIFY(!local.hasPendingConnections() && !everywhere.hasPendingConnections());
}

void TestTunnel::everyPortBusyFails() {
    QRandomGenerator generator(7);
    // Copies the generator's state, so both give the same ports from here on. The copy shows which
    // ports pickFreeTunnelPort() will try.
    QRandomGenerator copy = generator;
    std::vector<std::unique_ptr<QTcpServer>> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(std::make_unique<QTcpServer>());
        taken.back()->listen(QHostAddress::LocalHost, quint16(core::pickTunnelPort(copy)));
        // Also skips when two of the three draws are equal, since the second server cannot listen
        // then.
        if (!taken.back()->isListening())
            QSKIP("a port this test needs is taken by another program");
    }
    try {
        core::pickFreeTunnelPort(generator, QStringLiteral("127.0.0.1"), 3);
        QFAIL("no failure");
    } catch (const core::Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("No free local port for the Tor tunnel on "
                                                   "127.0.0.1: 3 ports from 1001 to 4999 tried, "
                                                   "all in use."));
    }
    // With one more try the fourth port is taken.
    QRandomGenerator again(7);
    const int port = core::pickFreeTunnelPort(again, QStringLiteral("127.0.0.1"), 4);
    QCOMPARE(port, core::pickTunnelPort(copy));
}

// A tunnel whose socat cannot listen ends by itself, so it is never taken for a running one.
void TestTunnel::tunnelThatCannotListenEnds() {
    QTcpServer busy;
    QVERIFY(busy.listen(QHostAddress::LocalHost));
    core::TunnelSet tunnels;
    // The host and port are given besides socat's arguments, so that the set can later match a
    // question about them to this tunnel.
    tunnels.start(core::findSocat(),
                  core::socatAddresses(busy.serverPort(), targetThrough(m_socks->port())),
                  QStringLiteral("127.0.0.1"), busy.serverPort());
    // Nothing calls stopAll() here: the group has to disappear because socat itself gave up on the
    // busy port.
    QTRY_VERIFY(tunnels.groupIds().isEmpty());
    QVERIFY(!tunnels.servedTarget(QStringLiteral("127.0.0.1"), busy.serverPort()).has_value());

    // One that listens serves its own host and port only.
    const quint16 port = freePort();
    tunnels.start(core::findSocat(), core::socatAddresses(port, targetThrough(m_socks->port())),
                  QStringLiteral("127.0.0.1"), port);
    QVERIFY(tunnels.servedTarget(QStringLiteral("127.0.0.1"), port).has_value());
    QVERIFY(!tunnels.servedTarget(QStringLiteral("127.0.0.1"), port + 1, 0).has_value());
    QVERIFY(!tunnels.servedTarget(QStringLiteral("localhost"), port, 0).has_value());
    tunnels.stopAll();
    QVERIFY(!tunnels.servedTarget(QStringLiteral("127.0.0.1"), port, 0).has_value());
}

// Whose socket listens on a port: a tunnel whose socat died no longer owns its port, even when
// another program listens there at once and the tunnel's own process has not been reaped yet.
void TestTunnel::portTakenOverIsNotOurs() {
    // This test's own group: here its process group, on Windows the process and its children.
#ifdef Q_OS_WIN
    const qint64 ownGroup = qint64(::GetCurrentProcessId());
#else
    const qint64 ownGroup = qint64(::getpgrp());
#endif
    QTcpServer own;
    QVERIFY(own.listen(QHostAddress::LocalHost));
    // There are three answers: yes, no, and none at all when the system cannot tell. The last must
    // not be mistaken for a no, so the test skips.
    if (!core::portListenedByGroup(own.serverPort(), ownGroup).has_value())
        QSKIP("this system does not tell who listens on a port (wine names no owner)");
    QCOMPARE(core::portListenedByGroup(own.serverPort(), ownGroup), std::optional<bool>(true));
    // The same port asked about with another group number gives a definite no.
    QCOMPARE(core::portListenedByGroup(own.serverPort(), ownGroup + 1), std::optional<bool>(false));
    const quint16 unused = freePort();
    QCOMPARE(core::portListenedByGroup(unused, ownGroup), std::optional<bool>(false));

    core::TunnelSet tunnels;
    const quint16 port = freePort();
    tunnels.start(core::findSocat(), core::socatAddresses(port, targetThrough(m_socks->port())),
                  QStringLiteral("127.0.0.1"), port);
    QVERIFY(tunnels.servedTarget(QStringLiteral("127.0.0.1"), port).has_value());
    QVERIFY(tunnels.ownsListener(QStringLiteral("127.0.0.1"), port));
    QVERIFY(!tunnels.ownsListener(QStringLiteral("127.0.0.1"), port + 1));
    QVERIFY(!tunnels.ownsListener(QStringLiteral("127.0.0.2"), port));

    // socat dies; another program binds the port before anyone looks.
    const QList<qint64> socats = livingSocatsInGroup(tunnels.groupIds().value(0));
    // No connection has been made, so the listener is the only process and killing it frees the
    // port.
    QCOMPARE(socats.size(), qsizetype(1));
    QVERIFY(killProcess(socats.constFirst()));
    QTcpServer other;
    const QDeadlineTimer deadline(5000);
    // Binding fails while the dead socat's socket still holds the port, so it is tried again for
    // up to five seconds.
    while (!other.listen(QHostAddress::LocalHost, port) && !deadline.hasExpired())
        QTest::qWait(10);
    QVERIFY(other.isListening());
    // The host and port still match the tunnel that was started, so the answer has to come from
    // who holds the socket now.
    QVERIFY(!tunnels.ownsListener(QStringLiteral("127.0.0.1"), port));
    tunnels.stopAll();
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTunnel)
#include "tst_tunnel.moc"
