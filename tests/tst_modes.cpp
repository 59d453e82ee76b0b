/*
 * Drives the main window as a user would, by clicking its switches and menu items, and checks what
 * that leaves in "pelm.cfg", on the labels and among the running socat processes. Before each test
 * function or data row, init() sets up a fresh program folder, a SOCKS server, an answerer for
 * message boxes and the windows; cleanup() takes them down again. Tests put the window in a
 * starting state with setRelay() and clicks, then read the file back through keys() and the labels
 * through look(). The SOCKS server's port ties the parts together: it goes into the window's Tor
 * port, and marker() turns it into the text by which this test's tunnels are found.
 */
#include "app/tform1.h"
#include "app/windows.h"
#include "widgets/bannerpanel.h"
#include "widgets/styledbutton.h"

#include "support/controls.h"
#include "support/formsteps.h"
#include "support/processes.h"
#include "support/socks4aserver.h"
#include "support/testsupport.h"
#include "support/tunnelcheck.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

// The send mode switches: the keys each leaves in "pelm.cfg", how they exclude each other,
// the outfile switch's menu item with its warning, dummy traffic and saving sent posts.
class TestModes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // function with a _data() table, so no row sees the file or windows of the one before.
    void init();
    void cleanup();

    void switchesLeaveKeys_data();
    void switchesLeaveKeys();
    void torOnRefused_data();
    void torOnRefused();
    void torOnWithoutTorListeningSaysSo();
    void hidingOutfileSwitchWhileOff();
    void hidingOutfileSwitchWhileOnWarnsAndTurnsItOff();
    void dummyTrafficOnlyToggles();
    void saveMsgsFlips_data();
    void saveMsgsFlips();
    void failedWriteLeavesEverythingAsItWas_data();
    void failedWriteLeavesEverythingAsItWas();

private:
    // The three are made anew in init() and released in cleanup(). m_socks has to outlast the
    // windows, because its port is needed to look for tunnels after they are gone.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::unique_ptr<Socks4aServer> m_socks;
};

namespace {

// The comment line holds "SendMail=false" and the real key has spaces around its equals sign, so
// code that searched for the bare text "SendMail=" would hit the wrong line. The relay here
// differs from the one the tests choose, which shows whether the file's own relay was kept or
// replaced.
const QByteArray baseConfig = "# remailer settings: SendMail=false keeps mail in the pool\r\n"
                              "Outfile=false\r\nPooldir=pool\r\nSendMail = true\r\n"
                              "SMTPRelay=mail.example.org\r\nSMTPPort=25\r\n";

// The values of the five keys as the file holds them now.
QStringList keys(const QByteArray& config) {
    // The values come back in the order of names, whatever their order in the file. A key that is
    // not found leaves a null string in its place, so the list is always five long and a missing
    // key fails the comparison.
    QStringList values(5);
    const QStringList names{"Outfile", "Pooldir", "SendMail", "SMTPRelay", "SMTPPort"};
    for (const QByteArray& line : config.split('\n')) {
        const QString text = QString::fromUtf8(line).remove(u'\r');
        const qsizetype equals = text.indexOf(u'=');
        const qsizetype index = names.indexOf(text.left(equals).trimmed());
        // The name must match as a whole: the comment line yields "# remailer settings: SendMail",
        // which is not in the list. A line without an equals sign gives -1 and is passed over, and
        // isNull() lets the first of two equal keys win.
        if (equals > 0 && index >= 0 && values[index].isNull())
            values[index] = text.mid(equals + 1).trimmed();
    }
    return values;
}

// Reads a label's state from its colour and font together. A label changed only in part, for
// example in the "on" colour but still italic, gives "other" and so matches neither expected
// state.
QString look(const QLabel* label) {
    const QColor colour = label->palette().color(QPalette::WindowText);
    const QFont font = label->font();
    if (colour == QColor(0x00, 0x00, 0x80) && font.bold() && !font.italic())
        return QStringLiteral("on");
    if (colour == QColor(0x50, 0x50, 0x50) && font.bold() && font.italic())
        return QStringLiteral("off");
    return QStringLiteral("other");
}

// For port 9150 this gives "socksport=9150". Since the port belongs to this test's own server, a
// count by this text leaves out socat processes that use another port.
QString marker(quint16 socksPort) {
    return QStringLiteral("socksport=%1").arg(socksPort);
}

// The relay shown, as a choice leaves it (without running its handler); empty: none chosen.
void setRelay(const QString& relay) {
    // Only an empty string means no choice. A single blank passes on to the widgets, which the row
    // "blank relay chosen" needs.
    if (relay.isEmpty())
        return;
    // setEditText() emits change signals, so they are held back until the function ends; otherwise
    // the combo box's handler could run in the middle of the setup.
    const QSignalBlocker quiet(control<QComboBox>(Form1, "RelayCB1"));
    control<QComboBox>(Form1, "RelayCB1")->setEditText(relay);
    control<BannerPanel>(Form1, "RelayPanel1")->setText(relay);
    control<BannerPanel>(Form1, "SelectRelay1")->hide();
}

} // namespace

// The file is written before the windows are created, so that they start with the known settings
// in place. The Tor port can only be filled in afterwards, once the field exists.
void TestModes::init() {
    // Shortens the time a warning stays up, so that a test which waits for it takes milliseconds.
    // The value is static and outlives the window, which is why cleanup() puts 3000 back.
    TForm1::warningDurationMs = 50;
    m_socks = std::make_unique<Socks4aServer>();
    QVERIFY(m_socks->listen());
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->write(QStringLiteral("pelm.cfg"), baseConfig);
    m_answerer = std::make_unique<ModalAnswerer>();
    createWindows();
    // Tunnels lead to the test's own SOCKS server, so they reach nothing outside.
    control<QLineEdit>(Form1, "TorPort1")->setText(QString::number(m_socks->port()));
}

void TestModes::cleanup() {
    destroyWindows();
    // A process may take a moment to end, so this polls rather than looking once. A tunnel that
    // outlives its window makes the test fail here.
    QTRY_VERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
    m_answerer.reset();
    m_folder.reset();
    m_socks.reset();
    TForm1::warningDurationMs = 3000;
}

// Each row replays its clicks in order from a window with both switches off. The expected list
// follows the order of keys(): Outfile, Pooldir, SendMail, SMTPRelay, SMTPPort. With Tor on,
// SendMail is false and the relay is the tunnel's local end; in outfile mode the pool is
// "pooltor"; with both off, mail goes straight to the relay.
void TestModes::switchesLeaveKeys_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected"); // "<tunnel>": the tunnel's local port
    QTest::addColumn<bool>("torOn");
    QTest::addColumn<bool>("outfileOn");
    QTest::addColumn<int>("tunnels");
    const QString relay = QStringLiteral("relay.example.org:2525");
    const QStringList tor{"tor"};
    const QStringList tunnel{"false", "pool", "false", "127.0.0.1", "<tunnel>"};
    const QStringList direct{"false", "pool", "true", "relay.example.org", "2525"};
    const QStringList outfile{"true", "pooltor", "true", "relay.example.org", "2525"};
    QTest::newRow("Tor on") << relay << tor << tunnel << true << false << 1;
    QTest::newRow("Tor on, off: direct to the relay, tunnel ended")
        << relay << QStringList{"tor", "tor"} << direct << false << false << 0;
    // Blanks are trimmed on both sides of the colon, so " relay.example.org : 2525 " must leave
    // "relay.example.org" and "2525" in the file.
    QTest::newRow("Tor off: padded relay trimmed")
        << " relay.example.org : 2525 " << QStringList{"tor", "tor"} << direct << false << false
        << 0;
    QTest::newRow("Tor on without relay: no tunnel, the file's relay kept")
        << "" << tor << QStringList{"false", "pool", "false", "mail.example.org", "25"} << true
        << false << 0;
    QTest::newRow("Tor on, off without relay: the file's relay kept")
        << "" << QStringList{"tor", "tor"}
        << QStringList{"false", "pool", "true", "mail.example.org", "25"} << false << false << 0;
    QTest::newRow("outfile on") << relay << QStringList{"outfile"} << outfile << false << true << 0;
    QTest::newRow("outfile on without relay: the file's relay kept")
        << "" << QStringList{"outfile"}
        << QStringList{"true", "pooltor", "true", "mail.example.org", "25"} << false << true << 0;
    QTest::newRow("outfile on, off")
        << relay << QStringList{"outfile", "outfile"} << direct << false << false << 0;
    // The second click also switches Tor off without a click of its own: torOn is false and no
    // tunnel remains, while the keys name the real relay again instead of 127.0.0.1.
    QTest::newRow("outfile on while Tor on: the relay's keys, tunnel ended")
        << relay << QStringList{"tor", "outfile"} << outfile << false << true << 0;
    QTest::newRow("outfile off after Tor: direct to the relay")
        << relay << QStringList{"tor", "outfile", "outfile"} << direct << false << false << 0;
    QTest::newRow("Tor on while outfile on")
        << relay << QStringList{"outfile", "tor"} << tunnel << true << false << 1;
    // The second click ends the first tunnel and the third starts another. A count of two would
    // mean that the first was left running.
    QTest::newRow("Tor on, off, on: one tunnel")
        << relay << QStringList{"tor", "tor", "tor"} << tunnel << true << false << 1;
}

// Compares the file, the switches, their labels, the port field and the tunnels after the last
// click of a row, so that the window and the file are seen to agree on the mode.
void TestModes::switchesLeaveKeys() {
    QFETCH(QString, relay);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    QFETCH(bool, torOn);
    QFETCH(bool, outfileOn);
    QFETCH(int, tunnels);
    setRelay(relay);
    control<QAction>(Form1, "OutfileShowCBx1")
        ->trigger(); // the outfile switch is hidden until then
    for (const QString& click : std::as_const(clicks))
        (click == QLatin1String("tor") ? control<QCheckBox>(Form1, "UseTOR1")
                                       : control<QCheckBox>(Form1, "OutfileSendTo1"))
            ->click();

    // The local port is read after the clicks, so the file is compared with the port that the
    // window shows at the end. Rows without the placeholder are unaffected.
    expected.replaceInStrings(QStringLiteral("<tunnel>"),
                              control<QLineEdit>(Form1, "SocatPort1")->text());
    const QByteArray config = m_folder->read(QStringLiteral("pelm.cfg"));
    QCOMPARE(keys(config), expected);
    // The file is edited, not written afresh: its comment line must survive in first place, line
    // ending included.
    QVERIFY(config.startsWith("# remailer settings: SendMail=false keeps mail in the pool\r\n"));
    QCOMPARE(control<QCheckBox>(Form1, "UseTOR1")->isChecked(), torOn);
    QCOMPARE(control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked(), outfileOn);
    QCOMPARE(look(control<QLabel>(Form1, "UseTorLbl1")), torOn ? "on" : "off");
    QCOMPARE(look(control<QLabel>(Form1, "OutfileLbl1")), outfileOn ? "on" : "off");
    // isHidden() tells whether the widget itself was hidden, whereas isVisible() would also be
    // false whenever its window is not on screen.
    QCOMPARE(!control<QLabel>(Form1, "PortLabel1")->isHidden(), torOn);
    QCOMPARE(!control<QLineEdit>(Form1, "TorPort1")->isHidden(), torOn);
    // Starting and ending socat takes time, so the count is polled until it fits. The cast gives
    // both sides the same type, which the macro requires.
    QTRY_COMPARE(livingSocatsWith(marker(m_socks->port())).size(), qsizetype(tunnels));
    QCOMPARE(m_answerer->seen, QStringList());
}

void TestModes::torOnRefused_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<bool>("socat");
    QTest::addColumn<QString>("message");
    // In a socat address a comma begins further options, so text after the port would become part
    // of the tunnel's command. Such a relay has to be refused as a whole and not cut down to its
    // valid beginning.
    QTest::newRow("relay socat cannot take")
        << "relay.example.org:25,exec:id" << true
        << "box:Relay 'relay.example.org:25,exec:id' is not a valid host:port!  No Tor tunnel "
           "started.";
    QTest::newRow("blank relay chosen")
        << " " << true << "box:Relay ' ' is not a valid host:port!  No Tor tunnel started.";
    QTest::newRow("no socat") << "relay.example.org:2525" << false
                              << "box:Tor mode needs the program socat, and none was found.  "
                                 "Install socat first.";
    // Without a relay no tunnel would be started anyway, yet the missing program is still enough
    // to refuse Tor mode.
    QTest::newRow("no socat, no relay chosen")
        << "" << false
        << "box:Tor mode needs the program socat, and none was found.  Install socat first.";
}

// Tor mode that cannot have its tunnel is not switched on: the message says why, and the
// window and "pelm.cfg" stay in outfile mode as they were.
void TestModes::torOnRefused() {
    QFETCH(QString, relay);
    QFETCH(bool, socat);
    QFETCH(QString, message);
    setRelay(relay);
    control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    control<QCheckBox>(Form1, "OutfileSendTo1")->click();
    // Taken after the outfile click, so the later comparison is with the outfile keys and not with
    // the file that init() wrote.
    const QByteArray config = m_folder->read(QStringLiteral("pelm.cfg"));
    // Pointing the search path at an empty folder makes socat impossible to find. The override is
    // optional so that it exists only in rows without socat, and being declared after the folder
    // it is destroyed before it.
    QTemporaryDir emptyPath;
    std::optional<PathOverride> path;
    if (!socat)
        path.emplace(emptyPath.path());
    // The answer has to be queued before the click, because click() does not return while its
    // handler waits in a modal box.
    m_answerer->queue(1);
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QCOMPARE(m_answerer->seen, QStringList{message});
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), config);
    QVERIFY(!control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QVERIFY(control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked());
    QCOMPARE(look(control<QLabel>(Form1, "UseTorLbl1")), "off");
    QCOMPARE(look(control<QLabel>(Form1, "OutfileLbl1")), "on");
    QVERIFY(control<QLineEdit>(Form1, "TorPort1")->isHidden());
    QVERIFY(!m_folder->exists(QStringLiteral("socat.txt")));
    QVERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
}

// Nothing listens on the Tor port: Tor mode still goes on and its tunnel starts, so that a
// send works once Tor runs; the user is told how to start it.
void TestModes::torOnWithoutTorListeningSaysSo() {
    // Listening without naming a port lets the system pick a free one. Closing the server at once
    // leaves a port number on which nothing answers.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    control<QLineEdit>(Form1, "TorPort1")->setText(port);
    setRelay(QStringLiteral("relay.example.org:2525"));
    m_answerer->queue(1);
    control<QCheckBox>(Form1, "UseTOR1")->click();
    QCOMPARE(m_answerer->seen,
             QStringList{"box:Tor is not listening on port " + port +
                         ".  Start Tor, or change the port (Tor Browser uses 9150)."});
    QVERIFY(control<QCheckBox>(Form1, "UseTOR1")->isChecked());
    QCOMPARE(keys(m_folder->read(QStringLiteral("pelm.cfg"))),
             (QStringList{"false", "pool", "false", "127.0.0.1",
                          control<QLineEdit>(Form1, "SocatPort1")->text()}));
    QTRY_COMPARE(livingSocatsWith("socksport=" + port).size(), qsizetype(1));
    // This tunnel uses the closed port and not that of m_socks, so the search in cleanup() would
    // not see it; the test therefore ends it itself.
    endTunnelsUnderWindow(Form1);
}

// The menu item starts unticked with the switch hidden, so the first trigger shows the switch and
// the second hides it. As outfile mode is off, hiding needs no warning and must leave the file the
// same byte for byte.
void TestModes::hidingOutfileSwitchWhileOff() {
    WarningWatch warnings;
    control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    QVERIFY(control<QAction>(Form1, "OutfileShowCBx1")->isChecked());
    QVERIFY(!control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden());
    QVERIFY(!control<QLabel>(Form1, "OutfileLbl1")->isHidden());
    control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    QVERIFY(!control<QAction>(Form1, "OutfileShowCBx1")->isChecked());
    QVERIFY(control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden());
    QVERIFY(control<QLabel>(Form1, "OutfileLbl1")->isHidden());
    QCOMPARE(warnings.shown, QStringList());
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), baseConfig);
}

void TestModes::hidingOutfileSwitchWhileOnWarnsAndTurnsItOff() {
    control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    control<QCheckBox>(Form1, "OutfileSendTo1")->click();
    QCOMPARE(keys(m_folder->read(QStringLiteral("pelm.cfg"))).mid(0, 2),
             (QStringList{"true", "pooltor"}));
    // The watch begins only after outfile mode is on, so its list holds just what hiding the
    // switch brings up.
    WarningWatch warnings;
    QElapsedTimer shownFor;
    shownFor.start();
    control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    // trigger() must not return before the warning has stood for its full time, here 50 ms. By
    // then the panel is hidden again, as checked below.
    QVERIFY(shownFor.elapsed() >= TForm1::warningDurationMs);
    QCOMPARE(warnings.shown, QStringList{"'outfile' has been unchecked!"});
    QVERIFY(control<BannerPanel>(Form1, "WarningPanelL1")->isHidden());
    QVERIFY(!control<QAction>(Form1, "OutfileShowCBx1")->isChecked());
    QVERIFY(!control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked());
    QVERIFY(control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden());
    QCOMPARE(look(control<QLabel>(Form1, "OutfileLbl1")), "off");
    // No relay was chosen, so switching outfile mode off brings back the relay and port from the
    // file, with "pool" and SendMail true.
    QCOMPARE(keys(m_folder->read(QStringLiteral("pelm.cfg"))),
             (QStringList{"false", "pool", "true", "mail.example.org", "25"}));
}

void TestModes::dummyTrafficOnlyToggles() {
    control<QAction>(Form1, "SendDummyMsgs1")->trigger();
    QVERIFY(control<QAction>(Form1, "SendDummyMsgs1")->isChecked());
    control<QAction>(Form1, "SendDummyMsgs1")->trigger();
    QVERIFY(!control<QAction>(Form1, "SendDummyMsgs1")->isChecked());
    QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), baseConfig);
}

// The caret goes to the end of the text but no further than 10000: a text of 20 characters gives
// 20, one of 20000 gives 10000. The caption is "1" while the button is down and "0" while it is
// up.
void TestModes::saveMsgsFlips_data() {
    QTest::addColumn<bool>("downBefore");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("caret");
    QTest::newRow("down to up, short text: caret at its end") << true << 20 << "0"
                                                              << "Post not saved." << 20;
    QTest::newRow("up to down, long text: caret at 10000") << false << 20000 << "1"
                                                           << "Post saved." << 10000;
}

void TestModes::saveMsgsFlips() {
    QFETCH(bool, downBefore);
    QFETCH(int, textLength);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    QFETCH(int, caret);
    control<StyledButton>(Form1, "SaveMsgs1")->setDownState(downBefore);
    // setPlainText() puts the caret at the start, so any other position found at the end comes
    // from the click.
    control<QPlainTextEdit>(Form1, "Memo1")->setPlainText(QString(textLength, u'x'));
    control<StyledButton>(Form1, "SaveMsgs1")->click();
    QCOMPARE(control<StyledButton>(Form1, "SaveMsgs1")->isDownState(), !downBefore);
    QCOMPARE(control<StyledButton>(Form1, "SaveMsgs1")->text(), caption);
    QCOMPARE(control<StyledButton>(Form1, "SaveMsgs1")->toolTip(), tip);
    QCOMPARE(control<QPlainTextEdit>(Form1, "Memo1")->textCursor().position(), caret);
}

// torBefore and outfileBefore are both the starting state and the expected end state. The row that
// turns Tor on starts in outfile mode and the one that turns outfile on starts in Tor mode, so a
// failed change must also leave the other switch ticked.
void TestModes::failedWriteLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("setup"); // how "pelm.cfg" cannot be written
    QTest::addColumn<bool>("torBefore");
    QTest::addColumn<bool>("outfileBefore");
    for (const char* setup : {"missing", "read-only", "a folder"}) {
        QTest::addRow("Tor on, %s", setup) << "tor" << setup << false << true;
        QTest::addRow("Tor off, %s", setup) << "tor" << setup << true << false;
    }
    QTest::newRow("outfile on, missing") << "outfile"
                                         << "missing" << true << false;
    QTest::newRow("outfile off, read-only") << "outfile"
                                            << "read-only" << false << true;
    // Hiding a ticked outfile switch unticks it; when that fails it stays ticked and in sight.
    QTest::newRow("outfile hidden while on, missing") << "hide outfile"
                                                      << "missing" << false << true;
}

// A switch whose keys cannot be written shows the error once and changes nothing: not the
// switches, not their labels, not the port or the tunnels. "Send" then does what the file
// says.
void TestModes::failedWriteLeavesEverythingAsItWas() {
    QFETCH(QString, click);
    QFETCH(QString, setup);
    QFETCH(bool, torBefore);
    QFETCH(bool, outfileBefore);
    const QString path = m_folder->file(QStringLiteral("pelm.cfg"));
    // Removing the file first serves every setup: "missing" needs nothing more, and the others
    // need the name to be free.
    QFile::remove(path);
    if (setup == QLatin1String("a folder"))
        m_folder->makeFolder(QStringLiteral("pelm.cfg"));
    else if (setup == QLatin1String("read-only")) {
#ifdef Q_OS_WIN
        // A file marked read-only: Windows refuses to replace it.
        m_folder->write(QStringLiteral("pelm.cfg"), baseConfig);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
#else
        // A file on a read-only file system.
        QVERIFY(QFile::link(QStringLiteral("/proc/version"), path));
#endif
    }
    // With a valid relay shown, turning Tor on would start a tunnel if the keys could be written,
    // so finding none later means that the failure stopped it.
    setRelay(QStringLiteral("relay.example.org:2525"));
    control<QAction>(Form1, "OutfileShowCBx1")->trigger(); // the outfile switch in sight
    {
        // The ticks are set without signals, because the handlers would otherwise run during the
        // setup. The blockers end with this block, before the click under test, which needs its
        // handler.
        const QSignalBlocker quietTor(control<QCheckBox>(Form1, "UseTOR1"));
        const QSignalBlocker quietOutfile(control<QCheckBox>(Form1, "OutfileSendTo1"));
        control<QCheckBox>(Form1, "UseTOR1")->setChecked(torBefore);
        control<QCheckBox>(Form1, "OutfileSendTo1")->setChecked(outfileBefore);
    }
    // The window as it stood, made to match the switches.
    TForm1Steps::ShowModeLooks(*Form1);
    const QString torLook = look(control<QLabel>(Form1, "UseTorLbl1"));
    const QString outfileLook = look(control<QLabel>(Form1, "OutfileLbl1"));
    const bool portShown = !control<QLabel>(Form1, "PortLabel1")->isHidden();

    if (click == QLatin1String("hide outfile"))
        control<QAction>(Form1, "OutfileShowCBx1")->trigger();
    else
        (click == QLatin1String("tor") ? control<QCheckBox>(Form1, "UseTOR1")
                                       : control<QCheckBox>(Form1, "OutfileSendTo1"))
            ->click();

    QCOMPARE(m_answerer->seen.size(), 1); // the handler ran once
    // The message must be an error that names the file. If it is not, the text that was shown is
    // printed with the failure.
    QVERIFY2(m_answerer->seen.constFirst().startsWith(QStringLiteral("error:")) &&
                 m_answerer->seen.constFirst().contains(QStringLiteral("pelm.cfg")),
             qPrintable(m_answerer->seen.constFirst()));
    QCOMPARE(control<QCheckBox>(Form1, "UseTOR1")->isChecked(), torBefore);
    QCOMPARE(control<QCheckBox>(Form1, "OutfileSendTo1")->isChecked(), outfileBefore);
    QCOMPARE(look(control<QLabel>(Form1, "UseTorLbl1")), torLook);
    QCOMPARE(look(control<QLabel>(Form1, "OutfileLbl1")), outfileLook);
    QCOMPARE(!control<QLabel>(Form1, "PortLabel1")->isHidden(), portShown);
    QCOMPARE(!control<QLineEdit>(Form1, "TorPort1")->isHidden(), portShown);
    // Triggering the menu item unticks it, so in the "hide outfile" row it has to be ticked again
    // after the failure, with the switch still in sight.
    QVERIFY(control<QAction>(Form1, "OutfileShowCBx1")->isChecked());
    QVERIFY(!control<QCheckBox>(Form1, "OutfileSendTo1")->isHidden());
    QCOMPARE(control<QLineEdit>(Form1, "SocatPort1")->text(), QStringLiteral("4343"));
    QVERIFY(!m_folder->exists(QStringLiteral("socat.txt")));
    QVERIFY(livingSocatsWith(marker(m_socks->port())).isEmpty());
    // The failed write must not change what stood at the path either: a missing file is not
    // created, and a folder is still a folder.
    if (setup == QLatin1String("missing"))
        QVERIFY(!m_folder->exists(QStringLiteral("pelm.cfg")));
    else if (setup == QLatin1String("a folder"))
        QVERIFY(QFileInfo(path).isDir());
    else {
#ifdef Q_OS_WIN
        QCOMPARE(m_folder->read(QStringLiteral("pelm.cfg")), baseConfig);
#else
        // Had the link been replaced by an ordinary file, its target would be empty, so this shows
        // that the link itself was left in place.
        QCOMPARE(QFile::symLinkTarget(path), QStringLiteral("/proc/version"));
#endif
    }
}

// Supplies main() with the application object that widgets need. The moc file is included because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestModes)
#include "tst_modes.moc"
